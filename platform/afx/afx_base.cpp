// CObject, run-time classes, exceptions and command-target message maps.
#include "afxbase.h"

#include <cstring>
#include <map>
#include <string>

// ---------------------------------------------------------------- run-time classes

namespace {
// A static inside a function is built on first use, so a class can register during static
// initialisation whatever order the source files are initialised in.
std::map<std::string, CRuntimeClass*>& classRegistry()
{
    static std::map<std::string, CRuntimeClass*> r;
    return r;
}
}  // namespace

// The map keeps the pointer, not a copy, so the class record must live as long as the registry. A
// second class with the same name replaces the first.
AfxClassInit::AfxClassInit(CRuntimeClass* pNewClass)
{
    if (pNewClass && pNewClass->m_lpszClassName)
        classRegistry()[pNewClass->m_lpszClassName] = pNewClass;
}

// Gives null for a class that has no creation function; callers must check.
CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

// Climbs from this class to its bases and compares addresses, not names. A class counts as derived
// from itself, and a null argument gives FALSE.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    for (const CRuntimeClass* c = this; c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr)
        if (c == pBaseClass)
            return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    // A std::string key cannot be built from a null pointer, so null is answered before the
    // lookup.
    if (!lpszClassName)
        return nullptr;
    auto it = classRegistry().find(lpszClassName);
    return it == classRegistry().end() ? nullptr : it->second;
}

// The last null, the missing base-class function, is what ends the walk in IsDerivedFrom.
const CRuntimeClass CObject::classCObject = {"CObject", int(sizeof(CObject)), 0xFFFF, nullptr, nullptr};
CRuntimeClass* CObject::GetThisClass()
{
    return const_cast<CRuntimeClass*>(&CObject::classCObject);
}
CRuntimeClass* CObject::GetRuntimeClass() const
{
    return GetThisClass();
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    // GetRuntimeClass is virtual, so the walk starts at the object's real class, not at the static
    // type of the pointer.
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

// ---------------------------------------------------------------- exceptions

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CSimpleException)
IMPLEMENT_DYNAMIC(CUserException, CSimpleException)

void CException::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

// Tries three texts in order: the exception's own message, the string resource nMessageID, then a
// fixed sentence. The exception is not freed here.
int CException::ReportError(UINT nType, UINT nMessageID)
{
    char text[512];
    if (GetErrorMessage(text, sizeof(text)))
        return AfxMessageBox(text, nType);
    if (nMessageID)
        return AfxMessageBox(nMessageID, nType);
    return AfxMessageBox("No error message is available.", nType);
}

BOOL CSimpleException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (!lpszError || !nMaxError)
        return FALSE;
    // One byte is kept for the terminator: a 10-character message with nMaxError 8 copies 7
    // characters and a zero. A shortened text still counts as success; an empty message gives
    // FALSE with an empty buffer.
    size_t n = std::min(size_t(m_strMessage.GetLength()), size_t(nMaxError) - 1);
    std::memcpy(lpszError, (LPCTSTR)m_strMessage, n);
    lpszError[n] = 0;
    return !m_strMessage.IsEmpty();
}

void AfxThrowNotSupportedException()
{
    // The cast fixes the thrown type as CException*, so a handler for CNotSupportedException*
    // would not match. Catch CException*, tell the kinds apart with IsKindOf, and call Delete when
    // done.
    throw static_cast<CException*>(new CNotSupportedException);
}
void AfxThrowUserException()
{
    throw static_cast<CException*>(new CUserException);
}

// ---------------------------------------------------------------- message maps

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap()
{
    // The root table holds just the end marker and has no base map, so a search that gets this far
    // finds nothing and stops.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

// Searches the most derived map first and then its bases, each table from top to bottom. The first
// match wins, so a derived class's entry hides one in its base.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->nSig != AfxSig_end; ++e) {
            if (e->nMessage != nMessage)
                continue;
            if (e->nSig == AfxSig_cmd) {
                // Commands match on the notification code and an inclusive id range; a single-id
                // entry needs nID and nLastID equal.
                if (e->nCode == nCode && nID >= e->nID && nID <= e->nLastID)
                    return e;
            } else if (e->nSig == AfxSig_reflect || e->nSig == AfxSig_reflect_ex) {
                // Just the reflected WM_COMMAND carries a notification code to compare; other
                // reflected messages match on the message number alone.
                if (nMessage != WM_REFLECT_BASE + WM_COMMAND || e->nCode == nCode)
                    return e;
            } else {
                return e;
            }
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void*, void*)
{
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_COMMAND, UINT(nCode), nID);
    if (!e)
        return FALSE;
    LRESULT r = 0;
    // The handler's return value is passed on, so a handler that gives FALSE lets the caller
    // continue routing the command.
    return e->pfn(this, nID, 0, 0, &r);
}
