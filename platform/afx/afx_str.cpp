// CString and CRect operations that are not inline.
#include "afxstr.h"
#include "winres.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

// ---------------------------------------------------------------- CString

CString& CString::operator=(LPCTSTR psz)
{
    // A null pointer stores the empty string, so the CString never holds a null state.
    m_str = psz ? psz : "";
    return *this;
}

CString& CString::operator+=(const CString& s)
{
    m_str += s.m_str;
    return *this;
}

CString& CString::operator+=(LPCTSTR psz)
{
    // Appending null changes nothing; `std::string` itself must not be handed a null pointer.
    if (psz)
        m_str += psz;
    return *this;
}

CString& CString::operator+=(TCHAR ch)
{
    m_str += ch;
    return *this;
}

CString CString::Mid(int nFirst, int nCount) const
{
    // The start is clamped first because the limit for the count depends on it; `substr` would
    // throw on a start past the end. On "hello", Mid(3, 10) keeps start 3, cuts the count to 2 and
    // gives "lo". Negative values become 0.
    nFirst = std::clamp(nFirst, 0, GetLength());
    nCount = std::clamp(nCount, 0, GetLength() - nFirst);
    return CString(m_str.substr(size_t(nFirst), size_t(nCount)));
}

CString CString::Left(int nCount) const
{
    return Mid(0, nCount);
}

int CString::Find(LPCTSTR sub) const
{
    return Find(sub, 0);
}

// A byte search finds UTF-8 text only at character boundaries, so it is
// also the multibyte search.
int CString::Find(LPCTSTR sub, int nStart) const
{
    // Unlike the search for one character, a start equal to the length is allowed here: an empty
    // `sub` is found there, while any other text gives -1.
    if (!sub || nStart < 0 || nStart > GetLength())
        return -1;
    size_t pos = m_str.find(sub, size_t(nStart));
    return pos == std::string::npos ? -1 : int(pos);
}

void CString::FormatV(LPCTSTR format, va_list args)
{
    if (!format) {
        m_str.clear();
        return;
    }
    // Most texts fit a small buffer: they are formatted once, into it; a
    // longer one is formatted again at its length.
    char small[256];
    va_list copy;
    // `vsnprintf` uses up the list it is given, so the first pass takes a copy and `args` stays
    // fresh for a second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) {
        m_str.clear();
        return;
    }
    // The returned length leaves out the terminating NUL, so 255 characters still fit the 256
    // bytes, while 256 need the second pass.
    if (size_t(n) < sizeof small) {
        m_str.assign(small, size_t(n));
        return;
    }
    // One extra byte takes the NUL that `vsnprintf` writes, and the `resize` drops it again. The
    // text is built outside `m_str`, so arguments that point into this string stay valid until the
    // formatting is done.
    std::string out(size_t(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(size_t(n));
    m_str = std::move(out);
}

void CString::Format(LPCTSTR format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

BOOL CString::LoadString(UINT nID)
{
    char buffer[4096];
    // The `::` is needed to reach the global function instead of this member. A result of 0 or
    // less empties the string and returns FALSE.
    int n = ::LoadString(AfxGetResourceHandle(), nID, buffer, int(sizeof buffer));
    m_str.assign(buffer, size_t(std::max(0, n)));
    return n > 0;
}

bool operator==(const CString& a, const CString& b)
{
    return a.str() == b.str();
}
bool operator==(const CString& a, LPCTSTR b)
{
    return std::strcmp(a, b ? b : "") == 0;
}

// ---------------------------------------------------------------- CRect
