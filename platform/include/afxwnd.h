// The framework's window classes: CWnd (window objects, subclassing,
// message dispatch and reflection), CDialog with dialog data exchange, the
// control classes, CMenu, and the application object CWinApp.
#pragma once

#include "afxbase.h"
#include "afxgdi.h"
#include "afxstr.h"
#include "oleauto.h"

class CWnd;
class CDialog;
class CMenu;
class CFile;
struct CCreateContext;

// The framework's window procedure: hands every message to the CWnd that is
// attached to the window.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Calls pWnd's WindowProc for one message, as the current message of the
// thread; a CException that a handler throws is reported in a message box
// and deleted, and the message returns 0.
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// Makes the next window created on this thread belong to pWnd: it is
// attached and subclassed before it gets its first message.
void AfxHookWindowCreate(CWnd* pWnd);
BOOL AfxUnhookWindowCreate();
// The message being handled (the last one that AfxCallWndProc started).
const MSG* AfxGetCurrentMessage();

// ---------------------------------------------------------------- event sink maps

// A window's handlers of the events of the controls it hosts, by the
// control's child id and the event's dispatch id. Handlers take no arguments
// (VTS_NONE).
struct AFX_EVENTSINKMAP_ENTRY {
    UINT nCtrlID;  // 0 ends the map
    DISPID dispid;
    void (*pfn)(CWnd* pWnd);
};

struct AFX_EVENTSINKMAP {
    const AFX_EVENTSINKMAP* (*pfnGetBaseMap)();
    const AFX_EVENTSINKMAP_ENTRY* lpEntries;
};

#define DECLARE_EVENTSINK_MAP()                                                                                        \
protected:                                                                                                             \
    static const AFX_EVENTSINKMAP* PASCAL GetThisEventSinkMap();                                                       \
    virtual const AFX_EVENTSINKMAP* GetEventSinkMap() const;

#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                                                       \
    const AFX_EVENTSINKMAP* theClass::GetEventSinkMap() const                                                          \
    {                                                                                                                  \
        return GetThisEventSinkMap();                                                                                  \
    }                                                                                                                  \
    const AFX_EVENTSINKMAP* PASCAL theClass::GetThisEventSinkMap()                                                     \
    {                                                                                                                  \
        using TheSinkBaseClass = baseClass;                                                                            \
        static const AFX_EVENTSINKMAP_ENTRY _eventsinkEntries[] = {

#define ON_EVENT(theClass, id, dispid, pfnHandler, vtsParams)                                                          \
    {UINT(id), DISPID(dispid), [](CWnd* pWnd) {                                                                        \
         static_assert(sizeof(vtsParams) == 1, "event handlers take no arguments (VTS_NONE)");                         \
         static_cast<theClass*>(pWnd)->pfnHandler();                                                                   \
     }},

#define END_EVENTSINK_MAP()                                                                                            \
    {                                                                                                                  \
        0, 0, nullptr                                                                                                  \
    }                                                                                                                  \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const AFX_EVENTSINKMAP eventsinkMap = {&TheSinkBaseClass::GetThisEventSinkMap, &_eventsinkEntries[0]};      \
    return &eventsinkMap;                                                                                              \
    }

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    // Destroys the window when the object still owns one.
    ~CWnd() override;

    HWND m_hWnd;

    operator HWND() const { return m_hWnd; }
    // The handle; NULL for a NULL object pointer as well.
    HWND GetSafeHwnd() const;

    // ---- window objects ----
    // The object attached to a window, or a temporary one (valid until the
    // window is destroyed and the event loop is idle again).
    static CWnd* PASCAL FromHandle(HWND hWnd);
    static CWnd* PASCAL FromHandlePermanent(HWND hWnd);
    BOOL Attach(HWND hWndNew);
    HWND Detach();
    // Attaches to an existing window and takes over its messages; the old
    // window procedure does the default processing. Binding the object to
    // the window it already has changes nothing.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);

    // ---- creation ----
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = NULL);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = NULL);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, LPVOID lpParam = NULL);
    virtual BOOL DestroyWindow();

    // ---- hosted controls and automation (defined with the control
    // container) ----
    BOOL CreateControl(REFCLSID clsid, LPCTSTR pszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       UINT nID, CFile* pPersist = NULL, BOOL bStorage = FALSE, BSTR bstrLicKey = NULL);
    void InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, ...);
    void GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const;
    void SetProperty(DISPID dwDispID, UINT vtProp, ...);  // vtProp: a VARTYPE

    // ---- messages ----
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Runs default processing of the current message.
    LRESULT Default();

    // ---- styles ----
    DWORD GetStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    static BOOL PASCAL ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);

    // ---- relations ----
    CWnd* GetDlgItem(int nID) const;
    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    CWnd* SetFocus();

    // ---- text ----
    void SetWindowText(LPCTSTR lpszString);
    void GetWindowText(CString& rString) const;
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, CString& rString) const;
    UINT IsDlgButtonChecked(int nIDButton) const;

    // ---- state ----
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;

    // ---- geometry ----
    void GetClientRect(LPRECT lpRect) const;
    void GetWindowRect(LPRECT lpRect) const;
    void ScreenToClient(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void CenterWindow(CWnd* pAlternateOwner = NULL);

    // ---- painting ----
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    BOOL RedrawWindow(LPCRECT lpRectUpdate = NULL, HRGN hrgnUpdate = NULL,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    CDC* GetDC();
    int ReleaseDC(CDC* pDC);

    // ---- timers, fonts, icons, menus ----
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void(CALLBACK* lpfnTimer)(HWND, UINT, UINT_PTR, DWORD));
    BOOL KillTimer(UINT_PTR nIDEvent);
    CFont* GetFont() const;
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    CMenu* GetSystemMenu(BOOL bRevert) const;

    // ---- dialog data ----
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(class CDataExchange* pDX);

    // ---- message dispatch ----
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // A notification or colour request from a child, offered to the child
    // (reflection); TRUE when the child handled it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Offers the current message to the child window's object.
    static BOOL PASCAL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = NULL);
    BOOL SendChildNotifyLastMsg(LRESULT* pResult = NULL);

    virtual void PreSubclassWindow();
    virtual void PostNcDestroy();

    // An event of the hosted control with child id nCtrlID, offered to the
    // event sink maps (most derived first); TRUE when a handler took it.
    BOOL OnControlEvent(UINT nCtrlID, DISPID dispid);

    WNDPROC m_pfnSuper;

    // ---- default handlers (each runs default processing) ----
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    // Offers the request to the child (reflection) and returns the child's
    // brush when it answered, else default processing.
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

