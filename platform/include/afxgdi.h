// The framework's drawing classes: CGdiObject and its kinds (CBitmap, CFont,
// CBrush, CPen), and the device contexts CDC, CPaintDC, CClientDC.
//
// FromHandle gives a temporary wrapper of a handle that the caller does not
// own: it stays valid until the event loop is next idle (or the handle is
// deleted) and never deletes the handle.
#pragma once

#include "afxstr.h"
#include "wingdi.h"
#include "winres.h"
#if __has_include("winuser.h")
#include "winuser.h"
#endif

// Wraps GDI object handles and device contexts in C++ objects whose destructors release what they
// hold. CGdiObject stores one untyped handle; the pen, brush, font and bitmap classes add creators
// and a typed conversion but no state of their own. A CDC carries two handles, one for output and
// one for queries, and its inline overloads unpack points and rectangles and forward to the
// versions taking coordinates. Selecting an object into a CDC gives back the previous one, which
// should be selected again before the new object is destroyed. CPaintDC and CClientDC tie a
// window's DC to a scope.
class CWnd;

// ---------------------------------------------------------------- objects

class CGdiObject {
public:
    CGdiObject() = default;
    // Copying is deleted because two wrappers of one handle would both delete it in their
    // destructors.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    // Deletes the object it holds.
    virtual ~CGdiObject();

    // Null means that no object is held. A handle stored here is deleted with the wrapper, so one
    // that must live longer has to be detached first.
    HGDIOBJ m_hObject = nullptr;

    // Reads a member, so it needs a real object; through a pointer that may be null, call
    // GetSafeHandle instead.
    operator HGDIOBJ() const { return m_hObject; }
    // The handle, or NULL when called through a null pointer.
    HGDIOBJ GetSafeHandle() const;

    static CGdiObject* FromHandle(HGDIOBJ hObject);
    BOOL Attach(HGDIOBJ hObject);
    // Gives the handle up, so that the destructor no longer deletes it and the caller has to.
    HGDIOBJ Detach();
    BOOL DeleteObject();

    // nCount is the size of the buffer in bytes; the typed getters of the derived classes pass the
    // size of their structure.
    int GetObject(int nCount, LPVOID lpObject) const;
    UINT GetObjectType() const;
    BOOL CreateStockObject(int nIndex);
    // Does no GDI work: the result only tells whether a handle is held.
    BOOL UnrealizeObject() { return m_hObject != nullptr; }
    // Compares handles, not attributes: two pens created alike are unequal, while two empty
    // wrappers are equal.
    BOOL operator==(const CGdiObject& obj) const { return obj.m_hObject == m_hObject; }
    BOOL operator!=(const CGdiObject& obj) const { return obj.m_hObject != m_hObject; }
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    // The result of CreatePen is dropped here, so after a failure the only sign is a null
    // m_hObject. Use the default constructor and call CreatePen to test the result directly.
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    static CPen* FromHandle(HPEN hPen);
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    BOOL CreatePenIndirect(LPLOGPEN lpLogPen);
    int GetLogPen(LOGPEN* pLogPen) const { return GetObject(sizeof(LOGPEN), pLogPen); }
    // The cast is unchecked: m_hObject is untyped, so the handle it holds must really be a pen.
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    // Explicit, because a COLORREF is a plain integer and would otherwise turn silently into a
    // brush. As with CPen, a failed creation shows only as a null handle.
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    static CBrush* FromHandle(HBRUSH hBrush);
    BOOL CreateSolidBrush(COLORREF crColor);
    BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush);
    int GetLogBrush(LOGBRUSH* pLogBrush) const { return GetObject(sizeof(LOGBRUSH), pLogBrush); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
};

class CFont : public CGdiObject {
public:
    static CFont* FromHandle(HFONT hFont);
    BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename);
    // nPointSize in tenths of a point, at the screen's 96 pixels per inch.
    BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, class CDC* pDC = nullptr);
    int GetLogFont(LOGFONT* pLogFont) const { return GetObject(sizeof(LOGFONT), pLogFont); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
};

