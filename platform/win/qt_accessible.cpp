// What assistive technologies read from the platform's windows. Every widget
// that backs a window gets an accessible interface that derives its role,
// name, value, states and actions from the window's class, style, text and
// check state through the window manager's own calls, as the system's
// accessibility layer does for the standard controls (each built-in class
// gives the role of its windows, builtinClassRole):
// - BUTTON: push button (owner-drawn ones too), check box, radio button, or a
//   group box as a named grouping; each named by its text without the
//   mnemonic marks;
// - STATIC: a label with its text (a picture for icons and bitmaps);
// - COMBOBOX: a combo box named by the label before it, whose value is the
//   selected item;
// - dialogs: a top-level window without an owner is the application's frame,
//   an owned one a dialog, modal while its owner is disabled;
// - the host of a control that is invisible at run time is left out.
// A name set with SetWindowAccessibleName takes the place of the text.
#include "bridge.h"
#include "oleauto.h"
#include "winuser.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QAbstractItemView>
#include <QWidget>

#include <climits>
#include <utility>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string classNameOf(HWND hwnd)
{
    char name[128] = {};
    int n = GetClassNameA(hwnd, name, int(sizeof(name)));
    return std::string(name, size_t(n > 0 ? n : 0));
}

// The role that the window's class gives it, before any role given with
// SetWindowAccessibleRole: a built-in class's own; a window of the
// application's classes is a client area inside another window, otherwise a
// dialog when it has an owner and the application's frame when not.
QAccessible::Role classRole(HWND hwnd)
{
    int builtin = platform::builtinClassRole(hwnd);
    if (builtin >= 0)
        return QAccessible::Role(builtin);
    if (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD)
        return QAccessible::Client;
    return GetWindow(hwnd, GW_OWNER) ? QAccessible::Dialog : QAccessible::Window;
}

// A static control: the one class whose windows are labels or pictures.
bool isStatic(HWND hwnd)
{
    QAccessible::Role r = classRole(hwnd);
    return r == QAccessible::StaticText || r == QAccessible::Graphic;
}

DWORD styleOf(HWND hwnd)
{
    return DWORD(GetWindowLongA(hwnd, GWL_STYLE));
}

QString windowText(HWND hwnd)
{
    int n = GetWindowTextLengthA(hwnd);
    if (n <= 0)
        return {};
    std::string text(size_t(n) + 1, '\0');
    int got = GetWindowTextA(hwnd, text.data(), n + 1);
    text.resize(size_t(got > 0 ? got : 0));
    return QString::fromUtf8(text.c_str());
}

// A text as the text interface shows it: static controls with SS_NOPREFIX
// show it as it is, others without the mnemonic marks.
QString withoutMnemonicsUnlessLiteral(HWND h, const QString& text)
{
    bool literal = isStatic(h) && (styleOf(h) & SS_NOPREFIX);
    return literal ? text : platform::withoutMnemonics(text);
}

// A static control that shows text (not a picture, rectangle or frame).
bool isTextStatic(HWND hwnd)
{
    if (!isStatic(hwnd))
        return false;
    UINT type = styleOf(hwnd) & SS_TYPEMASK;
    switch (type) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
        return GetWindowTextLengthA(hwnd) > 0;
    default:
        return false;
    }
}

// The host window of a control that has no user interface at run time: the
// container keeps it hidden, and it is no part of what the user can reach.
bool isHiddenControlHost(HWND hwnd)
{
    return classNameOf(hwnd) == platform::kControlHostClassName && !IsWindowVisible(hwnd);
}

// The visible text static on the same row as hwnd that ends nearest to its
// left; with `captionOnly`, only one whose text ends with a colon.
HWND nearestTextStaticOnLeft(HWND hwnd, bool captionOnly)
{
    RECT r;
    if (!GetWindowRect(hwnd, &r))
        return nullptr;
    HWND best = nullptr;
    int bestGap = INT_MAX;
    for (HWND s = GetWindow(hwnd, GW_HWNDFIRST); s; s = GetWindow(s, GW_HWNDNEXT)) {
        if (s == hwnd || !IsWindowVisible(s) || !isTextStatic(s))
            continue;
        if (captionOnly && !windowText(s).endsWith(QLatin1Char(':')))
            continue;
        RECT sr;
        if (!GetWindowRect(s, &sr))
            continue;
        bool sameRow = sr.top < r.bottom && sr.bottom > r.top;
        int gap = r.left - sr.right;
        if (sameRow && gap >= 0 && gap < bestGap) {
            best = s;
            bestGap = gap;
        }
    }
    return best;
}

