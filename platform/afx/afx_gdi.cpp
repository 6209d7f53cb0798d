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
    // The wrapper's destructor deletes the GDI object it holds. The handle is therefore cleared
    // when a temporary wrapper is given up, since the object belongs to someone else.
    static afx::TemporaryMap<HGDIOBJ, CGdiObject> map([](CGdiObject* w) { w->m_hObject = nullptr; }, &always);
    return map;
}

afx::TemporaryMap<HDC, CDC>& tempDCs()
{
    static afx::TemporaryMap<HDC, CDC> map(
        [](CDC* w) {
            // Both handles are cleared for the same reason: ~CDC would otherwise delete a DC that
            // the wrapper never owned.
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
    case OBJ_PEN:
        return dynamic_cast<CPen*>(w) != nullptr;
    default:
        // The exact class is compared because CFont and the others derive from CGdiObject, so a
        // dynamic_cast would accept a leftover CFont for, say, a region.
        return typeid(*w) == typeid(CGdiObject);
    }
}

// Returns the wrapper in the map for a handle, or makes one of the class that fits the object's
// type. Null and invalid handles give null. The map owns the wrapper, so callers must neither
// delete it nor keep it past the current message.
CGdiObject* temporaryObject(HGDIOBJ h)
{
    if (!h)
        return nullptr;
    DWORD type = ::GetObjectType(h);
    if (type == 0)
        return nullptr;
    auto& map = tempObjects();
    if (CGdiObject* w = map.find(h)) {
        if (wrapsType(w, type))
            return w;
        // Windows reuses handle values. If a deleted font's handle now names a bitmap, the old
        // CFont wrapper is dropped and a CBitmap takes its place.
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
    case OBJ_PEN:
        w = std::make_unique<CPen>();
        break;
    default:
        w = std::make_unique<CGdiObject>();
        break;
    }
    w->m_hObject = h;
    return map.add(h, std::move(w));
}

}  // namespace

// ---------------------------------------------------------------- CGdiObject

CGdiObject::~CGdiObject()
{
    // The wrapper owns its object, so an object that must live on has to be detached first. It
    // should also be selected out of any DC, because GDI does not delete a pen or brush that is
    // still selected.
    DeleteObject();
}

HGDIOBJ CGdiObject::GetSafeHandle() const
{
    // Called through a null pointer, as the framework allows.
    const CGdiObject* volatile self = this;
    return self ? self->m_hObject : nullptr;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h)
{
    return temporaryObject(h);
}

// Takes ownership of h. A handle already held is overwritten and not deleted, so call DeleteObject
// or Detach first. Null is refused, which is how the Create and Load methods report failure.
BOOL CGdiObject::Attach(HGDIOBJ h)
{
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
    // Detach clears the member before the object is deleted, so a second call returns FALSE and
    // the destructor finds nothing to delete.
    return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const
{
    return ::GetObject(m_hObject, nCount, lpObject);
}

UINT CGdiObject::GetObjectType() const
{
    return UINT(::GetObjectType(m_hObject));
}

// Stock objects belong to the system. Deleting one does no harm, so the destructor needs no
// special case for them.
BOOL CGdiObject::CreateStockObject(int nIndex)
{
    return (m_hObject = ::GetStockObject(nIndex)) != nullptr;
}

CPen* CPen::FromHandle(HPEN h)
{
    return static_cast<CPen*>(temporaryObject(h));
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    return Attach(::CreatePen(nPenStyle, nWidth, crColor));
}

BOOL CPen::CreatePenIndirect(LPLOGPEN lp)
{
    // A LOGPEN keeps its width in a POINT, of which only x counts.
    return lp && Attach(::CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor));
}

CBrush* CBrush::FromHandle(HBRUSH h)
{
    return static_cast<CBrush*>(temporaryObject(h));
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    return Attach(::CreateSolidBrush(crColor));
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (!lb)
        return FALSE;
    // A null brush paints nothing, which no solid colour can do, so the stock one is attached.
    if (lb->lbStyle == BS_NULL)
        return Attach(::GetStockObject(NULL_BRUSH));
    return Attach(::CreateSolidBrush(lb->lbColor));
}

