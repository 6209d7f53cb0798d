// CGdiObject and its kinds, CDC, and the temporary wrappers that
// FromHandle gives.
#include "afx_temporary.h"
#include "afxgdi.h"
#include "winshell.h"

#include <memory>
#include <typeinfo>

namespace {

// Temporary wrappers are good for the message that made them: every one goes
// at the next sweep (see afx_temporary.h).
bool always(HGDIOBJ)
{
    return true;
}
bool alwaysDC(HDC)
{
    return true;
}

afx::TemporaryMap<HGDIOBJ, CGdiObject>& tempObjects()
{
    // The map is made on first use. Its release function empties m_hObject, so ~CGdiObject finds
    // nothing to delete.
    static afx::TemporaryMap<HGDIOBJ, CGdiObject> map([](CGdiObject* w) { w->m_hObject = nullptr; }, &always);
    return map;
}

afx::TemporaryMap<HDC, CDC>& tempDCs()
{
    static afx::TemporaryMap<HDC, CDC> map(
        [](CDC* w) {
            // Both handles are cleared, as ~CDC deletes whatever m_hDC still holds.
            w->m_hDC = nullptr;
            w->m_hAttribDC = nullptr;
        },
        &alwaysDC);
    return map;
}

// TRUE when a wrapper is of the class made for objects of this type, so a
// handle value reused by another kind of object gets a new wrapper.
bool wrapsType(CGdiObject* w, DWORD type)
{
    switch (type) {
    case OBJ_FONT:
        return dynamic_cast<CFont*>(w) != nullptr;
    case OBJ_BITMAP:
        return dynamic_cast<CBitmap*>(w) != nullptr;
    case OBJ_BRUSH:
        return dynamic_cast<CBrush*>(w) != nullptr;
    default:
        // The exact type is compared because a CFont is a CGdiObject too. If a font's handle came
        // back as a pen, a dynamic_cast would accept the old CFont wrapper.
        return typeid(*w) == typeid(CGdiObject);
    }
}

CGdiObject* temporaryObject(HGDIOBJ h)
{
    if (!h)
        return nullptr;
    // Type 0 means that the handle is no live GDI object, so no wrapper is made for it.
    DWORD type = ::GetObjectType(h);
    if (type == 0)
        return nullptr;
    auto& map = tempObjects();
    if (CGdiObject* w = map.find(h)) {
        if (wrapsType(w, type))
            return w;
        // This deletes the old wrapper at once, so pointers to it from earlier in the same message
        // are no longer valid.
        map.remove(h);
    }
    std::unique_ptr<CGdiObject> w;
    switch (type) {
    case OBJ_FONT:
        w = std::make_unique<CFont>();
        break;
    case OBJ_BITMAP:
        w = std::make_unique<CBitmap>();
        break;
    case OBJ_BRUSH:
        w = std::make_unique<CBrush>();
        break;
    default:
        w = std::make_unique<CGdiObject>();
        break;
    }
    w->m_hObject = h;
    // The map owns the wrapper. Callers must neither delete the pointer nor keep it beyond the
    // message being handled.
    return map.add(h, std::move(w));
}

}  // namespace

// ---------------------------------------------------------------- CGdiObject

CGdiObject::~CGdiObject()
{
    DeleteObject();
}

HGDIOBJ CGdiObject::GetSafeHandle() const
{
    // Called through a null pointer, as the framework allows.
    const CGdiObject* volatile self = this;
    return self ? self->m_hObject : nullptr;
}

BOOL CGdiObject::Attach(HGDIOBJ h)
{
    // Refusing a null handle lets the Create and Load functions return Attach's result directly: a
    // failed creation gives FALSE and leaves the object unchanged. The object should be empty
    // beforehand, since a handle it holds is overwritten, not deleted.
    if (!h)
        return FALSE;
    m_hObject = h;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Detach empties the member before the deletion, so a later call or the destructor does not
    // delete the same handle twice.
    return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const
{
    return ::GetObject(m_hObject, nCount, lpObject);
}

CBrush* CBrush::FromHandle(HBRUSH h)
{
    // The cast is not checked. temporaryObject picks the class from the handle's real type, so h
    // must really be a brush.
    return static_cast<CBrush*>(temporaryObject(h));
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    return Attach(::CreateSolidBrush(crColor));
}

CFont* CFont::FromHandle(HFONT h)
{
    return static_cast<CFont*>(temporaryObject(h));
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lf)
{
    return Attach(::CreateFontIndirect(lf));
}

CBitmap* CBitmap::FromHandle(HBITMAP h)
{
    return static_cast<CBitmap*>(temporaryObject(h));
}

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    return Attach(
        ::LoadBitmap(AfxFindResourceHandle(MAKEINTRESOURCE(nIDResource), RT_BITMAP), MAKEINTRESOURCE(nIDResource)));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    return Attach(::CreateCompatibleBitmap(pDC ? pDC->m_hDC : nullptr, nWidth, nHeight));
}

// ---------------------------------------------------------------- CDC

CDC::~CDC()
{
    // DeleteDC suits only contexts that were created. One from GetDC or BeginPaint must be
    // detached before this runs, as the destructors of CClientDC and CPaintDC do.
    if (m_hDC)
        ::DeleteDC(Detach());
}

HDC CDC::GetSafeHdc() const
{
    // A compiler may assume that this is never null and drop a direct test, so the test is made on
    // a volatile copy.
    const CDC* volatile self = this;
    return self ? self->m_hDC : nullptr;
}

CDC* CDC::FromHandle(HDC h)
{
    if (!h || ::GetObjectType(h) == 0)
        return nullptr;
    // Output and attribute handle are the same here, so the getters, which read m_hAttribDC, see
    // the context that is drawn on.
    return tempDCs().findOrAdd(h, [](CDC& dc, HDC hdc) { dc.m_hDC = dc.m_hAttribDC = hdc; });
}

