// Default processing of messages: what a window does with a message that
// its procedure hands on (DefWindowProc).
#include "user_internal.h"
#include "wingdi.h"

#include <QIcon>

#include <algorithm>
#include <cstring>

using namespace platform::user;

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = lookup(hwnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_SETTEXT: {
        const char* text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        // A text set again to what the window shows changes nothing on
        // screen: no repaint, and assistive technologies hear nothing. A
        // field refreshed many times a second (a clock) then costs a
        // comparison until its text really changes.
        if (w->text == text)
            return TRUE;
        std::string old = std::move(w->text);
        w->text = text;
        textChanged(w);
        if (lookup(hwnd))
            platform::accessibleTextChanged(lookup(hwnd)->widget, old);
        return TRUE;
    }
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
            return 0;
        auto* buf = reinterpret_cast<char*>(lParam);
        size_t n = std::min(w->text.size(), size_t(wParam) - 1);
        std::memcpy(buf, w->text.data(), n);
        buf[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(w->text.size());
    case WM_SETFONT:
        w->font = reinterpret_cast<HFONT>(wParam);
        if (w->widget) {
            w->widget->setFont(platform::qfontOf(w->font));
            if (LOWORD(lParam))
                w->widget->update();
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(w->font);
    case WM_SETICON: {
        HICON old = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
        auto icon = reinterpret_cast<HICON>(lParam);
        if (wParam == ICON_BIG)
            w->iconBig = icon;
        else
            w->iconSmall = icon;
        if (w->widget && !w->parent) {
            QIcon qi;
            for (HICON h : {w->iconBig, w->iconSmall})
                if (h) {
                    qi.addPixmap(platform::pixmapOf(h, 16));
                    qi.addPixmap(platform::pixmapOf(h, 32));
                    qi.addPixmap(platform::pixmapOf(h, 48));
                }
            w->widget->setWindowIcon(qi);
        }
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_ERASEBKGND: {
        HBRUSH br = w->cls->wc.hbrBackground;
        if (!br || !wParam)
            return 0;
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, br);
        return 1;
    }
    case WM_SETCURSOR: {
        // A child asks its parent first; a parent that sets the cursor ends
        // the search.
        if ((w->style & WS_CHILD) && w->parent)
            if (SendMessageA(w->parent, WM_SETCURSOR, wParam, lParam))
                return TRUE;
        if (reinterpret_cast<HWND>(wParam) == hwnd && LOWORD(lParam) == HTCLIENT && w->cls->wc.hCursor) {
            SetCursor(w->cls->wc.hCursor);
            return TRUE;
        }
        return FALSE;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // The system's colours: window text on the face colour (the window
        // colour for edit fields and lists), and a brush of that colour to
        // fill the control's background.
        {
            const bool field = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
            const int back = field ? COLOR_WINDOW : COLOR_BTNFACE;
            if (wParam) {
                SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
                SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(back));
            }
            return reinterpret_cast<LRESULT>(GetSysColorBrush(back));
        }
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(rootOf(w)->hwnd, SW_MINIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(rootOf(w)->hwnd, SW_RESTORE);
            return 0;
        case SC_MAXIMIZE:
            ShowWindow(rootOf(w)->hwnd, SW_MAXIMIZE);
            return 0;
        case SC_MOVE:
            startMove(rootOf(w)->hwnd);
            return 0;
        case SC_KEYMENU:
        case SC_MOUSEMENU: {
            Window* root = rootOf(w);
            if (root->widget && (root->style & WS_SYSMENU))
                openSystemMenu(root->hwnd, root->widget->mapToGlobal(QPoint(0, 0)));
            return 0;
        }
        default:
            return 0;
        }
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCAPTION)
            startMove(rootOf(w)->hwnd);
        return 0;
    case WM_RBUTTONUP: {
        handBack(w, msg);
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &pt);
        SendMessageA(hwnd, WM_CONTEXTMENU, WPARAM(hwnd), MAKELPARAM(pt.x, pt.y));
        return 0;
    }
    case WM_CONTEXTMENU:
        if ((w->style & WS_CHILD) && w->parent)
            return SendMessageA(w->parent, WM_CONTEXTMENU, wParam, lParam);
        // A window without a caption opens its system menu where the caption
        // would be: anywhere on its own background. A request from the
        // keyboard (no position) opens it at the window's corner, whichever
        // of its controls has the focus.
        if (!(w->style & WS_CHILD) && (w->style & WS_SYSMENU) && w->widget && lParam == LPARAM(-1)) {
            openSystemMenu(hwnd, w->widget->mapToGlobal(QPoint(0, 0)));
            return 0;
        }
        if (!(w->style & WS_CHILD) && (w->style & WS_CAPTION) != WS_CAPTION && (w->style & WS_SYSMENU) &&
            reinterpret_cast<HWND>(wParam) == hwnd)
            openSystemMenu(hwnd, QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_MOUSEACTIVATE:
        return 1;
    case WM_QUERYDRAGICON:
    case WM_ICONERASEBKGND:
    case WM_GETDLGCODE:
    case WM_MOUSEHOVER:
    case WM_MOUSELEAVE:
        return 0;
    case WM_TIMER:
        if (lParam) {
            reinterpret_cast<TIMERPROC>(lParam)(hwnd, WM_TIMER, UINT_PTR(wParam), GetTickCount());
            return 0;
        }
        return 0;
    case WM_QUERYOPEN:
        return TRUE;
    default:
        handBack(w, msg);
        return 0;
    }
}
