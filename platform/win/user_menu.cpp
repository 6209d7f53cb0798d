// Menus (the system menu of a window and popup menus) and moving a
// top-level window with the mouse.
#include "user_internal.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>

#include <cstring>

namespace platform::user {

namespace {

// Keeps menus as plain item lists behind handles and builds a QMenu from such a list only while it
// is on screen. A system menu is made on the first GetSystemMenu call and linked both ways, the
// window holding the menu's handle and the menu the window's, so destroying it must clear the
// window's side. A chosen command goes back to the window as WM_SYSCOMMAND. Moving a window is
// left to the window system where it can do it, and otherwise to an event filter that follows the
// mouse.
struct MenuItem {
    UINT flags = 0;
    UINT_PTR id = 0;
    std::string text;
};

struct Menu {
    std::vector<MenuItem> items;
    HWND systemOf = nullptr;
};

std::map<HMENU, Menu*> g_menus;
uintptr_t g_nextMenu = 1;

Menu* menuOf(HMENU h)
{
    auto it = g_menus.find(h);
    return it == g_menus.end() ? nullptr : it->second;
}

HMENU newMenu()
{
    // The first handles are 0x18 and 0x28: the counter starts at 1 and only grows, so a handle is
    // not null and a destroyed menu's handle is not handed to the next menu.
    HMENU h = reinterpret_cast<HMENU>((g_nextMenu++ << 4) | 0x8);
    g_menus[h] = new Menu;
    return h;
}

int indexOf(Menu* m, UINT item, UINT flags)
{
    if (flags & MF_BYPOSITION)
        return int(item) < int(m->items.size()) ? int(item) : -1;
    // By command, separators are skipped: they carry id 0 and would otherwise answer a search for
    // 0. By position they count like other items.
    for (size_t i = 0; i < m->items.size(); ++i)
        if (!(m->items[i].flags & MF_SEPARATOR) && m->items[i].id == item)
            return int(i);
    return -1;
}

// Runs a menu at a screen position; returns the chosen command, or 0.
UINT_PTR runMenu(HMENU h, QPoint at, HWND hwnd)
{
    Menu* m = menuOf(h);
    if (!m)
        return 0;
    // Set only for a system menu whose window still exists; its commands are then also greyed by
    // the window's present state. That state is worked out anew at each run and not written back
    // to the items.
    Window* w = peek(m->systemOf);
    QMenu menu;
    for (const MenuItem& it : m->items) {
        if (it.flags & MF_SEPARATOR) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(QString::fromUtf8(it.text.c_str()));
        a->setData(QVariant::fromValue<qulonglong>(it.id));
        bool enabled = !(it.flags & (MF_GRAYED | MF_DISABLED));
        if (w) {
            bool iconic = IsIconic(w->hwnd);
            switch (it.id) {
            case SC_RESTORE:
                enabled = enabled && (iconic || IsZoomed(w->hwnd));
                break;
            case SC_MOVE:
                enabled = enabled && !iconic;
                break;
            case SC_MINIMIZE:
                enabled = enabled && (w->style & WS_MINIMIZEBOX) && !iconic;
                break;
            default:
                break;
            }
        }
        a->setEnabled(enabled);
        a->setCheckable(it.flags & MF_CHECKED);
        a->setChecked(it.flags & MF_CHECKED);
    }
    Window* owner = lookup(hwnd);
    QAction* chosen = menu.exec(at);
    (void)owner;
    // The command is read from the chosen action, not from the item list: exec runs a nested event
    // loop, in which the menu itself may be destroyed.
    return chosen ? UINT_PTR(chosen->data().toULongLong()) : 0;
}

// Follows the mouse until the left button is released, for a window
// manager that cannot move the window itself.
class MoveTracker : public QObject {
public:
    MoveTracker(HWND hwnd, QWidget* widget)
        : m_hwnd(hwnd), m_widget(widget), m_start(QCursor::pos()), m_origin(widget->pos())
    {
        // Installed on the application, the filter sees the mouse events whichever widget they are
        // sent to.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Checked on each event, since the window may be destroyed in the middle of a move; the
        // event then goes on to its receiver.
        if (!m_widget || !peek(m_hwnd)) {
            finish();
            return false;
        }
        if (e->type() == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(e);
            QPoint g = me->globalPosition().toPoint();
            // The offset is taken from the start of the move, so errors do not add up: a window at
            // (100,100) grabbed at (500,300) goes to (120,110) when the mouse is at (520,310).
            m_widget->move(m_origin + (g - m_start));
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            finish();
            return true;
        }
        return false;
    }

private:
    void finish()
    {
        // Unhooked at once, because more events may arrive before the deferred deletion happens.
        qApp->removeEventFilter(this);
        // Called from its own event filter: it goes through Qt
        // (releaseWhenIdle's exception, user_hooks.h).
        deleteLater();
    }
    HWND m_hwnd;
    QPointer<QWidget> m_widget;
    QPoint m_start;
    QPoint m_origin;
};

}  // namespace

void openSystemMenu(HWND hwnd, QPoint globalPos)
{
    HMENU h = GetSystemMenu(hwnd, FALSE);
    if (!h)
        return;
    UINT_PTR cmd = runMenu(h, globalPos, hwnd);
    // The window is looked up again because it may have been destroyed while the menu was open.
    if (cmd && lookup(hwnd))
        SendMessageA(hwnd, WM_SYSCOMMAND, WPARAM(cmd), MAKELPARAM(globalPos.x(), globalPos.y()));
}

void startMove(HWND hwnd)
{
    Window* w = lookup(hwnd);
    if (!w || !w->widget || w->parent || IsIconic(hwnd))
        return;
    QWidget* widget = w->widget;
    // A widget has no QWindow until its native window is made, and startSystemMove returns false
    // where the platform cannot do the move. Either way the tracker takes over; it has no owner
    // and deletes itself when the move ends.
    if (QWindow* wh = widget->windowHandle())
        if (wh->startSystemMove())
            return;
    new MoveTracker(hwnd, widget);
}

void destroyMenuOf(Window* w)
{
    if (w->sysMenu) {
        DestroyMenu(w->sysMenu);
        w->sysMenu = nullptr;
    }
}

}  // namespace platform::user