BOOL CDC::Attach(HDC hDC)
{
    if (!hDC)
        return FALSE;
    m_hDC = hDC;
    SetAttribDC(hDC);
    return TRUE;
}

HDC CDC::Detach()
{
    // The handle is read first, because the two calls below let go of it.
    HDC h = m_hDC;
    ReleaseAttribDC();
    ReleaseOutputDC();
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    // Without pDC the null handle asks for a memory context that matches the screen.
    return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr));
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    return ::DeleteDC(Detach());
}

int CDC::SaveDC()
{
    return ::SaveDC(m_hDC);
}

BOOL CDC::RestoreDC(int nSavedDC)
{
    return ::RestoreDC(m_hDC, nSavedDC);
}

HGDIOBJ CDC::SelectObject(HGDIOBJ h)
{
    return ::SelectObject(m_hDC, h);
}

CGdiObject* CDC::SelectObject(CGdiObject* p)
{
    // The result wraps the object selected before. It comes from the temporary map, so it is not
    // the caller's own CFont or CBitmap even when the handle is the same. To restore the old
    // object in a later message, keep its handle rather than this pointer.
    return temporaryObject(SelectObject(p ? p->m_hObject : nullptr));
}
CFont* CDC::SelectObject(CFont* p)
{
    // The inner cast chooses the CGdiObject overload; without it this function would call itself.
    // The outer one holds because selecting a font gives back the font it replaces.
    return static_cast<CFont*>(SelectObject(static_cast<CGdiObject*>(p)));
}
CBitmap* CDC::SelectObject(CBitmap* p)
{
    return static_cast<CBitmap*>(SelectObject(static_cast<CGdiObject*>(p)));
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    // The wrapper returned is for the object that was replaced, not for the stock object.
    return temporaryObject(SelectObject(::GetStockObject(nIndex)));
}

CFont* CDC::GetCurrentFont() const
{
    return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}

COLORREF CDC::SetBkColor(COLORREF value)
{
    return ::SetBkColor(m_hDC, value);
}
COLORREF CDC::GetBkColor() const
{
    // Getters ask the attribute context while setters change the output context, so a value set is
    // read back only while both handles name the same context.
    return ::GetBkColor(m_hAttribDC);
}
int CDC::SetBkMode(int value)
{
    return ::SetBkMode(m_hDC, value);
}
int CDC::GetBkMode() const
{
    return ::GetBkMode(m_hAttribDC);
}
COLORREF CDC::SetTextColor(COLORREF value)
{
    return ::SetTextColor(m_hDC, value);
}
COLORREF CDC::GetTextColor() const
{
    return ::GetTextColor(m_hAttribDC);
}
int CDC::SetMapMode(int value)
{
    return ::SetMapMode(m_hDC, value);
}
int CDC::GetMapMode() const
{
    return ::GetMapMode(m_hAttribDC);
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    // Starts at zero, so a failed call returns the point (0, 0).
    POINT old{0, 0};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

// The rectangle is converted as two points, left/top and right/bottom. In a map mode whose y axis
// points up, top can end up greater than bottom.
void CDC::LPtoDP(LPRECT r) const
{
    ::LPtoDP(m_hAttribDC, reinterpret_cast<LPPOINT>(r), 2);
}
void CDC::DPtoLP(LPRECT r) const
{
    ::DPtoLP(m_hAttribDC, reinterpret_cast<LPPOINT>(r), 2);
}

int CDC::GetClipBox(LPRECT r) const
{
    return ::GetClipBox(m_hDC, r);
}

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop)
{
    // src may be null for raster operations that use no source, such as PATCOPY.
    return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, rop);
}

BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD rop)
{
    return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, ws, hs, rop);
}

void CDC::FillRect(LPCRECT r, CBrush* b)
{
    ::FillRect(m_hDC, r, b ? static_cast<HBRUSH>(b->m_hObject) : nullptr);
}

// As the framework does it: the background colour becomes the fill colour
// and stays so.
void CDC::FillSolidRect(LPCRECT r, COLORREF clr)
{
    ::SetBkColor(m_hDC, clr);
    // The brush goes straight to FillRect and is never selected into the context, so it can be
    // deleted right after the fill.
    HBRUSH brush = ::CreateSolidBrush(clr);
    ::FillRect(m_hDC, r, brush);
    ::DeleteObject(brush);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    // The right and bottom edges are not filled: x = 10 with cx = 5 gives right = 15 and covers
    // columns 10 to 14.
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}

COLORREF CDC::GetPixel(int x, int y) const
{
    return ::GetPixel(m_hDC, x, y);
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon)
{
    return ::DrawIcon(m_hDC, x, y, hIcon);
}

int CDC::DrawText(LPCTSTR s, int n, LPRECT r, UINT f)
{
    return ::DrawText(m_hDC, s, n, r, f);
}
int CDC::DrawText(const CString& s, LPRECT r, UINT f)
{
    return DrawText(s, s.GetLength(), r, f);
}
BOOL CDC::TextOut(int x, int y, LPCTSTR s, int n)
{
    return ::TextOut(m_hDC, x, y, s, n);
}

CSize CDC::GetTextExtent(LPCTSTR s, int n) const
{
    // If measuring fails, the size stays 0 by 0. It is measured with the font of the attribute
    // context.
    SIZE size{0, 0};
    ::GetTextExtentPoint32(m_hAttribDC, s, n, &size);
    return CSize(size);
}

CSize CDC::GetTextExtent(const CString& s) const
{
    return GetTextExtent(s, s.GetLength());
}