class CBitmap : public CGdiObject {
public:
    static CBitmap* FromHandle(HBITMAP hBitmap);
    // Loads a bitmap resource of the resource module (low 16 bits of the id).
    BOOL LoadBitmap(UINT nIDResource);
    BOOL LoadBitmap(LPCTSTR lpszResourceName);
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
    BOOL CreateCompatibleBitmap(class CDC* pDC, int nWidth, int nHeight);
    int GetBitmap(BITMAP* pBitMap) const { return GetObject(sizeof(BITMAP), pBitMap); }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
};

// ---------------------------------------------------------------- CDC

// Output goes to m_hDC; queries of attributes (colours, modes, text
// metrics, coordinate conversion) go to m_hAttribDC; setters change both.
class CDC {
public:
    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    // Deletes the DC it holds (m_hDC), as DeleteDC does.
    virtual ~CDC();

    HDC m_hDC = nullptr;
    // Kept apart from m_hDC so that text can be measured for one device while output goes to
    // another. The destructor deletes m_hDC, not this handle.
    HDC m_hAttribDC = nullptr;
    BOOL m_bPrinting = FALSE;

    operator HDC() const { return m_hDC; }
    // The output DC, or NULL when called through a null pointer.
    HDC GetSafeHdc() const;
    BOOL IsPrinting() const { return m_bPrinting; }

    static CDC* FromHandle(HDC hDC);
    BOOL Attach(HDC hDC);
    HDC Detach();
    // Changes the query handle alone and leaves output where it was. The old handle is neither
    // released nor returned.
    virtual void SetAttribDC(HDC hDC) { m_hAttribDC = hDC; }
    virtual void SetOutputDC(HDC hDC) { m_hDC = hDC; }
    virtual void ReleaseAttribDC() { m_hAttribDC = nullptr; }
    // Forgets the handle without deleting it. The destructor then has no output DC to delete, so
    // whoever owns the handle must still have it elsewhere.
    virtual void ReleaseOutputDC() { m_hDC = nullptr; }

    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL DeleteDC();
    // The number returned identifies the saved state for RestoreDC.
    virtual int SaveDC();
    virtual BOOL RestoreDC(int nSavedDC);
    int GetDeviceCaps(int nIndex) const;

    // ---- selection: the previous object as a temporary wrapper ----
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    // The only virtual SelectObject overload. A derived class that overrides it hides the other
    // overloads unless it brings them in with a using declaration.
    virtual CFont* SelectObject(CFont* pFont);
    CBitmap* SelectObject(CBitmap* pBitmap);
    CGdiObject* SelectObject(CGdiObject* pObject);
    // Works on raw handles in both directions, so no wrapper is involved.
    HGDIOBJ SelectObject(HGDIOBJ hObject);
    virtual CGdiObject* SelectStockObject(int nIndex);
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;
    CBrush* GetCurrentBrush() const;
    CPen* GetCurrentPen() const;

    // ---- attributes ----
    virtual COLORREF SetBkColor(COLORREF crColor);
    COLORREF GetBkColor() const;
    int SetBkMode(int nBkMode);
    int GetBkMode() const;
    virtual COLORREF SetTextColor(COLORREF crColor);
    COLORREF GetTextColor() const;
    UINT SetTextAlign(UINT nFlags);
    UINT GetTextAlign() const;
    int SetStretchBltMode(int nStretchMode);
    int GetStretchBltMode() const;