private:
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

// ---------------------------------------------------------------- dialog data exchange

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate;  // TRUE: controls to members; FALSE: members to controls
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl;

    // The window of a control of the dialog; a missing control fails the
    // exchange (and is reported under QUORVEL_DEBUG=dialog).
    HWND PrepareCtrl(int nIDC);
    [[noreturn]] void Fail();
};

// Binds rControl to the dialog's control nIDC on the first exchange, while
// the object has no window yet; later exchanges leave it alone.
void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// The radio group that starts at nIDC and runs to the next WS_GROUP control;
// only radio buttons count. Save: index of the checked button or -1. Load:
// checks the button of that index and unchecks the others.
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value);

// ---------------------------------------------------------------- dialogs

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = NULL);
    ~CDialog() override;

    // Modeless creation from the registered template.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = NULL);
    BOOL CreateIndirect(const DLGTEMPLATE_DATA* lpDialogTemplate, CWnd* pParentWnd = NULL);

    // Creates the dialog from its template, runs it modally (its owner
    // disabled) and destroys it; returns the EndDialog result, or -1 when the
    // dialog could not be created.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    // TRUE when the dialog should be centred over its owner as it opens:
    // its template places it at 0,0.
    virtual BOOL CheckAutoCenter();

    // WM_INITDIALOG, from the dialog's message map: runs OnInitDialog, then
    // centres the dialog if the initialisation neither showed nor moved it
    // and CheckAutoCenter asks for it.
    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

    void GotoDlgCtrl(CWnd* pWndCtrl);
    void MapDialogRect(LPRECT lpRect) const;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    UINT m_nIDHelp;
    LPCTSTR m_lpszTemplateName;
    const DLGTEMPLATE_DATA* m_lpDialogTemplate;
    CWnd* m_pParentWnd;
    int m_nModalResult;

protected:
    // The window that owns the dialog while it runs modally.
    HWND PreModal();
    const DLGTEMPLATE_DATA* FindTemplate() const;

    DECLARE_MESSAGE_MAP()
};

// ---------------------------------------------------------------- controls

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    CButton() = default;

    UINT GetButtonStyle() const;

    // Draws an owner-drawn button (the parent's WM_DRAWITEM, reflected).
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic() = default;
};

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    CComboBox() = default;

    int AddString(LPCTSTR lpszString);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    int GetLBText(int nIndex, LPTSTR lpszText) const;
    void GetLBText(int nIndex, CString& rString) const;
    int GetLBTextLen(int nIndex) const;
    void ResetContent();
};

class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl() = default;
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);

    // A tool over a rectangle of pWnd with id nIDTool, or (nIDTool 0) the
    // whole window pWnd.
    BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = NULL, UINT_PTR nIDTool = 0);
    void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    int GetToolCount() const;
    // Hands a mouse message to the tooltip, which shows a tool's text when
    // the mouse rests over the tool.
    void RelayEvent(LPMSG lpMsg);

    void FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const;
};

// ---------------------------------------------------------------- menus

class CMenu : public CObject {
    DECLARE_DYNCREATE(CMenu)
public:
    CMenu();
    // Destroys the menu it holds.
    ~CMenu() override;

    HMENU m_hMenu;
    operator HMENU() const { return m_hMenu; }

    // A temporary object for a menu handle (never destroys the menu).
    static CMenu* PASCAL FromHandle(HMENU hMenu);
    HMENU Detach();
    BOOL DestroyMenu();

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = NULL);
    UINT GetMenuItemCount() const;
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
};

// ---------------------------------------------------------------- application

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();

    CWnd* m_pMainWnd;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL OnIdle(LONG lCount);
    virtual CWnd* GetMainWnd();
};

// The framework's standard help command.
#define ID_HELP 0xE146

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    // The one application object registers itself; with no name the
    // application's title is the program's name.
    explicit CWinApp(LPCTSTR lpszAppName = NULL);
    ~CWinApp() override;

    LPCTSTR m_pszAppName;
    LPCTSTR m_pszExeName;
    HINSTANCE m_hInstance;
    int m_nCmdShow;

    HICON LoadIcon(UINT nIDResource) const;

    // Three-dimensional controls are the platform's look already.
    BOOL Enable3dControls();

    int ExitInstance() override;

    afx_msg void OnHelp();

protected:
    std::string m_strAppName;
    std::string m_strExeName;

    DECLARE_MESSAGE_MAP()
};

CWinApp* AFXAPI AfxGetApp();
CWinThread* AFXAPI AfxGetThread();
CWnd* AFXAPI AfxGetMainWnd();
LPCTSTR AFXAPI AfxGetAppName();