// The static text that labels a control: the visible window right before it
// in the dialog's order when that is a text static. A control that follows no
// label directly (the first one, or one placed before its label) takes the
// text static on the same row that ends nearest to its left.
HWND labelOf(HWND hwnd)
{
    HWND prev = GetWindow(hwnd, GW_HWNDPREV);
    while (prev && !IsWindowVisible(prev))
        prev = GetWindow(prev, GW_HWNDPREV);
    if (prev && isTextStatic(prev))
        return prev;
    return nearestTextStaticOnLeft(hwnd, false);
}

// The role given with SetWindowAccessibleRole, or 0.
constexpr char kRoleProperty[] = "quorvelAccessibleRole";

DWORD annotatedRole(HWND hwnd)
{
    QWidget* w = platform::widgetOf(hwnd);
    return w ? DWORD(w->property(kRoleProperty).toUInt()) : 0;
}

// The caption of a field that shows a value: a static control is labelled by
// the text static on its row, ending with a colon, that ends nearest to its
// left ("Recording time:" for the time shown beside it).
HWND captionOf(HWND hwnd)
{
    if (classRole(hwnd) != QAccessible::StaticText || windowText(hwnd).endsWith(QLatin1Char(':')))
        return nullptr;
    return nearestTextStaticOnLeft(hwnd, true);
}

QAccessible::Role roleOf(HWND hwnd)
{
    if (annotatedRole(hwnd) == ROLE_SYSTEM_LINK)
        return QAccessible::Link;
    return classRole(hwnd);
}

class WindowAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit WindowAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Client) {}

    HWND hwnd() const { return platform::handleOf(widget()); }

    bool isValid() const override { return QAccessibleWidget::isValid() && hwnd() != nullptr; }

    QAccessible::Role role() const override
    {
        HWND h = hwnd();
        return h ? roleOf(h) : QAccessible::NoRole;
    }

    QString text(QAccessible::Text t) const override
    {
        HWND h = hwnd();
        if (!h)
            return {};
        QAccessible::Role r = roleOf(h);
        switch (t) {
        case QAccessible::Name: {
            QString annotated = widget()->accessibleName();
            if (!annotated.isEmpty())
                return annotated;
            if (r == QAccessible::ComboBox) {
                HWND label = labelOf(h);
                return label ? nameFromText(label) : QString();
            }
            if (r == QAccessible::Graphic || r == QAccessible::Client)
                return {};
            return nameFromText(h);
        }
        case QAccessible::Value:
            if (r == QAccessible::ComboBox)
                return windowText(h);
            return {};
        case QAccessible::Description:
            return widget()->accessibleDescription();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        HWND h = hwnd();
        if (!h)
            return s;
        DWORD style = styleOf(h);
        s.disabled = (style & WS_DISABLED) != 0;
        switch (roleOf(h)) {
        case QAccessible::CheckBox:
        case QAccessible::RadioButton: {
            LRESULT check = SendMessageA(h, BM_GETCHECK, 0, 0);
            s.checkable = true;
            s.checked = check == BST_CHECKED;
            s.checkStateMixed = check == BST_INDETERMINATE;
            break;
        }
        case QAccessible::Button:
            s.defaultButton = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
            s.pressed = (SendMessageA(h, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
            break;
        case QAccessible::ComboBox:
            s.hasPopup = true;
            s.expandable = true;
            s.expanded = SendMessageA(h, CB_GETDROPPEDSTATE, 0, 0) != 0;
            s.collapsed = !s.expanded;
            break;
        case QAccessible::Grouping:
        case QAccessible::StaticText:
        case QAccessible::Graphic:
            s.focusable = false;
            break;
        case QAccessible::Link:
            s.linked = true;
            s.traversed = false;
            s.focusable = (style & WS_TABSTOP) != 0;
            s.focused = s.focusable && GetFocus() == h;
            break;
        case QAccessible::Dialog: {
            HWND owner = GetWindow(h, GW_OWNER);
            s.modal = owner && !IsWindowEnabled(owner);
            break;
        }
        default:
            break;
        }
        return s;
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        QList<QPair<QAccessibleInterface*, QAccessible::Relation>> r = QAccessibleWidget::relations(match);
        HWND h = hwnd();
        if (!h || !(match & QAccessible::Label))
            return r;
        // A combo box and a link are labelled by the text before them, a
        // field by its caption.
        HWND label = nullptr;
        QAccessible::Role role = roleOf(h);
        if (role == QAccessible::ComboBox && widget()->accessibleName().isEmpty())
            label = labelOf(h);
        else if (role == QAccessible::Link)
            label = labelOf(h);
        else if (role == QAccessible::StaticText)
            label = captionOf(h);
        if (label)
            if (QWidget* lw = platform::widgetOf(label))
                if (QAccessibleInterface* li = QAccessible::queryAccessibleInterface(lw))
                    r.append(qMakePair(li, QAccessible::Relation(QAccessible::Label)));
        return r;
    }

    // ---- children: the child windows in z order (the dialog's order), and a
    // combo box's drop-down list.

    int childCount() const override { return int(childObjects().size()); }

    QAccessibleInterface* child(int index) const override
    {
        std::vector<QObject*> kids = childObjects();
        if (index < 0 || size_t(index) >= kids.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(kids[size_t(index)]);
    }

    int indexOfChild(const QAccessibleInterface* c) const override
    {
        if (!c)
            return -1;
        std::vector<QObject*> kids = childObjects();
        for (size_t i = 0; i < kids.size(); ++i)
            if (kids[i] == c->object())
                return int(i);
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = childCount() - 1; i >= 0; --i) {
            QAccessibleInterface* c = child(i);
            if (c && !c->state().invisible && c->rect().contains(x, y))
                return c;
        }
        return nullptr;
    }

    // ---- actions

    QStringList actionNames() const override
    {
        QStringList names;
        HWND h = hwnd();
        if (!h || (styleOf(h) & WS_DISABLED))
            return names;
        switch (roleOf(h)) {
        case QAccessible::Button:
        case QAccessible::RadioButton:
            names << pressAction();
            break;
        case QAccessible::CheckBox:
            names << toggleAction();
            break;
        case QAccessible::ComboBox:
            names << showMenuAction();
            break;
        case QAccessible::Link:
            names << jumpAction();
            break;
        default:
            break;
        }
        if (state().focusable)
            names << setFocusAction();
        return names;
    }

    void doAction(const QString& action) override
    {
        HWND h = hwnd();
        if (!h || (styleOf(h) & WS_DISABLED))
            return;
        if (action == pressAction() || action == toggleAction())
            SendMessageA(h, BM_CLICK, 0, 0);
        else if (action == showMenuAction())
            SendMessageA(h, CB_SHOWDROPDOWN, TRUE, 0);
        else if (action == jumpAction() && roleOf(h) == QAccessible::Link)
            // What a click on the link does: the static control tells its
            // parent.
            SendMessageA(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), STN_CLICKED),
                         reinterpret_cast<LPARAM>(h));
        else if (action == setFocusAction())
            SetFocus(h);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The action of a link, by the name assistive technologies know it.
    static QString jumpAction() { return QStringLiteral("jump"); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface && hasTextInterface())
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // ---- the text of labels, and the shown value of combo boxes (read only)

    QString text(int startOffset, int endOffset) const override
    {
        QString all = shownText();
        if (startOffset < 0)
            startOffset = 0;
        if (endOffset < 0 || endOffset > all.size())
            endOffset = int(all.size());
        if (startOffset >= endOffset)
            return {};
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shownText().size()); }
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        Q_UNUSED(offset);
        return {};
    }