    // ---- coordinates ----
    virtual int SetMapMode(int nMapMode);
    int GetMapMode() const;
    virtual CPoint SetWindowOrg(int x, int y);
    // Forwards to the virtual overload, so an override of that one also serves calls made with a
    // point.
    CPoint SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }
    CPoint GetWindowOrg() const;
    CPoint OffsetWindowOrg(int nWidth, int nHeight);
    virtual CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
    CPoint GetViewportOrg() const;
    virtual CPoint OffsetViewportOrg(int nWidth, int nHeight);
    // With the default count only the first point is converted; pass the length for an array.
    void LPtoDP(LPPOINT lpPoints, int nCount = 1) const;
    void LPtoDP(LPRECT lpRect) const;
    void LPtoDP(LPSIZE lpSize) const;
    void DPtoLP(LPPOINT lpPoints, int nCount = 1) const;
    void DPtoLP(LPRECT lpRect) const;
    void DPtoLP(LPSIZE lpSize) const;
    virtual int GetClipBox(LPRECT lpRect) const;
    int IntersectClipRect(int x1, int y1, int x2, int y2);
    // lpRect is read without a test and must not be null.
    int IntersectClipRect(LPCRECT lpRect)
    {
        return IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    }

    // ---- drawing ----
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, DWORD dwRop);
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);
    void FillRect(LPCRECT lpRect, CBrush* pBrush);
    void FrameRect(LPCRECT lpRect, CBrush* pBrush);
    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(LPCRECT lpRect) { return Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    BOOL Ellipse(int x1, int y1, int x2, int y2);
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    COLORREF SetPixel(int x, int y, COLORREF crColor);
    COLORREF SetPixel(POINT point, COLORREF crColor) { return SetPixel(point.x, point.y, crColor); }
    COLORREF GetPixel(int x, int y) const;
    COLORREF GetPixel(POINT point) const { return GetPixel(point.x, point.y); }

    // ---- icons and states ----
    BOOL DrawIcon(int x, int y, HICON hIcon);
    BOOL DrawIcon(POINT point, HICON hIcon) { return DrawIcon(point.x, point.y, hIcon); }
    BOOL DrawState(CPoint pt, CSize size, HBITMAP hBitmap, UINT nFlags, HBRUSH hBrush = nullptr);
    BOOL DrawState(CPoint pt, CSize size, CBitmap* pBitmap, UINT nFlags, CBrush* pBrush = nullptr);
    // The static type of the handle chooses between icon and bitmap, so a bare NULL as third
    // argument would be ambiguous.
    BOOL DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, HBRUSH hBrush = nullptr);
    BOOL DrawState(CPoint pt, CSize size, LPCTSTR lpszText, UINT nFlags, BOOL bPrefixText = TRUE, int nTextLen = 0,
                   HBRUSH hBrush = nullptr);

    // ---- text ----
    virtual int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat);
    virtual BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount);
    BOOL TextOut(int x, int y, const CString& str);
    CSize GetTextExtent(LPCTSTR lpszString, int nCount) const;
    CSize GetTextExtent(const CString& str) const;
    // Measures with the output DC, where GetTextExtent uses the attribute DC; the results can
    // differ when the two handles do.
    CSize GetOutputTextExtent(LPCTSTR lpszString, int nCount) const;
    CSize GetOutputTextExtent(const CString& str) const;
    BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const;
    BOOL GetOutputTextMetrics(LPTEXTMETRIC lpMetrics) const;
    int GetTextFace(int nCount, LPTSTR lpszFacename) const;
};

#if __has_include("winuser.h")

// The DC of a paint: BeginPaint in the constructor, EndPaint in the
// destructor.
class CPaintDC : public CDC {
public:
    // Meant for handling WM_PAINT: BeginPaint validates the update region, and without that
    // Windows keeps sending the message.
    explicit CPaintDC(CWnd* pWnd);
    // ~CDC runs after this and deletes whatever m_hDC still holds, so a DC that belongs to the
    // paint has to be given up here first.
    ~CPaintDC() override;

    // Filled by BeginPaint and needed again by EndPaint, so it must live as long as the DC. Its
    // rcPaint is the area to repaint.
    PAINTSTRUCT m_ps;

protected:
    HWND m_hWnd = nullptr;
};

// The DC of a window's client area: GetDC / ReleaseDC.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    // The DC is returned to the window, not deleted, so m_hDC must no longer hold it when ~CDC
    // runs.
    ~CClientDC() override;

protected:
    // ReleaseDC needs the window as well as the DC, hence the copy of its handle.
    HWND m_hWnd = nullptr;
};

#endif
