// The framework's base classes: CObject with run-time class information and
// dynamic creation, CException, and CCmdTarget with message maps.
#pragma once

#include "win.h"
#include "afxstr.h"

#ifndef afx_msg
#define afx_msg
#endif
#ifndef PASCAL
#define PASCAL
#endif
#ifndef AFXAPI
#define AFXAPI
#endif

// Declares the run-time class records, exceptions and message-map tables that the framework's
// classes build on. The DECLARE_ and IMPLEMENT_ macros give a class a static CRuntimeClass linked
// to its base's, and an object that registers it at start-up. The map macros write a static table
// of rows between BEGIN_MESSAGE_MAP and END_MESSAGE_MAP, where a row's function unpacks wParam and
// lParam for a member function. Tables are chained to the base class through function pointers,
// and FindMessageEntry searches from the most derived one. A declaring macro in the class needs
// its implementing macro in one source file.
class CObject;

// ---------------------------------------------------------------- run-time classes

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    // NULL for a class implemented with IMPLEMENT_DYNAMIC.
    CObject* (*m_pfnCreateObject)();
    // Called to get the base class's record, which links the records into a chain towards CObject.
    CRuntimeClass* (*m_pfnGetBaseClass)();

    // A new object of the class (dynamic creation), or NULL when the class
    // cannot be created dynamically.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
    // A class that was declared dynamic and is linked in, by name.
    static CRuntimeClass* FromName(LPCSTR lpszClassName);
};

// Goes through GetThisClass, so it yields a non-const pointer although the record itself is const.
#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

// Ends in a public section, so members that follow it in the class are public until another access
// specifier.
#define DECLARE_DYNAMIC(class_name)                                                                                    \
public:                                                                                                                \
    static const CRuntimeClass class##class_name;                                                                      \
    static CRuntimeClass* GetThisClass();                                                                              \
    virtual CRuntimeClass* GetRuntimeClass() const;

// Adds the CreateObject whose address IMPLEMENT_DYNCREATE stores in the record; the class needs a
// default constructor for it.
#define DECLARE_DYNCREATE(class_name)                                                                                  \
    DECLARE_DYNAMIC(class_name)                                                                                        \
    static CObject* CreateObject();

// Belongs at file scope in exactly one source file, since it defines the static record and both
// functions. The class name is turned into the text kept in the record, and the _init_ object
// registers the record during static initialisation.
#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                                           \
    const CRuntimeClass class_name::class##class_name = {#class_name, int(sizeof(class class_name)), wSchema, pfnNew,  \
                                                         &base_class_name::GetThisClass};                              \
    CRuntimeClass* class_name::GetThisClass()                                                                          \
    {                                                                                                                  \
        return const_cast<CRuntimeClass*>(&class_name::class##class_name);                                             \
    }                                                                                                                  \
    CRuntimeClass* class_name::GetRuntimeClass() const                                                                 \
    {                                                                                                                  \
        return class_name::GetThisClass();                                                                             \
    }                                                                                                                  \
    static const AfxClassInit _init_##class_name(class_name::GetThisClass());

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                                 \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

// The object comes from plain new, so the caller has to delete it.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                               \
    CObject* class_name::CreateObject()                                                                                \
    {                                                                                                                  \
        return new class_name;                                                                                         \
    }                                                                                                                  \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

// Registers a run-time class for CRuntimeClass::FromName.
struct AfxClassInit {
    explicit AfxClassInit(CRuntimeClass* pNewClass);
};

class CObject {
public:
    // Virtual so that an object can be deleted through a CObject pointer, which is what
    // CreateObject returns.
    virtual ~CObject() = default;
    virtual CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* pClass) const;

    static const CRuntimeClass classCObject;
    static CRuntimeClass* GetThisClass();

protected:
    // Protected: a CObject is made only as the base of another class.
    CObject() = default;

private:
    // This turns off copying for derived classes too, unless they define their own copy
    // operations.
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

// ---------------------------------------------------------------- exceptions

// Exceptions are thrown by pointer (throw new ...); the catcher reports
// them and calls Delete.
class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    // An exception that is not on the heap has to pass FALSE, so that Delete does not free it.
    explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}
    // Frees the exception when it was made on the heap (the usual case).
    void Delete();
    // The text that describes the error; FALSE when there is none. Each kind
    // of exception says it in its own way.
    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = NULL) const = 0;
    // Shows the error text in a message box (or the string resource
    // nMessageID, or a general text when there is none) and returns its answer.
    virtual int ReportError(UINT nType = MB_OK, UINT nMessageID = 0);

    BOOL m_bAutoDelete;
};