CFont* CFont::FromHandle(HFONT h)
{
    // The cast holds because temporaryObject makes or keeps a CFont for a handle of type OBJ_FONT.
    return static_cast<CFont*>(temporaryObject(h));
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lf)
{
    return Attach(::CreateFontIndirect(lf));
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename)
{
    return Attach(::CreateFont(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                               nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC*)
{
    LOGFONT lf{};
    // The size is in tenths of a point and an inch has 72 points, hence 720. At 96 pixels to the
    // inch, 120 (12 points) gives 120 * 96 / 720 = 16. The minus sign asks for character height
    // instead of cell height.
    lf.lfHeight = -MulDiv(nPointSize, 96, 720);
    lf.lfCharSet = DEFAULT_CHARSET;
    if (lpszFaceName)
        lstrcpynA(lf.lfFaceName, lpszFaceName, LF_FACESIZE);
    return CreateFontIndirect(&lf);
}

CBitmap* CBitmap::FromHandle(HBITMAP h)
{
    return static_cast<CBitmap*>(temporaryObject(h));
}

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    // The module that contains the bitmap is looked up first, so the resource need not be in the
    // main program.
    return Attach(
        ::LoadBitmap(AfxFindResourceHandle(MAKEINTRESOURCE(nIDResource), RT_BITMAP), MAKEINTRESOURCE(nIDResource)));
}

BOOL CBitmap::LoadBitmap(LPCTSTR name)
{
    return Attach(::LoadBitmap(AfxFindResourceHandle(name, RT_BITMAP), name));
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
{
    return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
}

// A new memory DC holds a monochrome bitmap, and a bitmap made compatible with it is monochrome
// too. For a colour bitmap pass the screen or window DC.
BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    return Attach(::CreateCompatibleBitmap(pDC ? pDC->m_hDC : nullptr, nWidth, nHeight));
}

// ---------------------------------------------------------------- CDC

CDC::~CDC()
{
    // The DC is deleted, not released. One obtained with GetDC has to be detached before the
    // object goes away and then returned with ReleaseDC.
    if (m_hDC)
        ::DeleteDC(Detach());
}

HDC CDC::GetSafeHdc() const
{
    const CDC* volatile self = this;
    return self ? self->m_hDC : nullptr;
}

// Gives the temporary wrapper for a DC, with the output and attribute handles both set to it. Like
// the object wrappers it belongs to the map and is good only for the current message.
CDC* CDC::FromHandle(HDC h)
{
    if (!h || ::GetObjectType(h) == 0)
        return nullptr;
    auto& map = tempDCs();
    if (CDC* w = map.find(h))
        return w;
    auto w = std::make_unique<CDC>();
    w->m_hDC = w->m_hAttribDC = h;
    return map.add(h, std::move(w));
}

// Uses one DC for both output and attributes. The two-DC branches in the methods below then shrink
// to a single call on it.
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
    // The handle is read first because the two release calls drop it from the object. Only the
    // output DC is returned.
    HDC h = m_hDC;
    ReleaseAttribDC();
    ReleaseOutputDC();
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    // With no source DC, Windows makes a memory DC compatible with the screen.
    return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr));
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    return ::DeleteDC(Detach());
}

// With one DC this returns its save level. With two, their levels may differ, 3 and 1 for
// instance, so no single number would fit both.
int CDC::SaveDC()
{
    int n = 0;
    if (m_hAttribDC)
        n = ::SaveDC(m_hAttribDC);
    if (m_hDC != m_hAttribDC && ::SaveDC(m_hDC) != 0)
        n = -1;  // the two DCs are restored together with -1
    return n;
}

// Pass the value SaveDC returned; -1 takes each DC back to its own latest save.
BOOL CDC::RestoreDC(int nSavedDC)
{
    BOOL ok = TRUE;
    if (m_hDC != m_hAttribDC)
        ok = ::RestoreDC(m_hDC, nSavedDC);
    if (m_hAttribDC)
        ok = ::RestoreDC(m_hAttribDC, nSavedDC) && ok;
    return ok;
}

int CDC::GetDeviceCaps(int nIndex) const
{
    return ::GetDeviceCaps(m_hAttribDC, nIndex);
}

// Selection goes to both DCs; the previous object is the output DC's.
HGDIOBJ CDC::SelectObject(HGDIOBJ h)
{
    HGDIOBJ old = nullptr;
    if (m_hDC != m_hAttribDC && m_hDC)
        old = ::SelectObject(m_hDC, h);
    if (m_hAttribDC) {
        HGDIOBJ a = ::SelectObject(m_hAttribDC, h);
        // The attribute DC's previous object is used only if the output DC gave none, which
        // includes the usual case of one shared DC.
        if (!old)
            old = a;
    }
    return old;
}

