// Relations between windows: dialog items and ids, parents and owners,
// siblings in z order, a control's group, and the window at a point.
#include "user_internal.h"

#include <QApplication>

#include <algorithm>

namespace platform::user {

// The run of siblings that forms the group of a control: from the nearest
// control at or before it that has WS_GROUP, up to the next one with it.
std::vector<Window*> groupOf(Window* w)
{
    std::vector<Window*> sib = childrenOf(w->parent);
    size_t i = 0;
    while (i < sib.size() && sib[i] != w)
        ++i;
    // A window missing from its parent's list forms a group of its own, so the result always
    // contains w.
    if (i == sib.size())
        return {w};
    // The walk back stops at index 0 when no earlier sibling has WS_GROUP. With five siblings and
    // WS_GROUP on 0 and 3, a control at 1 gets 0 to 2, and one at 4 gets 3 and 4.
    size_t start = i;
    while (start > 0 && !(sib[start]->style & WS_GROUP))
        --start;
    // The search starts after w, because a WS_GROUP on w itself opens its group and must not end
    // it.
    size_t end = i + 1;
    while (end < sib.size() && !(sib[end]->style & WS_GROUP))
        ++end;
    return std::vector<Window*>(sib.begin() + long(start), sib.begin() + long(end));
}

}  // namespace platform::user

using namespace platform::user;

// ---------------------------------------------------------------- relations

HWND GetDlgItem(HWND dlg, int id)
{
    if (!lookup(dlg))
        return nullptr;
    Window* c = childWithId(dlg, id);
    return c ? c->hwnd : nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    Window* w = lookup(hwnd);
    return w && w->parent ? w->id : 0;
}

HWND GetParent(HWND hwnd)
{
    Window* w = lookup(hwnd);
    if (!w)
        return nullptr;
    // WS_CHILD is tested first, so a window with both styles reports its parent. One with neither
    // style gets null even if it has an owner.
    if (w->style & WS_CHILD)
        return w->parent;
    return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND SetParent(HWND child, HWND newParent)
{
    Window* w = lookup(child);
    Window* p = lookup(newParent);
    // A null newParent is valid and leaves the window without a parent; a handle that is not null
    // but finds no window is refused before anything changes.
    if (!w || (newParent && !p))
        return nullptr;
    HWND old = w->parent;
    // The window leaves the index while w->parent still names the old parent, and enters it again
    // once the field holds the new one.
    unindexChild(w);
    w->parent = newParent;
    indexChild(w);
    if (w->widget) {
        // QWidget::setParent hides the widget, so its visibility is read beforehand and restored
        // afterwards.
        bool vis = w->widget->isVisible();
        w->widget->setParent(p ? p->widget.data() : nullptr);
        if (vis)
            w->widget->show();
    }
    return old;
}

namespace {
std::vector<Window*> siblingsOf(Window* w)
{
    if (w->parent)
        return childrenOf(w->parent);
    // Windows without a parent count as siblings of one another, in the order allWindows gives
    // them.
    std::vector<Window*> r;
    for (Window* o : allWindows())
        if (!o->parent)
            r.push_back(o);
    return r;
}
}  // namespace

HWND GetWindow(HWND hwnd, UINT cmd)
{
    Window* w = lookup(hwnd);
    if (!w)
        return nullptr;
    if (cmd == GW_CHILD) {
        auto c = childrenOf(hwnd);
        return c.empty() ? nullptr : c.front()->hwnd;
    }
    if (cmd == GW_OWNER)
        return w->owner;
    auto sib = siblingsOf(w);
    auto it = std::find(sib.begin(), sib.end(), w);
    switch (cmd) {
    case GW_HWNDFIRST:
        return sib.front()->hwnd;
    case GW_HWNDLAST:
        return sib.back()->hwnd;
    case GW_HWNDNEXT:
        return (it + 1) != sib.end() ? (*(it + 1))->hwnd : nullptr;
    case GW_HWNDPREV:
        return it != sib.begin() ? (*(it - 1))->hwnd : nullptr;
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    return hwnd ? GetWindow(hwnd, GW_CHILD) : nullptr;
}
HWND GetDesktopWindow()
{
    return nullptr;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt)
{
    Window* w = lookup(parent);
    if (!w || !w->widget)
        return nullptr;
    if (!w->widget->rect().contains(pt.x, pt.y))
        return nullptr;
    auto kids = childrenOf(parent);
    // The point and each child's geometry are both in the parent's coordinates, so nothing is
    // mapped. The walk runs from the back, so the later of two overlapping children wins. Only
    // direct children are tried, and a point that hits none of them yields the parent itself.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if ((*it)->widget && (*it)->widget->isVisible() && (*it)->widget->geometry().contains(pt.x, pt.y))
            return (*it)->hwnd;
    return parent;
}

HWND WindowFromPoint(POINT pt)
{
    // Qt may find an inner widget that has no handle of its own; the climb then ends at the
    // nearest ancestor that has one.
    QWidget* at = QApplication::widgetAt(pt.x, pt.y);
    while (at) {
        if (HWND h = platform::handleOf(at))
            return h;
        at = at->parentWidget();
    }
    return nullptr;
}