class CSimpleException : public CException {
    DECLARE_DYNAMIC(CSimpleException)
public:
    explicit CSimpleException(LPCTSTR lpszMessage = NULL) : m_strMessage(lpszMessage) {}
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = NULL) const override;
    CString m_strMessage;
};

class CNotSupportedException : public CSimpleException {
    DECLARE_DYNAMIC(CNotSupportedException)
public:
    CNotSupportedException() : CSimpleException("An unsupported operation was attempted.") {}
};

// The way to break off a data exchange: UpdateData catches it, deletes it and returns FALSE.
class CUserException : public CSimpleException {
    DECLARE_DYNAMIC(CUserException)
};

[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowUserException();

// A modal message box titled with the application's name, owned by the
// application's main window.
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = UINT(-1));

// ---------------------------------------------------------------- message maps

class CCmdTarget;

// One handler of a message map. The handler function unpacks the message for
// the member function it calls; it returns FALSE when the message is to be
// treated as not handled.
typedef BOOL (*AFX_PMSG)(CCmdTarget* pTarget, UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

// The macros below fill the fields by position, so their order must not change without changing
// the rows.
struct AFX_MSGMAP_ENTRY {
    // Reflected rows hold WM_REFLECT_BASE plus the message instead.
    UINT nMessage;  // window message (WM_COMMAND for commands and notifications)
    // Used by reflected WM_COMMAND rows as well; plain message rows leave it 0.
    UINT nCode;     // notification code of a WM_COMMAND entry
    UINT nID;       // first control or command id
    // Equal to nID in a row for a single id.
    UINT nLastID;   // last id of a range
    // ReflectChildNotify reads it to tell whether the handler's FALSE counts.
    UINT nSig;      // kind of entry
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    // Lets a search go on to the base class when lpEntries has no match.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    // The array ends with END_MESSAGE_MAP's closing row, whose pfn is null; no length is stored.
    const AFX_MSGMAP_ENTRY* lpEntries;
};

enum AfxSig : UINT {
    AfxSig_end = 0,
    AfxSig_msg,         // a window message
    AfxSig_cmd,         // a command or control notification (WM_COMMAND)
    AfxSig_ctlcolor,    // WM_CTLCOLOR*: nMsg is the CTLCOLOR_ code
    AfxSig_reflect,     // a reflected message
    AfxSig_reflect_ex,  // a reflected message whose handler says if it handled it
};

// Reflected messages come back to the control under WM_REFLECT_BASE + msg.
#define WM_REFLECT_BASE 0xBC00
// Equal to BN_CLICKED, so a button click and a menu command with the same id match the same rows.
#define CN_COMMAND 0

// GetThisMessageMap is static so that a derived map can name it; GetMessageMap is virtual so that
// a search starts at the object's real class. Members that follow the macro are protected.
#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();                                                               \
    virtual const AFX_MSGMAP* GetMessageMap() const;

// Leaves GetThisMessageMap and its array open; the rows follow directly and END_MESSAGE_MAP closes
// both. The alias ThisClass is what the row functions cast to, and they can reach protected
// members because they are written inside a member function.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                                                  \
    {                                                                                                                  \
        return GetThisMessageMap();                                                                                    \
    }                                                                                                                  \
    const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap()                                                             \
    {                                                                                                                  \
        using ThisClass [[maybe_unused]] = theClass;                                                                   \
        using TheBaseClass = baseClass;                                                                                \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Adds the closing row, which also keeps the array from being empty when a map has no rows of its
// own, as CWnd's has none.
#define END_MESSAGE_MAP()                                                                                              \
    {                                                                                                                  \
        0, 0, 0, 0, AfxSig_end, nullptr                                                                                \
    }                                                                                                                  \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};                      \
    return &messageMap;                                                                                                \
    }