// Returns a temporary wrapper for the previous object. To restore it in a later message, keep the
// handle and not this pointer.
CGdiObject* CDC::SelectObject(CGdiObject* p)
{
    return temporaryObject(SelectObject(p ? p->m_hObject : nullptr));
}
CPen* CDC::SelectObject(CPen* p)
{
    // The cast picks the CGdiObject overload. Without it the call would choose this same method
    // again and never end.
    return static_cast<CPen*>(SelectObject(static_cast<CGdiObject*>(p)));
}
CBrush* CDC::SelectObject(CBrush* p)
{
    return static_cast<CBrush*>(SelectObject(static_cast<CGdiObject*>(p)));
}
CFont* CDC::SelectObject(CFont* p)
{
    return static_cast<CFont*>(SelectObject(static_cast<CGdiObject*>(p)));
}
CBitmap* CDC::SelectObject(CBitmap* p)
{
    return static_cast<CBitmap*>(SelectObject(static_cast<CGdiObject*>(p)));
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    return temporaryObject(SelectObject(::GetStockObject(nIndex)));
}

CFont* CDC::GetCurrentFont() const
{
    // Asks the output DC, so with two DCs this is the object that drawing uses.
    return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}
CBitmap* CDC::GetCurrentBitmap() const
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}
CBrush* CDC::GetCurrentBrush() const
{
    return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}
CPen* CDC::GetCurrentPen() const
{
    return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN)));
}

// Setters change both DCs and return the output DC's previous value.
#define CDC_SET_BOTH(call, type)                                                                                       \
    {                                                                                                                  \
        type old = 0;                                                                                                  \
        if (m_hDC != m_hAttribDC && m_hDC)                                                                             \
            old = call(m_hDC, value);                                                                                  \
        if (m_hAttribDC) {                                                                                             \
            type a = call(m_hAttribDC, value);                                                                         \
            if (m_hDC == m_hAttribDC || !m_hDC)                                                                        \
                old = a;                                                                                               \
        }                                                                                                              \
        return old;                                                                                                    \
    }

// The macro supplies the whole function body and uses the parameter by its name, so it must be
// called value. The getter that follows reads the attribute DC.
COLORREF CDC::SetBkColor(COLORREF value) CDC_SET_BOTH(::SetBkColor, COLORREF) COLORREF CDC::GetBkColor() const
{
    return ::GetBkColor(m_hAttribDC);
}
int CDC::SetBkMode(int value) CDC_SET_BOTH(::SetBkMode, int) int CDC::GetBkMode() const
{
    return ::GetBkMode(m_hAttribDC);
}
COLORREF CDC::SetTextColor(COLORREF value) CDC_SET_BOTH(::SetTextColor, COLORREF) COLORREF CDC::GetTextColor() const
{
    return ::GetTextColor(m_hAttribDC);
}
UINT CDC::SetTextAlign(UINT value) CDC_SET_BOTH(::SetTextAlign, UINT) UINT CDC::GetTextAlign() const
{
    return ::GetTextAlign(m_hAttribDC);
}
int CDC::SetStretchBltMode(int value) CDC_SET_BOTH(::SetStretchBltMode, int) int CDC::GetStretchBltMode() const
{
    return ::GetStretchBltMode(m_hAttribDC);
}
int CDC::SetMapMode(int value) CDC_SET_BOTH(::SetMapMode, int) int CDC::GetMapMode() const
{
    return ::GetMapMode(m_hAttribDC);
}