private:
    static QString nameFromText(HWND h)
    {
        QString t = windowText(h);
        bool literal = isStatic(h) && (styleOf(h) & SS_NOPREFIX);
        return literal ? t : platform::withoutMnemonics(t);
    }

    bool hasTextInterface() const
    {
        HWND h = hwnd();
        if (!h)
            return false;
        QAccessible::Role r = roleOf(h);
        return r == QAccessible::StaticText || r == QAccessible::ComboBox || r == QAccessible::Link;
    }

    QString shownText() const
    {
        HWND h = hwnd();
        if (!h)
            return {};
        return roleOf(h) == QAccessible::ComboBox ? windowText(h) : nameFromText(h);
    }

    std::vector<QObject*> childObjects() const
    {
        std::vector<QObject*> kids;
        HWND h = hwnd();
        if (!h)
            return kids;
        for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (isHiddenControlHost(c))
                continue;
            if (QWidget* w = platform::widgetOf(c))
                kids.push_back(w);
        }
        if (auto* combo = qobject_cast<QComboBox*>(widget()))
            if (combo->view())
                kids.push_back(combo->view());
        return kids;
    }
};

QAccessibleInterface* windowAccessibleFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (!platform::handleOf(widget))
        return nullptr;
    return new WindowAccessible(widget);
}

platform::AccessibleEventObserver& observer()
{
    static platform::AccessibleEventObserver o;
    return o;
}

void announce(QAccessibleEvent* e)
{
    if (observer())
        observer()(e->object(), int(e->type()));
    QAccessible::updateAccessibility(e);
}

}  // namespace

namespace platform {

void setAccessibleEventObserver(AccessibleEventObserver o)
{
    observer() = std::move(o);
}

void installAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(windowAccessibleFactory);
}

void accessibleWindowCreated(QWidget* widget)
{
    // An interface asked for while the widget was still being built is Qt's
    // generic one; the window's own replaces it.
    if (!widget || !QAccessible::isActive())
        return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (iface && !dynamic_cast<WindowAccessible*>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void accessibleTextChanged(QWidget* widget, const std::string& oldText)
{
    if (!widget)
        return;
    QAccessibleEvent name(widget, QAccessible::NameChanged);
    announce(&name);
    // What review reads is the text interface: it is told the whole text was
    // replaced, so a reader that keeps a copy reads the new one.
    if (!QAccessible::isActive() && !observer())
        return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (!iface || !iface->textInterface())
        return;
    QString before = QString::fromUtf8(oldText.c_str());
    if (HWND h = platform::handleOf(widget); h && classRole(h) != QAccessible::ComboBox)
        before = withoutMnemonicsUnlessLiteral(h, before);
    QAccessibleTextUpdateEvent update(widget, 0, before, iface->textInterface()->text(0, -1));
    announce(&update);
}

void accessibleCheckChanged(QWidget* widget)
{
    if (!widget)
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent ev(widget, changed);
    announce(&ev);
}

void accessibleListChanged(QWidget* list)
{
    if (!list)
        return;
    QAccessibleTableModelChangeEvent reset(list, QAccessibleTableModelChangeEvent::ModelReset);
    // Qt's list keeps the items it handed out; it drops them on this event,
    // which Qt passes on only while an assistive technology listens.
    if (!QAccessible::isActive())
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list); iface && iface->tableInterface())
            iface->tableInterface()->modelChange(&reset);
    announce(&reset);
    // A reader keeps its own copy of the children: they are announced anew.
    QAccessibleEvent reorder(list, QAccessible::ObjectReorder);
    announce(&reorder);
}

}  // namespace platform

BOOL SetWindowAccessibleRole(HWND hwnd, DWORD role)
{
    QWidget* widget = platform::widgetOf(hwnd);
    if (!widget)
        return FALSE;
    widget->setProperty(kRoleProperty, role ? QVariant(uint(role)) : QVariant());
    return TRUE;
}

BOOL SetWindowAccessibleName(HWND hwnd, LPCSTR name)
{
    QWidget* widget = platform::widgetOf(hwnd);
    if (!widget)
        return FALSE;
    widget->setAccessibleName(QString::fromUtf8(name ? name : ""));
    return TRUE;
}
