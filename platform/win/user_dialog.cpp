// Dialogs: the template registry, creation from a template (dialog units,
// the template font, the items), the dialog class procedure, modal loops,
// the dialog keyboard interface, and message boxes.
#include "diagnostics.h"
#include "user_internal.h"
#include "wingdi.h"
#include "winres.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace platform::user {

namespace {

// The map is built on the first call, so a registration that runs while other globals are still
// being constructed finds it ready.
std::map<UINT, const DLGTEMPLATE_DATA*>& templates()
{
    static std::map<UINT, const DLGTEMPLATE_DATA*> t;
    return t;
}

MessageBoxHook g_messageBoxHook;

// CreateDialogIndirectParamA fills this slot once the window exists. Messages sent during creation
// therefore come too early for the program's procedure, and dialogProc gives them the default
// handling.
DLGPROC dlgProcOf(HWND hwnd)
{
    return reinterpret_cast<DLGPROC>(GetWindowLongPtrA(hwnd, DWLP_DLGPROC));
}

// Looks at the control's own style bits, not at whether it can be seen on screen. The tab stops of
// a dialog that is still hidden are thus found before it is first shown.
bool eligible(Window* c)
{
    return (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED);
}

LRESULT dlgCode(HWND hwnd)
{
    return SendMessageA(hwnd, WM_GETDLGCODE, 0, 0);
}

// Null means the template names no font; the caller then measures with the default GUI font and
// sends no WM_SETFONT. A font returned here belongs to the caller.
HFONT templateFont(const DLGTEMPLATE_DATA* tpl)
{
    if (!(tpl->style & DS_SETFONT) || !tpl->faceName)
        return nullptr;
    LOGFONTA lf{};
    // Points become pixels at 96 per inch, rounded: 9 points give 12 pixels, 8 points give 11. The
    // minus sign asks for that character height, not the height of the whole line cell.
    lf.lfHeight = -MulDiv(tpl->pointSize, 96, 72);
    lf.lfWeight = tpl->weight;
    lf.lfItalic = tpl->italic;
    lf.lfCharSet = tpl->charset;
    // One byte less than the array is copied, so a long name is cut and the zero from the
    // initializer still ends it.
    std::strncpy(lf.lfFaceName, tpl->faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

bool inGroupOf(HWND a, HWND b)
{
    Window* wa = lookup(a);
    Window* wb = lookup(b);
    if (!wa || !wb)
        return false;
    std::vector<Window*> group = groupOf(wa);
    return std::find(group.begin(), group.end(), wb) != group.end();
}

// Where Tab (or Shift+Tab) goes from the focus: the next tab stop, where a
// group of radio buttons is entered on its checked button (a group with none
// checked on its tab stop), so that the focus shows the choice made. Leaving
// a group backwards from a checked button that is not the group's tab stop
// passes over that tab stop.
HWND nextTabStop(HWND dlg, HWND focus, bool back)
{
    // With the focus on the dialog itself there is no control to start from. Null makes the search
    // begin at the first control, or at the last when going back.
    HWND from = focus == dlg ? nullptr : focus;
    HWND next = GetNextDlgTabItem(dlg, from, back);
    // With radio buttons A (tab stop) and B (checked, focused), Shift+Tab first finds A, in the
    // same group. The second step starts from A and leaves the group.
    if (next && from && next != from && (dlgCode(from) & DLGC_RADIOBUTTON) && inGroupOf(next, from))
        next = GetNextDlgTabItem(dlg, next, back);
    Window* c = lookup(next);
    if (!c || !(dlgCode(next) & DLGC_RADIOBUTTON))
        return next;
    // The button returned need not have WS_TABSTOP itself: the tab stop only leads to the group,
    // and the check mark decides where the focus lands.
    for (Window* o : groupOf(c))
        if (eligible(o) && (dlgCode(o->hwnd) & DLGC_RADIOBUTTON) &&
            SendMessageA(o->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED)
            return o->hwnd;
    return next;
}

void centreOver(HWND dlg, HWND owner)
{
    RECT r, o;
    if (!GetWindowRect(dlg, &r))
        return;
    // Without an owner, or with a minimized one, the dialog is centred on the screen instead.
    if (!owner || !GetWindowRect(owner, &o) || IsIconic(owner))
        o = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    int w = r.right - r.left, h = r.bottom - r.top;
    // An owner from 100 to 500 and a dialog 200 wide give 100 + (400 - 200) / 2 = 200. A dialog
    // wider than its owner sticks out equally on both sides.
    int x = o.left + (o.right - o.left - w) / 2;
    int y = o.top + (o.bottom - o.top - h) / 2;
    SetWindowPos(dlg, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// Handles what the program's dialog procedure declined, and all messages of a dialog that has
// none. Whatever is not particular to dialogs goes on to DefWindowProcA.
LRESULT dialogDefault(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = lookup(hwnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_CLOSE: {
        // Closing is turned into the Cancel command, and the program decides what to do with it. A
        // disabled Cancel button blocks closing; if there is no such button, the command is still
        // sent, with a null handle.
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel))
            return 0;
        SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case DM_GETDEFID:
        // An id set through DM_SETDEFID wins over the button styles. An id of 0 counts as not set,
        // and the search below then takes the first child styled as the default button.
        if (DialogState* d = stateOf<DialogState>(w); d && d->defId)
            return MAKELONG(d->defId, DC_HASDEFID);
        for (Window* c : childrenOf(hwnd))
            if (isBuiltinClass(c->cls, buttonProc) && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                return MAKELONG(c->id, DC_HASDEFID);
        return 0;
    case DM_SETDEFID:
        if (DialogState* d = stateOf<DialogState>(w))
            d->defId = int(wParam);
        // The default look moves with the id, so that one button at most keeps the heavy frame.
        // Only plain and default push buttons are restyled; check boxes, radio buttons and other
        // types keep theirs.
        for (Window* c : childrenOf(hwnd)) {
            if (!isBuiltinClass(c->cls, buttonProc))
                continue;
            UINT type = c->style & BS_TYPEMASK;
            // The mask clears the type in the lowest four bits and keeps the other bits of the low
            // word, such as text alignment: 0x0301 becomes 0x0300 for a plain button.
            if (type == BS_DEFPUSHBUTTON && c->id != int(wParam))
                SendMessageA(c->hwnd, BM_SETSTYLE, (c->style & 0xFFF0) | BS_PUSHBUTTON, TRUE);
            else if (type == BS_PUSHBUTTON && c->id == int(wParam))
                SendMessageA(c->hwnd, BM_SETSTYLE, (c->style & 0xFFF0) | BS_DEFPUSHBUTTON, TRUE);
        }
        return TRUE;
    case WM_NEXTDLGCTL: {
        // The low word of lParam tells how to read wParam: nonzero makes it the handle of the
        // control to focus, zero makes it a direction, where nonzero means back.
        HWND next = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam) : nextTabStop(hwnd, GetFocus(), wParam != 0);
        if (next)
            SetFocus(next);
        return 0;
    }
    // Reports the background as done without painting. The widget of a top-level dialog fills its
    // own, and a child dialog lets its parent's show through.
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// The program's procedure sees each message first. A zero result means it did not handle the
// message, which then goes to dialogDefault.
LRESULT CALLBACK dialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!lookup(hwnd))
        return 0;
    if (DLGPROC proc = dlgProcOf(hwnd)) {
        INT_PTR r = proc(hwnd, msg, wParam, lParam);
        // The procedure may have destroyed the dialog, so the window is looked up again before its
        // data is read.
        if (!lookup(hwnd))
            return r;
        if (r) {
            // For these messages the returned value is itself the answer, such as the brush of a
            // WM_CTLCOLOR message. For the others a nonzero result only says "handled", and the
            // answer is read from DWLP_MSGRESULT.
            switch (msg) {
            case WM_INITDIALOG:
            case WM_CTLCOLORMSGBOX:
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORLISTBOX:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORDLG:
            case WM_CTLCOLORSCROLLBAR:
            case WM_CTLCOLORSTATIC:
            case WM_QUERYDRAGICON:
                return r;
            default:
                return GetWindowLongPtrA(hwnd, DWLP_MSGRESULT);
            }
        }
    }
    return dialogDefault(hwnd, msg, wParam, lParam);
}

// Blocks until the loop is quit, normally by EndDialog, and returns the result given there. It
// returns -1 if the dialog is gone before the loop starts.
INT_PTR runModalLoop(HWND dlg)
{
    DialogState* d = stateOf<DialogState>(lookup(dlg));
    if (!d)
        return -1;
    // EndDialog may already have been called, for example during WM_INITDIALOG. No loop was there
    // to quit then, so entering one now would wait for an end that has passed.
    if (d->ended)
        return d->result;
    // The window manager learns that the dialog is modal (for its owner, or
    // for the whole application when it has none) as it is shown.
    if (Window* w = lookup(dlg); w && w->widget && !w->parent && !w->widget->isVisible())
        w->widget->setWindowModality(w->owner ? Qt::WindowModal : Qt::ApplicationModal);
    if (!IsWindowVisible(dlg))
        ShowWindow(dlg, SW_SHOWNORMAL);
    // Showing the window can run program code that ends or destroys the dialog, so the state is
    // fetched and tested again.
    if ((d = stateOf<DialogState>(lookup(dlg))) == nullptr)
        return -1;
    if (d->ended)
        return d->result;
    // EndDialog writes the result into the loop as well: the dialog's window
    // may be gone by the time the loop returns.
    QEventLoop loop;
    ModalLoop modal{&loop};
    // The record lives on this stack frame. The pointer to it must be cleared before returning if
    // the dialog survives, or a later EndDialog would write into a dead frame.
    d->modal = &modal;
    loop.exec(QEventLoop::DialogExec);
    if ((d = stateOf<DialogState>(lookup(dlg))) != nullptr)
        d->modal = nullptr;
    return modal.result;
}

// While a hook is set, MessageBoxA hands it every call and shows nothing itself. An empty hook
// brings the Qt boxes back.
void setMessageBoxHook(MessageBoxHook hook)
{
    g_messageBoxHook = std::move(hook);
}

// ---------------------------------------------------------------- class

QWidget* createDialogWidget(QWidget* parent, Window* w)
{
    auto* widget = new Hosted<QWidget>(parent);
    // A top-level dialog fills its background; a dialog inside another window
    // shows its parent's.
    if (!(w->style & WS_CHILD))
        widget->setAutoFillBackground(true);
    return widget;
}

QAccessible::Role dialogRole(HWND hwnd, DWORD style)
{
    if (style & WS_CHILD)
        return QAccessible::Pane;
    return GetWindow(hwnd, GW_OWNER) ? QAccessible::Dialog : QAccessible::Window;
}

}  // namespace platform::user

using namespace platform::user;

// Keeps the pointer, not a copy, so the template must live as long as it can be looked up.
// Registering an id again replaces the earlier template.
void RegisterDialogTemplate(UINT id, const DLGTEMPLATE_DATA* tpl, WORD)
{
    templates()[id] = tpl;
}

const DLGTEMPLATE_DATA* FindDialogTemplate(UINT id)
{
    auto it = templates().find(id);
    return it == templates().end() ? nullptr : it->second;
}

// The order matters: the font gives the scale for all sizes, the controls exist before
// WM_INITDIALOG so that the procedure can fill them, and the dialog is shown last. Null is
// returned if any part fails or the dialog is destroyed on the way.
HWND CreateDialogIndirectParamA(HINSTANCE instance, const DLGTEMPLATE_DATA* tpl, HWND owner, DLGPROC proc, LPARAM param)
{
    if (!tpl)
        return nullptr;
    HFONT font = templateFont(tpl);
    SIZE bu = platform::baseUnitsOf(font ? font : platform::defaultGuiFont());
    // Dialog units are quarters of the font's base width and eighths of its height. With base
    // units of 6 by 13, a control of 50 by 14 units becomes 75 by 23 pixels, rounded.
    auto px = [&](int v) { return MulDiv(v, bu.cx, 4); };
    auto py = [&](int v) { return MulDiv(v, bu.cy, 8); };
    DWORD style = tpl->style;
    int x = px(tpl->x), y = py(tpl->y);
    // The position of a top-level dialog counts from the owner's client area, so it is moved to
    // screen coordinates. DS_ABSALIGN means it is in screen coordinates already, and a child's
    // position is relative to its parent.
    if (!(style & WS_CHILD) && owner && !(style & DS_ABSALIGN)) {
        POINT o{0, 0};
        ClientToScreen(owner, &o);
        x += o.x;
        y += o.y;
    }
    HWND dlg = CreateWindowExA(tpl->exStyle | ((style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0), WC_DIALOG,
                               tpl->caption ? tpl->caption : "", style & ~DWORD(WS_VISIBLE), x, y, px(tpl->cx),
                               py(tpl->cy), owner, nullptr, instance, reinterpret_cast<LPVOID>(param));
    if (!dlg) {
        // No dialog exists to take the font over, so it is deleted here. Once it is stored in
        // ownedFont below, the later failure paths leave it alone.
        if (font)
            DeleteObject(font);
        return nullptr;
    }
    DialogState* d = stateOf<DialogState>(lookup(dlg));
    d->ownedFont = font;
    d->baseUnits = bu;
    SetWindowLongPtrA(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    if (font)
        SendMessageA(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    HINSTANCE module = instance ? instance : GetModuleHandleA(nullptr);
    for (int i = 0; i < tpl->itemCount; ++i) {
        const DLGITEM_DATA& it = tpl->items[i];
        DWORD istyle = it.style | WS_CHILD;
        int ix = px(it.x), iy = py(it.y), icx = px(it.cx), icy = py(it.cy);
        HWND c = nullptr;
        if (platform::isControlClassName(it.className)) {
            c = platform::createControlWindow(it.className, istyle, it.exStyle, ix, iy, icx, icy, dlg, it.id);
        } else {
            // Text can also be a resource number in place of a pointer. Such a value must not be
            // read as a string, so the control starts with empty text.
            const char* text = it.text && !IS_INTRESOURCE(it.text) ? it.text : "";
            c = CreateWindowExA(it.exStyle | WS_EX_NOPARENTNOTIFY, it.className, text, istyle, ix, iy, icx, icy, dlg,
                                reinterpret_cast<HMENU>(intptr_t(it.id)), module, nullptr);
            if (!c)
                platform::diag::print(platform::diag::Category::Dialog, "cannot create control %d of class \"%s\"",
                                      it.id, it.className ? it.className : "(none)");
        }
        // One missing control gives up the whole dialog. The second test catches a dialog
        // destroyed by code that ran while the control was being created.
        if (!c || !IsWindow(dlg)) {
            DestroyWindow(dlg);
            return nullptr;
        }
        if (font)
            SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // The class name must be tested too, because each class gives the low style bits its own
        // meaning: 3 is SS_ICON for a static control but BS_AUTOCHECKBOX for a button.
        if (it.text && IS_INTRESOURCE(it.text) && (istyle & SS_TYPEMASK) == SS_ICON && it.className &&
            strcasecmp(it.className, "STATIC") == 0) {
            HICON icon = LoadIconA(module, it.text);
            SendMessageA(c, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        }
    }

    HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
    LRESULT r = SendMessageA(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (!IsWindow(dlg))
        return nullptr;
    if (r) {
        if (HWND f = GetNextDlgTabItem(dlg, nullptr, FALSE))
            SetFocus(f);
    }
    // Done after WM_INITDIALOG, so a size changed there is taken into account. It replaces the
    // position worked out from the template.
    if (style & DS_CENTER)
        centreOver(dlg, owner);
    if (style & WS_VISIBLE)
        ShowWindow(dlg, SW_SHOWNORMAL);
    return dlg;
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const DLGTEMPLATE_DATA* tpl, HWND owner, DLGPROC proc, LPARAM param)
{
    Window* o = lookup(owner);
    HWND ownerTop = o ? rootOf(o)->hwnd : nullptr;
    // The owner is enabled again only if it was enabled before. In nested dialogs the inner one
    // thus leaves alone a window that the outer one disabled.
    bool reenable = ownerTop && IsWindowEnabled(ownerTop);
    if (reenable)
        EnableWindow(ownerTop, FALSE);
    HWND dlg = CreateDialogIndirectParamA(instance, tpl, owner, proc, param);
    INT_PTR r = dlg ? runModalLoop(dlg) : -1;
    // The owner is enabled before the dialog is hidden. A disabled window cannot be activated, and
    // the activation could otherwise pass to another application.
    if (reenable)
        EnableWindow(ownerTop, TRUE);
    if (dlg && IsWindow(dlg)) {
        ShowWindow(dlg, SW_HIDE);
        DestroyWindow(dlg);
    }
    if (reenable && IsWindow(ownerTop))
        SetActiveWindow(ownerTop);
    return r;
}

// Only records the result and stops the loop; the window stays until DialogBoxIndirectParamA
// destroys it. The result is kept in both places, since either the dialog's state or the loop may
// be what is read later.
BOOL EndDialog(HWND dlg, INT_PTR result)
{
    DialogState* d = stateOf<DialogState>(lookup(dlg));
    if (!d)
        return FALSE;
    d->ended = true;
    d->result = result;
    if (d->modal) {
        d->modal->result = result;
        d->modal->loop->quit();
    }
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous)
{
    if (!lookup(dlg))
        return nullptr;
    std::vector<Window*> kids = childrenOf(dlg);
    int n = int(kids.size());
    if (n == 0)
        return nullptr;
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (kids[size_t(i)]->hwnd == ctl)
            start = i;
    int step = previous ? -1 : 1;
    // Without a known starting control, the start is set so that the first step lands on an end:
    // going forward from n - 1 reaches 0, going back from 0 reaches n - 1.
    if (start < 0)
        start = previous ? 0 : n - 1;
    for (int k = 1; k <= n; ++k) {
        // In C++ the remainder of a negative number is negative, hence the added n: with 5
        // controls, two steps back from 0 give -2, then 3. The last step returns to the start, so
        // a lone tab stop finds itself.
        Window* c = kids[size_t(((start + step * k) % n + n) % n)];
        if (eligible(c) && (c->style & WS_TABSTOP))
            return c->hwnd;
    }
    return nullptr;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous)
{
    Window* c = lookup(ctl);
    if (!lookup(dlg) || !c || c->parent != dlg)
        return nullptr;
    std::vector<Window*> group = groupOf(c);
    int n = int(group.size());
    int pos = int(std::find(group.begin(), group.end(), c) - group.begin());
    int step = previous ? -1 : 1;
    // Stops one short of a full round, so the control itself is not tried. It is returned below
    // when no other member of the group can take the focus.
    for (int k = 1; k < n; ++k) {
        Window* o = group[size_t(((pos + step * k) % n + n) % n)];
        if (eligible(o))
            return o->hwnd;
    }
    return ctl;
}

// TRUE means the key was used up here and the caller must not dispatch the message. Only key
// presses for the dialog or its descendants are considered, and the focused control is asked first
// which keys it wants for itself.
BOOL IsDialogMessageA(HWND dlg, LPMSG msg)
{
    if (!lookup(dlg) || !msg || !lookup(msg->hwnd))
        return FALSE;
    if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd))
        return FALSE;
    if (msg->message != WM_KEYDOWN)
        return FALSE;
    HWND focus = msg->hwnd;
    LRESULT code = SendMessageA(focus, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    if (code & DLGC_WANTALLKEYS)
        return FALSE;
    switch (msg->wParam) {
    case VK_TAB: {
        if (code & DLGC_WANTTAB)
            return FALSE;
        bool back = GetKeyState(VK_SHIFT) < 0;
        HWND next = nextTabStop(dlg, focus, back);
        if (next)
            SetFocus(next);
        return TRUE;
    }
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        if (code & DLGC_WANTARROWS)
            return FALSE;
        if (focus == dlg)
            return TRUE;
        bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
        HWND next = focus;
        // Frames and labels inside a group take no focus.
        do {
            // Going round the group ends at the starting control at the latest, which then counts
            // as having nowhere to go.
            next = GetNextDlgGroupItem(dlg, next, back);
        } while (next && next != focus && (dlgCode(next) & DLGC_STATIC));
        if (!next || next == focus)
            return TRUE;
        SetFocus(next);
        // The choice follows the focus for automatic radio buttons, by a click so that the program
        // is notified. A button already checked is not clicked again, and other kinds only receive
        // the focus.
        if ((dlgCode(next) & DLGC_RADIOBUTTON) &&
            (GetWindowLongA(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
            SendMessageA(next, BM_GETCHECK, 0, 0) != BST_CHECKED)
            SendMessageA(next, BM_CLICK, 0, 0);
        return TRUE;
    }
    case VK_ESCAPE:
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDCANCEL)));
        return TRUE;
    case VK_RETURN: {
        // Enter on a focused push button presses that button, not the dialog's default one. If it
        // is disabled, the key is swallowed.
        if ((code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && focus != dlg) {
            if (IsWindowEnabled(focus))
                SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED),
                             reinterpret_cast<LPARAM>(focus));
            return TRUE;
        }
        LRESULT def = SendMessageA(dlg, DM_GETDEFID, 0, 0);
        // A dialog without a default button gets IDOK. The command is sent even when no control
        // has that id, but a disabled button stops it.
        int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
        HWND button = GetDlgItem(dlg, id);
        if (button && !IsWindowEnabled(button))
            return TRUE;
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return TRUE;
    }
    default:
        return FALSE;
    }
}

UINT IsDlgButtonChecked(HWND dlg, int id)
{
    return UINT(SendMessageA(GetDlgItem(dlg, id), BM_GETCHECK, 0, 0));
}

// Both ends of the id range are included. A check id outside the range clears every button in it.
BOOL CheckRadioButton(HWND dlg, int first, int last, int check)
{
    if (!lookup(dlg))
        return FALSE;
    for (Window* c : childrenOf(dlg))
        if (c->id >= first && c->id <= last)
            SendMessageA(c->hwnd, BM_SETCHECK, c->id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

BOOL MapDialogRect(HWND dlg, LPRECT rect)
{
    Window* w = lookup(dlg);
    if (!w || !rect)
        return FALSE;
    DialogState* d = stateOf<DialogState>(w);
    // A width of 0 means that no template font was measured for this window; the default GUI font
    // then gives the scale.
    SIZE bu = d && d->baseUnits.cx ? d->baseUnits : platform::baseUnitsOf(platform::defaultGuiFont());
    rect->left = MulDiv(rect->left, bu.cx, 4);
    rect->right = MulDiv(rect->right, bu.cx, 4);
    rect->top = MulDiv(rect->top, bu.cy, 8);
    rect->bottom = MulDiv(rect->bottom, bu.cy, 8);
    return TRUE;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    if (g_messageBoxHook)
        return g_messageBoxHook(owner, text, caption, type);
    platform::installSystemLook();
    Window* o = lookup(owner);
    HWND ownerTop = o ? rootOf(o)->hwnd : nullptr;
    QMessageBox box;
    // The text is set in the family of the owner's dialog font, or of the
    // default dialog font (a face the package installs): the desktop's own
    // default may resolve to whatever is installed, a monospace face on a
    // system with few fonts.
    HFONT ownerFont = o ? rootOf(o)->font : nullptr;
    QFont face = box.font();
    // Only the family is replaced; size and weight stay those of the box.
    face.setFamily(platform::qfontOf(ownerFont ? ownerFont : platform::defaultGuiFont()).family());
    box.setFont(face);
    box.setText(QString::fromUtf8(text ? text : ""));
    box.setWindowTitle(QString::fromUtf8(caption ? caption : "Error"));
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONASTERISK:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int id;
    };
    // The order counts: the default button is chosen by its position in this list.
    std::vector<Choice> choices;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_ABORTRETRYIGNORE:
        choices = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    case MB_RETRYCANCEL:
        choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    default:
        choices = {{QMessageBox::Ok, IDOK}};
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& c : choices)
        buttons |= c.button;
    box.setStandardButtons(buttons);
    // The default button is numbered in the second hex digit group: MB_DEFBUTTON2 is 0x100, which
    // gives 1, the second choice. A number past the end, such as 2 with OK and Cancel, sets no
    // default here.
    size_t def = (type & MB_DEFMASK) >> 8;
    if (def < choices.size())
        box.setDefaultButton(choices[def].button);
    bool reenable = ownerTop && IsWindowEnabled(ownerTop);
    if (reenable)
        EnableWindow(ownerTop, FALSE);
    box.exec();
    if (reenable)
        EnableWindow(ownerTop, TRUE);
    QAbstractButton* clicked = box.clickedButton();
    for (const Choice& c : choices)
        if (clicked && box.button(c.button) == clicked)
            return c.id;
    // Closed without a button: the box's cancel answer, or its only one.
    for (const Choice& c : choices)
        if (c.id == IDCANCEL)
            return IDCANCEL;
    // A box with only OK answers IDOK. Yes/No and Abort/Retry/Ignore have no cancel button, yet
    // report IDCANCEL, so callers can get an id that was not among the buttons.
    return choices.size() == 1 ? choices.front().id : IDCANCEL;
}
