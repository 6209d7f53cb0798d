// The framework's drawing classes: CGdiObject and its kinds (CBitmap, CFont,
// CBrush), and the device contexts CDC, CPaintDC, CClientDC.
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

    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    BOOL DeleteObject();

    int GetObject(int nCount, LPVOID lpObject) const;
    BOOL UnrealizeObject() { return m_hObject != nullptr; }
    BOOL operator==(const CGdiObject& obj) const { return obj.m_hObject == m_hObject; }
    BOOL operator!=(const CGdiObject& obj) const { return obj.m_hObject != m_hObject; }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    static CBrush* FromHandle(HBRUSH hBrush);
    BOOL CreateSolidBrush(COLORREF crColor);
    int GetLogBrush(LOGBRUSH* pLogBrush) const { return GetObject(sizeof(LOGBRUSH), pLogBrush); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
};

class CFont : public CGdiObject {
public:
    static CFont* FromHandle(HFONT hFont);
    BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
    // nPointSize in tenths of a point, at the screen's 96 pixels per inch.
    int GetLogFont(LOGFONT* pLogFont) const { return GetObject(sizeof(LOGFONT), pLogFont); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
};

class CBitmap : public CGdiObject {
public:
    static CBitmap* FromHandle(HBITMAP hBitmap);
    // Loads a bitmap resource of the resource module (low 16 bits of the id).
    BOOL LoadBitmap(UINT nIDResource);
    BOOL CreateCompatibleBitmap(class CDC* pDC, int nWidth, int nHeight);
    int GetBitmap(BITMAP* pBitMap) const { return GetObject(sizeof(BITMAP), pBitMap); }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
};

// ---------------------------------------------------------------- CDC

// One DC: m_hDC and m_hAttribDC hold the same handle (Attach and FromHandle
// set both, and a wrapper that borrows another's DC takes both). Output and
// setters go to m_hDC, queries of attributes read m_hAttribDC.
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
    virtual int SaveDC();
    virtual BOOL RestoreDC(int nSavedDC);

    // ---- selection: the previous object as a temporary wrapper ----
    virtual CFont* SelectObject(CFont* pFont);
    CBitmap* SelectObject(CBitmap* pBitmap);
    CGdiObject* SelectObject(CGdiObject* pObject);
    HGDIOBJ SelectObject(HGDIOBJ hObject);
    virtual CGdiObject* SelectStockObject(int nIndex);
    CFont* GetCurrentFont() const;

    // ---- attributes ----
    virtual COLORREF SetBkColor(COLORREF crColor);
    COLORREF GetBkColor() const;
    int SetBkMode(int nBkMode);
    int GetBkMode() const;
    virtual COLORREF SetTextColor(COLORREF crColor);
    COLORREF GetTextColor() const;

    // ---- coordinates ----
    virtual int SetMapMode(int nMapMode);
    int GetMapMode() const;
    virtual CPoint SetWindowOrg(int x, int y);
    void LPtoDP(LPRECT lpRect) const;
    void DPtoLP(LPRECT lpRect) const;
    virtual int GetClipBox(LPRECT lpRect) const;

    // ---- drawing ----
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, DWORD dwRop);
    void FillRect(LPCRECT lpRect, CBrush* pBrush);
    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    COLORREF GetPixel(int x, int y) const;

    // ---- icons and states ----
    BOOL DrawIcon(int x, int y, HICON hIcon);

    // ---- text ----
    virtual int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat);
    virtual BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount);
    CSize GetTextExtent(LPCTSTR lpszString, int nCount) const;
    CSize GetTextExtent(const CString& str) const;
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
    HWND m_hWnd = nullptr;
};

#endif