// The body of a handler function: pThis is the object, nMsg / wParam /
// lParam the message, pResult its result.
#define AFX_MSG_FN(...)                                                                                                \
    [](CCmdTarget* pTarget, UINT nMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult) -> BOOL {                       \
        ThisClass* pThis = static_cast<ThisClass*>(pTarget);                                                           \
        (void)pThis;                                                                                                   \
        (void)nMsg;                                                                                                    \
        (void)wParam;                                                                                                  \
        (void)lParam;                                                                                                  \
        (void)pResult;                                                                                                 \
        __VA_ARGS__;                                                                                                   \
        return TRUE;                                                                                                   \
    }

// The trailing comma is part of the row, so map lines follow each other without separators. Code
// and id are 0, the defaults of FindMessageEntry, which is how OnWndMsg looks a message up.
#define AFX_MSG_ENTRY(msg, ...) {msg, 0, 0, 0, AfxSig_msg, AFX_MSG_FN(__VA_ARGS__)},
// The signed macros matter left of or above the origin: a low word of 0xFFF6 gives x = -10, where
// LOWORD would give 65526.
#define AFX_MOUSE_POINT CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))

// OnCreate's result goes back to the system; -1 makes the creation fail.
#define ON_WM_CREATE() AFX_MSG_ENTRY(WM_CREATE, *pResult = pThis->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)))
// A row that sets no result answers 0, and the message counts as handled: default processing
// happens only if the member function calls for it.
#define ON_WM_DESTROY() AFX_MSG_ENTRY(WM_DESTROY, pThis->OnDestroy())
// The window stays open unless OnClose destroys it or runs default processing.
#define ON_WM_CLOSE() AFX_MSG_ENTRY(WM_CLOSE, pThis->OnClose())
// OnPaint has to validate the update region, usually with BeginPaint; otherwise the system keeps
// sending WM_PAINT.
#define ON_WM_PAINT() AFX_MSG_ENTRY(WM_PAINT, pThis->OnPaint())
// Nonzero says that the background has been erased; 0 leaves it marked for erasing.
#define ON_WM_ERASEBKGND()                                                                                             \
    AFX_MSG_ENTRY(WM_ERASEBKGND, *pResult = pThis->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam))))
#define ON_WM_SIZE() AFX_MSG_ENTRY(WM_SIZE, pThis->OnSize(UINT(wParam), LOWORD(lParam), HIWORD(lParam)))
// Positions can be negative, hence the signed halves, unlike the width and height given to OnSize.
#define ON_WM_MOVE() AFX_MSG_ENTRY(WM_MOVE, pThis->OnMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)))
#define ON_WM_TIMER() AFX_MSG_ENTRY(WM_TIMER, pThis->OnTimer(UINT_PTR(wParam)))
// The low four bits of wParam are used by the system; a handler has to mask with 0xFFF0 before
// comparing with SC_ values.
#define ON_WM_SYSCOMMAND() AFX_MSG_ENTRY(WM_SYSCOMMAND, pThis->OnSysCommand(UINT(wParam), lParam))
#define ON_WM_QUERYDRAGICON()                                                                                          \
    AFX_MSG_ENTRY(WM_QUERYDRAGICON, *pResult = reinterpret_cast<LRESULT>(pThis->OnQueryDragIcon()))