// With two DCs the second call overwrites old, so the attribute DC's previous origin is returned,
// unlike the setters above, which return the output DC's value.
CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT old{0, 0};
    if (m_hDC != m_hAttribDC && m_hDC)
        ::SetWindowOrgEx(m_hDC, x, y, &old);
    if (m_hAttribDC)
        ::SetWindowOrgEx(m_hAttribDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::GetWindowOrg() const
{
    POINT p{0, 0};
    ::GetWindowOrgEx(m_hAttribDC, &p);
    return CPoint(p);
}

CPoint CDC::OffsetWindowOrg(int w, int h)
{
    POINT old{0, 0};
    // The comparison keeps a shared DC from being moved twice: without it an offset of 10 would
    // shift the origin by 20.
    if (m_hDC != m_hAttribDC && m_hDC)
        ::OffsetWindowOrgEx(m_hDC, w, h, &old);
    if (m_hAttribDC)
        ::OffsetWindowOrgEx(m_hAttribDC, w, h, &old);
    return CPoint(old);
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    POINT old{0, 0};
    if (m_hDC != m_hAttribDC && m_hDC)
        ::SetViewportOrgEx(m_hDC, x, y, &old);
    if (m_hAttribDC)
        ::SetViewportOrgEx(m_hAttribDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::GetViewportOrg() const
{
    POINT p{0, 0};
    ::GetViewportOrgEx(m_hAttribDC, &p);
    return CPoint(p);
}

CPoint CDC::OffsetViewportOrg(int w, int h)
{
    POINT old{0, 0};
    // Here too a shared DC is skipped, so that the offset is applied once.
    if (m_hDC != m_hAttribDC && m_hDC)
        ::OffsetViewportOrgEx(m_hDC, w, h, &old);
    if (m_hAttribDC)
        ::OffsetViewportOrgEx(m_hAttribDC, w, h, &old);
    return CPoint(old);
}

void CDC::LPtoDP(LPPOINT pts, int n) const
{
    ::LPtoDP(m_hAttribDC, pts, n);
}
// A RECT has the layout of two POINTs, left/top and right/bottom, so both corners are converted in
// one call. They are not reordered: if the mapping flips an axis, top may end up greater than
// bottom.
void CDC::LPtoDP(LPRECT r) const
{
    ::LPtoDP(m_hAttribDC, reinterpret_cast<LPPOINT>(r), 2);
}
void CDC::DPtoLP(LPPOINT pts, int n) const
{
    ::DPtoLP(m_hAttribDC, pts, n);
}
void CDC::DPtoLP(LPRECT r) const
{
    ::DPtoLP(m_hAttribDC, reinterpret_cast<LPPOINT>(r), 2);
}
// Sizes are the same in both spaces (one unit per pixel).
void CDC::LPtoDP(LPSIZE) const {}
void CDC::DPtoLP(LPSIZE) const {}

// The clip box is that of the output DC, where the drawing takes place.
int CDC::GetClipBox(LPRECT r) const
{
    return ::GetClipBox(m_hDC, r);
}

// Both DCs are clipped so that they stay in step, but the region type returned is the output DC's.
int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    int result = ::IntersectClipRect(m_hDC, x1, y1, x2, y2);
    if (m_hAttribDC && m_hAttribDC != m_hDC)
        ::IntersectClipRect(m_hAttribDC, x1, y1, x2, y2);
    return result;
}

// Pixels are read from the source's output DC. src may be null for operations that use no source,
// such as PATCOPY.
BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop)
{
    return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, rop);
}

BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs, DWORD rop)
{
    return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, xs, ys, ws, hs, rop);
}

BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop)
{
    return ::PatBlt(m_hDC, x, y, w, h, rop);
}

void CDC::FillRect(LPCRECT r, CBrush* b)
{
    ::FillRect(m_hDC, r, b ? static_cast<HBRUSH>(b->m_hObject) : nullptr);
}

void CDC::FrameRect(LPCRECT r, CBrush* b)
{
    ::FrameRect(m_hDC, r, b ? static_cast<HBRUSH>(b->m_hObject) : nullptr);
}

// As the framework does it: the background colour becomes the fill colour
// and stays so.
void CDC::FillSolidRect(LPCRECT r, COLORREF clr)
{
    ::SetBkColor(m_hDC, clr);
    // The brush is passed to FillRect and never selected into the DC, so it can be deleted
    // straight after.
    HBRUSH brush = ::CreateSolidBrush(clr);
    ::FillRect(m_hDC, r, brush);
    ::DeleteObject(brush);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    // Turns a size into the right and bottom edges, which FillRect leaves out: x 10 with cx 5
    // gives right 15 and fills columns 10 to 14.
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    return ::Rectangle(m_hDC, x1, y1, x2, y2);
}
BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    return ::Ellipse(m_hDC, x1, y1, x2, y2);
}

// Moves the current position in both DCs, because LineTo starts from the output DC's position. The
// previous point returned is the attribute DC's when there is one.
CPoint CDC::MoveTo(int x, int y)
{
    POINT old{0, 0};
    if (m_hDC != m_hAttribDC && m_hDC)
        ::MoveToEx(m_hDC, x, y, &old);
    if (m_hAttribDC)
        ::MoveToEx(m_hAttribDC, x, y, &old);
    return CPoint(old);
}