using namespace platform::user;

HMENU GetSystemMenu(HWND hwnd, BOOL revert)
{
    Window* w = lookup(hwnd);
    if (!w || (w->style & WS_CHILD))
        return nullptr;
    // Reverting only drops the present menu, with any changes made to it, and returns null; the
    // next call without revert builds the standard one.
    if (revert) {
        destroyMenuOf(w);
        return nullptr;
    }
    if (!w->sysMenu) {
        HMENU h = newMenu();
        Menu* m = menuOf(h);
        m->systemOf = hwnd;
        m->items = {{MF_STRING, SC_RESTORE, "&Restore"},
                    {MF_STRING, SC_MOVE, "&Move"},
                    {MF_STRING, SC_MINIMIZE, "Mi&nimize"},
                    {MF_SEPARATOR, 0, ""},
                    {MF_STRING, SC_CLOSE, "&Close\tAlt+F4"}};
        w->sysMenu = h;
    }
    return w->sysMenu;
}

BOOL DestroyMenu(HMENU menu)
{
    auto it = g_menus.find(menu);
    if (it == g_menus.end())
        return FALSE;
    // Clears the window's link before the menu is freed, so that the next GetSystemMenu builds a
    // new menu instead of returning a dead handle.
    if (Window* w = peek(it->second->systemOf); w && w->sysMenu == menu)
        w->sysMenu = nullptr;
    delete it->second;
    g_menus.erase(it);
    return TRUE;
}

BOOL IsMenu(HMENU menu)
{
    return menuOf(menu) != nullptr;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text)
{
    Menu* m = menuOf(menu);
    if (!m)
        return FALSE;
    // MF_BYPOSITION tells how to read the position argument and is no property of the item, so it
    // is not stored. Text that is really an integer resource id must not be read as a string
    // pointer.
    MenuItem item{flags & ~UINT(MF_BYPOSITION), id,
                  (flags & MF_SEPARATOR) || !text || IS_INTRESOURCE(text) ? "" : text};
    int at = position == UINT(-1) ? -1 : indexOf(m, position, flags);
    // A position or command that is not found appends the item: in a menu of five items, position
    // 3 inserts before the fourth, while position 5 adds at the end.
    if (at < 0)
        m->items.push_back(item);
    else
        m->items.insert(m->items.begin() + at, item);
    return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text)
{
    return InsertMenuA(menu, UINT(-1), flags | MF_BYPOSITION, id, text);
}

int GetMenuItemCount(HMENU menu)
{
    Menu* m = menuOf(menu);
    return m ? int(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int pos)
{
    Menu* m = menuOf(menu);
    if (!m || pos < 0 || pos >= int(m->items.size()))
        return UINT(-1);
    const MenuItem& it = m->items[size_t(pos)];
    // A separator gives 0, unlike a bad menu or position, which gives UINT(-1).
    return (it.flags & MF_SEPARATOR) ? 0 : UINT(it.id);
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags)
{
    Menu* m = menuOf(menu);
    int i = m ? indexOf(m, id, flags) : -1;
    return i < 0 ? UINT(-1) : m->items[size_t(i)].flags;
}

int GetMenuStringA(HMENU menu, UINT id, LPSTR text, int maxCount, UINT flags)
{
    Menu* m = menuOf(menu);
    int i = m ? indexOf(m, id, flags) : -1;
    if (i < 0)
        return 0;
    const std::string& s = m->items[size_t(i)].text;
    if (!text || maxCount <= 0)
        return int(s.size());
    // One byte is kept for the terminator: "&Move" with maxCount 4 is copied as "&Mo" and 3 is
    // returned. Without a buffer the full length, 5, is returned instead.
    int n = std::min(int(s.size()), maxCount - 1);
    std::memcpy(text, s.data(), size_t(n));
    text[n] = 0;
    return n;
}
