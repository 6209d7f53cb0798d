// The framework's value classes: CString (narrow, UTF-8), CPoint, CSize,
// CRect.
#pragma once

#include "wintypes.h"
#include "winres.h"

#include <cstdarg>
#include <string>

// ---------------------------------------------------------------- CString

// A narrow character string. Positions and lengths count bytes, as the
// framework's narrow strings do. Pass a CString to a variadic function (such
// as Format) as (LPCTSTR)str.
class CString {
public:
    CString() = default;
    CString(const CString& other) = default;
    CString(CString&& other) noexcept = default;
    // NULL becomes the empty string, since std::string must not be built from a null pointer.
    CString(LPCTSTR psz) : m_str(psz ? psz : "") {}
    // Copies nLength bytes without looking for a terminator, so pch must have that many readable
    // bytes and zero bytes among them are kept. A NULL pch or a count of zero or less gives an
    // empty string; ("abcdef", 3) gives "abc".
    CString(LPCTSTR pch, int nLength) : m_str(pch ? std::string(pch, nLength > 0 ? size_t(nLength) : 0) : std::string())
    {}
    // A repeat count of zero or less gives an empty string; ('-', 3) gives "---".
    CString(TCHAR ch, int nRepeat = 1) : m_str(nRepeat > 0 ? size_t(nRepeat) : 0, ch) {}
    CString(const std::string& s) : m_str(s) {}
    ~CString() = default;

    CString& operator=(const CString& other) = default;
    CString& operator=(CString&& other) noexcept = default;
    CString& operator=(LPCTSTR psz);

    // ---- attributes ----
    int GetLength() const { return int(m_str.size()); }
    BOOL IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    // The index is not checked: it must lie between 0 and GetLength(). At GetLength() itself
    // std::string yields the terminating zero; a negative index turns into a huge size_t.
    TCHAR GetAt(int nIndex) const { return m_str[size_t(nIndex)]; }
    TCHAR operator[](int nIndex) const { return m_str[size_t(nIndex)]; }
    // Overwrites one byte and never changes the length, so nIndex must be below GetLength(). A
    // UTF-8 character of several bytes cannot be replaced by one call.
    void SetAt(int nIndex, TCHAR ch) { m_str[size_t(nIndex)] = ch; }
    // The pointer leads into m_str: it holds only until the string is changed or destroyed, so one
    // taken from a temporary must not outlive the full expression.
    operator LPCTSTR() const { return m_str.c_str(); }
    LPCTSTR GetString() const { return m_str.c_str(); }
    const std::string& str() const { return m_str; }

    // ---- concatenation ----
    CString& operator+=(const CString& s);
    CString& operator+=(LPCTSTR psz);
    CString& operator+=(TCHAR ch);

    // ---- extraction (counts are clamped to the string) ----
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;

    // ---- searching (-1 when not found) ----
    int Find(LPCTSTR lpszSub) const;
    int Find(LPCTSTR lpszSub, int nStart) const;

    // ---- formatting ----
    void Format(LPCTSTR lpszFormat, ...);
    void FormatV(LPCTSTR lpszFormat, va_list argList);

    // Loads string resource nID of the resource module; FALSE (and the
    // string left empty) when it does not exist or is empty.
    BOOL LoadString(UINT nID);

private:
    // The only state, which is why copy, move and destruction can be defaulted. A zero byte inside
    // counts in GetLength() but ends the text for readers of the LPCTSTR.
    std::string m_str;
};

bool operator==(const CString& a, const CString& b);
// An exact match for literals and pointers. Without it, str == "x" would be ambiguous between
// turning the pointer into a CString and turning the CString into a pointer compared by address.
bool operator==(const CString& a, LPCTSTR b);

typedef CString CStringA;

// ---------------------------------------------------------------- CSize

class CSize : public tagSIZE {
public:
    CSize()
    {
        cx = 0;
        cy = 0;
    }
    CSize(int initCX, int initCY)
    {
        cx = initCX;
        cy = initCY;
    }
    CSize(SIZE initSize)
    {
        cx = initSize.cx;
        cy = initSize.cy;
    }
    CSize(POINT initPt)
    {
        cx = initPt.x;
        cy = initPt.y;
    }
    // Low word cx, high word cy, each signed.
    CSize(DWORD dwSize)
    {
        // The SHORT casts restore the sign that the unsigned words lose: 0xFFFE0003 gives cx = 3
        // and cy = -2, not 65534.
        cx = SHORT(LOWORD(dwSize));
        cy = SHORT(HIWORD(dwSize));
    }