// The window is the one losing the focus and can be NULL.
#define ON_WM_SETFOCUS() AFX_MSG_ENTRY(WM_SETFOCUS, pThis->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))))
// Here it is the window gaining the focus, which can also be NULL.
#define ON_WM_KILLFOCUS()                                                                                              \
    AFX_MSG_ENTRY(WM_KILLFOCUS, pThis->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))))
#define ON_WM_ENABLE() AFX_MSG_ENTRY(WM_ENABLE, pThis->OnEnable(BOOL(wParam)))
// The second argument is 0 when ShowWindow caused the message.
#define ON_WM_SHOWWINDOW() AFX_MSG_ENTRY(WM_SHOWWINDOW, pThis->OnShowWindow(BOOL(wParam), UINT(lParam)))
#define ON_WM_LBUTTONDOWN() AFX_MSG_ENTRY(WM_LBUTTONDOWN, pThis->OnLButtonDown(UINT(wParam), AFX_MOUSE_POINT))
#define ON_WM_LBUTTONUP() AFX_MSG_ENTRY(WM_LBUTTONUP, pThis->OnLButtonUp(UINT(wParam), AFX_MOUSE_POINT))
// Sent only to windows whose class has CS_DBLCLKS, as the default AfxWnd class has.
#define ON_WM_LBUTTONDBLCLK() AFX_MSG_ENTRY(WM_LBUTTONDBLCLK, pThis->OnLButtonDblClk(UINT(wParam), AFX_MOUSE_POINT))
#define ON_WM_RBUTTONDOWN() AFX_MSG_ENTRY(WM_RBUTTONDOWN, pThis->OnRButtonDown(UINT(wParam), AFX_MOUSE_POINT))
#define ON_WM_RBUTTONUP() AFX_MSG_ENTRY(WM_RBUTTONUP, pThis->OnRButtonUp(UINT(wParam), AFX_MOUSE_POINT))
#define ON_WM_MOUSEMOVE() AFX_MSG_ENTRY(WM_MOUSEMOVE, pThis->OnMouseMove(UINT(wParam), AFX_MOUSE_POINT))
// Hover and leave messages have to be asked for with TrackMouseEvent, again after each one
// arrives.
#define ON_WM_MOUSEHOVER() AFX_MSG_ENTRY(WM_MOUSEHOVER, pThis->OnMouseHover(UINT(wParam), AFX_MOUSE_POINT))
#define ON_WM_MOUSELEAVE() AFX_MSG_ENTRY(WM_MOUSELEAVE, pThis->OnMouseLeave())
// The halves of lParam are the hit-test code and the mouse message. TRUE stops the system from
// setting a cursor of its own.
#define ON_WM_SETCURSOR()                                                                                              \
    AFX_MSG_ENTRY(WM_SETCURSOR, *pResult = pThis->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),        \
                                                              LOWORD(lParam), HIWORD(lParam)))
// lParam splits into the repeat count, low, and the key flags, high.
#define ON_WM_KEYDOWN() AFX_MSG_ENTRY(WM_KEYDOWN, pThis->OnKeyDown(UINT(wParam), LOWORD(lParam), HIWORD(lParam)))
#define ON_WM_KEYUP() AFX_MSG_ENTRY(WM_KEYUP, pThis->OnKeyUp(UINT(wParam), LOWORD(lParam), HIWORD(lParam)))
#define ON_WM_CHAR() AFX_MSG_ENTRY(WM_CHAR, pThis->OnChar(UINT(wParam), LOWORD(lParam), HIWORD(lParam)))
// The point is in screen coordinates, and is (-1, -1) when the menu was asked for from the
// keyboard.
#define ON_WM_CONTEXTMENU()                                                                                            \
    AFX_MSG_ENTRY(WM_CONTEXTMENU,                                                                                      \
                  pThis->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), AFX_MOUSE_POINT))
// With this row in its map a class gets the owner-draw messages of its controls itself; OnWndMsg
// reflects them only when the row is absent.
#define ON_WM_DRAWITEM()                                                                                               \
    AFX_MSG_ENTRY(WM_DRAWITEM, pThis->OnDrawItem(int(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)))