BOOL CDC::LineTo(int x, int y)
{
    // Only the output DC draws. A separate attribute DC is just moved to the end point, so its
    // current position matches after the line.
    if (m_hAttribDC && m_hAttribDC != m_hDC)
        ::MoveToEx(m_hAttribDC, x, y, nullptr);
    return ::LineTo(m_hDC, x, y);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF c)
{
    return ::SetPixel(m_hDC, x, y, c);
}
COLORREF CDC::GetPixel(int x, int y) const
{
    return ::GetPixel(m_hDC, x, y);
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon)
{
    return ::DrawIcon(m_hDC, x, y, hIcon);
}

BOOL CDC::DrawState(CPoint pt, CSize size, HBITMAP hBitmap, UINT nFlags, HBRUSH hBrush)
{
    // The image type is added here, so nFlags carries only the state, such as DSS_DISABLED. The
    // brush matters only with DSS_MONO.
    return ::DrawState(m_hDC, hBrush, nullptr, reinterpret_cast<LPARAM>(hBitmap), 0, pt.x, pt.y, size.cx, size.cy,
                       nFlags | DST_BITMAP);
}

// Unwraps the two objects and passes their handles on; a null brush pointer becomes a null handle.
BOOL CDC::DrawState(CPoint pt, CSize size, CBitmap* pBitmap, UINT nFlags, CBrush* pBrush)
{
    return DrawState(pt, size, pBitmap ? static_cast<HBITMAP>(pBitmap->m_hObject) : nullptr, nFlags,
                     pBrush ? static_cast<HBRUSH>(pBrush->m_hObject) : nullptr);
}

BOOL CDC::DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, HBRUSH hBrush)
{
    return ::DrawState(m_hDC, hBrush, nullptr, reinterpret_cast<LPARAM>(hIcon), 0, pt.x, pt.y, size.cx, size.cy,
                       nFlags | DST_ICON);
}

// The length travels in wParam, where 0 means that the text is null-terminated and the system
// counts it. With bPrefixText an ampersand underlines the next character.
BOOL CDC::DrawState(CPoint pt, CSize size, LPCTSTR text, UINT nFlags, BOOL bPrefixText, int nTextLen, HBRUSH hBrush)
{
    return ::DrawState(m_hDC, hBrush, nullptr, reinterpret_cast<LPARAM>(text), WPARAM(nTextLen), pt.x, pt.y, size.cx,
                       size.cy, nFlags | (bPrefixText ? DST_PREFIXTEXT : DST_TEXT));
}

int CDC::DrawText(LPCTSTR s, int n, LPRECT r, UINT f)
{
    return ::DrawText(m_hDC, s, n, r, f);
}
// Passes the stored length, so the text is not scanned for its end. With DT_CALCRECT in f nothing
// is drawn and r is resized to fit.
int CDC::DrawText(const CString& s, LPRECT r, UINT f)
{
    return DrawText(s, s.GetLength(), r, f);
}
BOOL CDC::TextOut(int x, int y, LPCTSTR s, int n)
{
    return ::TextOut(m_hDC, x, y, s, n);
}
BOOL CDC::TextOut(int x, int y, const CString& s)
{
    return TextOut(x, y, s, s.GetLength());
}

// Measures with the font of the attribute DC, while GetOutputTextExtent uses the output DC. The
// results can differ only when the two are separate. If the call fails, the size stays 0 by 0.
CSize CDC::GetTextExtent(LPCTSTR s, int n) const
{
    SIZE size{0, 0};
    ::GetTextExtentPoint32(m_hAttribDC, s, n, &size);
    return CSize(size);
}

CSize CDC::GetTextExtent(const CString& s) const
{
    return GetTextExtent(s, s.GetLength());
}

CSize CDC::GetOutputTextExtent(LPCTSTR s, int n) const
{
    SIZE size{0, 0};
    ::GetTextExtentPoint32(m_hDC, s, n, &size);
    return CSize(size);
}

CSize CDC::GetOutputTextExtent(const CString& s) const
{
    return GetOutputTextExtent(s, s.GetLength());
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC tm) const
{
    return ::GetTextMetrics(m_hAttribDC, tm);
}
BOOL CDC::GetOutputTextMetrics(LPTEXTMETRIC tm) const
{
    return ::GetTextMetrics(m_hDC, tm);
}
// n is the size of the buffer including the terminator; a longer face name is cut.
int CDC::GetTextFace(int n, LPTSTR name) const
{
    return ::GetTextFace(m_hDC, n, name);
}