    BOOL operator==(SIZE size) const { return cx == size.cx && cy == size.cy; }
    BOOL operator!=(SIZE size) const { return !(*this == size); }
    void operator+=(SIZE size)
    {
        cx += size.cx;
        cy += size.cy;
    }
    void operator-=(SIZE size)
    {
        cx -= size.cx;
        cy -= size.cy;
    }
    void SetSize(int CX, int CY)
    {
        cx = CX;
        cy = CY;
    }
    CSize operator+(SIZE size) const { return CSize(cx + size.cx, cy + size.cy); }
    CSize operator-(SIZE size) const { return CSize(cx - size.cx, cy - size.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
};

// ---------------------------------------------------------------- CPoint

class CPoint : public tagPOINT {
public:
    CPoint()
    {
        x = 0;
        y = 0;
    }
    CPoint(int initX, int initY)
    {
        x = initX;
        y = initY;
    }
    CPoint(POINT initPt)
    {
        x = initPt.x;
        y = initPt.y;
    }
    CPoint(SIZE initSize)
    {
        x = initSize.cx;
        y = initSize.cy;
    }
    // Low word x, high word y, each signed (a mouse message's lParam).
    CPoint(DWORD dwPoint)
    {
        // The casts matter for positions left of or above the origin: 0xFFF6000A gives x = 10 and
        // y = -10, where the bare high word would read 65526.
        x = SHORT(LOWORD(dwPoint));
        y = SHORT(HIWORD(dwPoint));
    }

    void Offset(int xOffset, int yOffset)
    {
        x += xOffset;
        y += yOffset;
    }
    void Offset(POINT point) { Offset(point.x, point.y); }
    void Offset(SIZE size) { Offset(size.cx, size.cy); }
    void SetPoint(int X, int Y)
    {
        x = X;
        y = Y;
    }
    BOOL operator==(POINT point) const { return x == point.x && y == point.y; }
    BOOL operator!=(POINT point) const { return !(*this == point); }
    void operator+=(SIZE size)
    {
        x += size.cx;
        y += size.cy;
    }
    void operator-=(SIZE size)
    {
        x -= size.cx;
        y -= size.cy;
    }
    void operator+=(POINT point)
    {
        x += point.x;
        y += point.y;
    }
    void operator-=(POINT point)
    {
        x -= point.x;
        y -= point.y;
    }
    CPoint operator+(SIZE size) const { return CPoint(x + size.cx, y + size.cy); }
    CPoint operator-(SIZE size) const { return CPoint(x - size.cx, y - size.cy); }
    CPoint operator-() const { return CPoint(-x, -y); }
    CPoint operator+(POINT point) const { return CPoint(x + point.x, y + point.y); }
    // The operand type picks the meaning: subtracting a SIZE moves the point, subtracting a POINT
    // yields the distance as a CSize. (10,7) - (4,2) gives (6,5).
    CSize operator-(POINT point) const { return CSize(x - point.x, y - point.y); }
};

// ---------------------------------------------------------------- CRect

class CRect : public tagRECT {
public:
    CRect() { left = top = right = bottom = 0; }
    // The edges are stored as given, without swapping, so r < l is kept and makes Width()
    // negative.
    CRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    CRect(const RECT& srcRect) { CopyRect(&srcRect); }
    CRect(LPCRECT lpSrcRect) { CopyRect(lpSrcRect); }
    // right and bottom lie just outside the area: point (10,20) with size (30,40) gives
    // (10,20,40,60).
    CRect(POINT point, SIZE size)
    {
        left = point.x;
        top = point.y;
        right = left + size.cx;
        bottom = top + size.cy;
    }
    CRect(POINT topLeft, POINT bottomRight)
    {
        left = topLeft.x;
        top = topLeft.y;
        right = bottomRight.x;
        bottom = bottomRight.y;
    }

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // Views left/top in place as x/y, which relies on CPoint adding no fields or virtual functions
    // to tagPOINT. Writing through the reference moves this corner alone and so changes the size.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // Integer division drops the half toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // Points at this object itself, so a function that fills an LPRECT writes straight into the
    // rectangle.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // Empty: no width or no height (right <= left or bottom <= top).
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    // Stricter than IsRectEmpty: (5,5,5,5) is empty but not null.
    BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    // Inside: left <= x < right and top <= y < bottom.
    BOOL PtInRect(POINT point) const
    {
        // With the far edges excluded, rectangles that share an edge never both claim a point, and
        // an empty one contains none.
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }

    void SetRect(int x1, int y1, int x2, int y2)
    {
        left = x1;
        top = y1;
        right = x2;
        bottom = y2;
    }
    void SetRect(POINT topLeft, POINT bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
    void SetRectEmpty() { left = top = right = bottom = 0; }
    // lpSrcRect is read unchecked and must not be NULL; the constructors and the assignment from a
    // RECT rely on this too.
    void CopyRect(LPCRECT lpSrcRect)
    {
        left = lpSrcRect->left;
        top = lpSrcRect->top;
        right = lpSrcRect->right;
        bottom = lpSrcRect->bottom;
    }
    BOOL EqualRect(LPCRECT r) const
    {
        return left == r->left && top == r->top && right == r->right && bottom == r->bottom;
    }

    // Each side moves, so the width grows by 2x and the height by 2y: (10,10,20,20) by (2,3)
    // becomes (8,7,22,23). Negative amounts shrink.
    void InflateRect(int x, int y)
    {
        left -= x;
        top -= y;
        right += x;
        bottom += y;
    }
    void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
    // The members of r are amounts for the four sides, not a rectangle to merge with.
    void InflateRect(LPCRECT r)
    {
        left -= r->left;
        top -= r->top;
        right += r->right;
        bottom += r->bottom;
    }
    void InflateRect(int l, int t, int r, int b)
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    // Does not stop at zero size: a width of 4 deflated by 3 becomes -2, which IsRectEmpty reports
    // as empty.
    void DeflateRect(int x, int y) { InflateRect(-x, -y); }
    void DeflateRect(SIZE size) { InflateRect(-size.cx, -size.cy); }
    void DeflateRect(LPCRECT r)
    {
        left += r->left;
        top += r->top;
        right -= r->right;
        bottom -= r->bottom;
    }
    void DeflateRect(int l, int t, int r, int b)
    {
        left += l;
        top += t;
        right -= r;
        bottom -= b;
    }
    void OffsetRect(int x, int y)
    {
        left += x;
        right += x;
        top += y;
        bottom += y;
    }
    void OffsetRect(POINT point) { OffsetRect(point.x, point.y); }
    void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }
    void MoveToX(int x)
    {
        // right must be shifted first, while left still holds the old position. Moving 10..30 to x
        // = 50 adds 40 to right, giving 50..70; with left set first the shift would be 0.
        right += x - left;
        left = x;
    }
    void MoveToY(int y)
    {
        // Same order as in MoveToX: the shift needs the old top, and the height is kept.
        bottom += y - top;
        top = y;
    }
    void MoveToXY(int x, int y)
    {
        MoveToX(x);
        MoveToY(y);
    }

    CRect& operator=(const RECT& srcRect)
    {
        CopyRect(&srcRect);
        return *this;
    }
    BOOL operator==(const RECT& rect) const { return EqualRect(&rect); }
    BOOL operator!=(const RECT& rect) const { return !EqualRect(&rect); }
    void operator+=(POINT point) { OffsetRect(point); }
    void operator+=(SIZE size) { OffsetRect(size); }
    // Unlike the POINT and SIZE forms, which move the rectangle, this one grows it side by side;
    // it forms no union.
    void operator+=(LPCRECT r) { InflateRect(r); }
    void operator-=(POINT point) { OffsetRect(-point.x, -point.y); }
    void operator-=(SIZE size) { OffsetRect(-size.cx, -size.cy); }
    void operator-=(LPCRECT r) { DeflateRect(r); }
    CRect operator+(POINT pt) const
    {
        CRect r(*this);
        r.OffsetRect(pt);
        return r;
    }
    CRect operator-(POINT pt) const
    {
        CRect r(*this);
        r.OffsetRect(-pt.x, -pt.y);
        return r;
    }
    CRect operator+(SIZE size) const
    {
        CRect r(*this);
        r.OffsetRect(size);
        return r;
    }
    // Works on a copy, so this rectangle stays unchanged; the size is taken as a shift up and
    // left, not as a shrink.
    CRect operator-(SIZE size) const
    {
        CRect r(*this);
        r.OffsetRect(-size.cx, -size.cy);
        return r;
    }
};