// WM_CTLCOLORMSGBOX ... WM_CTLCOLORSTATIC, with the CTLCOLOR_ code.
#define ON_WM_CTLCOLOR()                                                                                               \
    {WM_CTLCOLOR,                                                                                                      \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     AfxSig_ctlcolor,                                                                                                  \
     AFX_MSG_FN(*pResult = reinterpret_cast<LRESULT>(                                                                  \
                    pThis->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),                                  \
                                      CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), nMsg)))},

// The general row: the member function gets both raw parameters, and its return value becomes the
// message's result.
#define ON_MESSAGE(message, memberFxn) AFX_MSG_ENTRY(message, *pResult = pThis->memberFxn(wParam, lParam))

// memberFxn takes no arguments, and AFX_MSG_FN returns TRUE after it, so the row's function
// reports the command as handled.
#define ON_COMMAND(id, memberFxn)                                                                                      \
    {WM_COMMAND, CN_COMMAND, UINT(id), UINT(id), AfxSig_cmd, AFX_MSG_FN(pThis->memberFxn())},
// The range includes idLast. The member function receives nMsg, so one function can tell the ids
// apart.
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                                        \
    {WM_COMMAND, CN_COMMAND, UINT(id), UINT(idLast), AfxSig_cmd, AFX_MSG_FN(pThis->memberFxn(nMsg))},
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                                         \
    {WM_COMMAND, UINT(wNotifyCode), UINT(id), UINT(id), AfxSig_cmd, AFX_MSG_FN(pThis->memberFxn())},
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                                                           \
    {WM_COMMAND, UINT(wNotifyCode), UINT(id), UINT(idLast), AfxSig_cmd, AFX_MSG_FN(pThis->memberFxn(nMsg))},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
// A static control sends this only with the SS_NOTIFY style.
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)

// Notifications and colour requests that the parent hands back to the
// control that sent them.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                                                     \
    {WM_REFLECT_BASE + WM_COMMAND, UINT(wNotifyCode), 0, 0, AfxSig_reflect, AFX_MSG_FN(pThis->memberFxn())},
// memberFxn returns BOOL: TRUE keeps the notification in the control, FALSE lets OnCommand go on
// to the parent's own rows.
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn)                                                                  \
    {WM_REFLECT_BASE + WM_COMMAND,                                                                                     \
     UINT(wNotifyCode),                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     AfxSig_reflect_ex,                                                                                                \
     [](CCmdTarget* pTarget, UINT, WPARAM, LPARAM, LRESULT*) -> BOOL {                                                 \
         return static_cast<ThisClass*>(pTarget)->memberFxn();                                                         \
     }},
// CtlColor returns the brush; a null one makes ReflectChildNotify return FALSE, and the parent
// then decides the colours.
#define ON_WM_CTLCOLOR_REFLECT()                                                                                       \
    {WM_REFLECT_BASE + WM_CTLCOLOR,                                                                                    \
     0,                                                                                                                \
     0,                                                                                                                \
     0,                                                                                                                \
     AfxSig_reflect,                                                                                                   \
     AFX_MSG_FN(*pResult = reinterpret_cast<LRESULT>(                                                                  \
                    pThis->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), nMsg)))},
// No id is given, because the row sits in the map of the control itself.
#define ON_BN_CLICKED_REFLECT(memberFxn) ON_CONTROL_REFLECT(BN_CLICKED, memberFxn)
#define ON_STN_CLICKED_REFLECT(memberFxn) ON_CONTROL_REFLECT(STN_CLICKED, memberFxn)

// The root of message handling: a message map and command routing.
class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;

    // Routes a command or control notification (nCode) with id nID through
    // the message maps. TRUE when a handler took it.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

    // The first entry for a message in this object's maps (most derived
    // first), or NULL.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nCode = 0, UINT nID = 0) const;

protected:
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};
