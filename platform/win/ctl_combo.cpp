// The COMBOBOX class: a drop-down list on a Qt combo box. The list keeps no
// selection until one is set, a choice of the user reaches the parent as
// CBN_SELCHANGE, the keys of an open list stay with the list, and a focused
// box shows its selected text highlighted.
#include "ctl_internal.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>

#include <cstring>

namespace platform::user {

namespace {

// A drop-down list. While its list is open the keys belong to the list: Esc
// closes it, Enter and Space pick the item under the cursor, the arrows move
// the cursor, and none of them reaches the dialog. Qt's list acts on Esc and
// Enter while they are offered as shortcuts; where the keyboard stays with the
// dialog's window (Wayland) the key itself comes on to the box after the list
// has closed, and the box drops it instead of letting the dialog take it as
// IDCANCEL or IDOK. Keys that come to the box while the list is open are
// handed to the list.
class ComboWidget : public Hosted<QComboBox> {
public:
    explicit ComboWidget(QWidget* parent) : Hosted<QComboBox>(parent)
    {
        QObject::connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
            Window* w = lookup(hwnd);
            if (w && w->parent)
                SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(w->id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hwnd));
        });
        // Installed after the list's own filter, so it sees the list's keys
        // first.
        view()->installEventFilter(this);
    }

    bool listOpen() const { return view()->isVisible(); }

    // Whether a key belongs to the list: any key while it is open, and the
    // key that closed or picked in it while that key is being delivered.
    bool takesKey(int key) const { return listOpen() || (listKey_ != 0 && listKey_ == normalKey(key)); }

    // A key that came to the box and belongs to the list: handed to the open
    // list, or dropped once the list has acted on it.
    void listKeyEvent(QKeyEvent* e)
    {
        if (!listOpen())
            return;
        QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), ushort(e->count()));
        QCoreApplication::sendEvent(view(), &copy);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != view() || !listOpen() || (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress))
            return Hosted<QComboBox>::eventFilter(o, e);
        auto* ke = static_cast<QKeyEvent*>(e);
        int key = normalKey(ke->key());
        if (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Space)
            return false;
        listKey_ = key;
        QTimer::singleShot(0, this, [this] { listKey_ = 0; });
        if (e->type() == QEvent::ShortcutOverride)
            return false;  // the list closes on Esc and picks on Enter here
        if (key == Qt::Key_Escape)
            hidePopup();
        else
            pick();
        return true;
    }

    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        // The style's own focus frame shows only after Qt's keyboard
        // navigation; the box shows its focus as the system does instead: the
        // selected text highlighted while the list is closed.
        bool focused = hwnd && GetFocus() == hwnd;
        opt.state &= ~QStyle::State_HasFocus;
        p.drawComplexControl(QStyle::CC_ComboBox, opt);
        if (focused && !listOpen() && isEnabled()) {
            QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
            p.fillRect(field, palette().color(QPalette::Highlight));
            QColor text = palette().color(QPalette::HighlightedText);
            opt.palette.setColor(QPalette::ButtonText, text);
            opt.palette.setColor(QPalette::Text, text);
            opt.palette.setColor(QPalette::WindowText, text);
        }
        p.drawControl(QStyle::CE_ComboBoxLabel, opt);
    }

private:
    static int normalKey(int key) { return key == Qt::Key_Enter ? Qt::Key_Return : key; }

    // Takes the item under the list's cursor, as a click on it does.
    void pick()
    {
        int row = view()->currentIndex().row();
        hidePopup();
        if (row < 0 || row >= count())
            return;
        setCurrentIndex(row);
        emit activated(row);
        emit textActivated(itemText(row));
    }

    int listKey_ = 0;
};

// The Qt key of the virtual keys that a list can take from the dialog.
int qtKeyOf(UINT vk)
{
    switch (vk) {
    case VK_ESCAPE:
        return Qt::Key_Escape;
    case VK_RETURN:
        return Qt::Key_Return;
    case VK_SPACE:
        return Qt::Key_Space;
    default:
        return 0;
    }
}

QComboBox* comboOf(Window* w)
{
    return static_cast<QComboBox*>(w->widget.data());
}

int insertSorted(QComboBox* cb, const QString& s)
{
    int i = 0;
    while (i < cb->count() && QString::compare(cb->itemText(i), s, Qt::CaseInsensitive) <= 0)
        ++i;
    return i;
}

int findString(QComboBox* cb, int after, const char* text, bool exact)
{
    QString s = QString::fromUtf8(text ? text : "");
    int n = cb->count();
    for (int k = 1; k <= n; ++k) {
        int i = (after + k) % n;
        if (after < 0)
            i = k - 1;
        QString t = cb->itemText(i);
        bool hit = exact ? QString::compare(t, s, Qt::CaseInsensitive) == 0 : t.startsWith(s, Qt::CaseInsensitive);
        if (hit)
            return i;
    }
    return CB_ERR;
}

void fitComboHeight(Window* w)
{
    QComboBox* cb = comboOf(w);
    if (!cb)
        return;
    cb->setFixedHeight(cb->sizeHint().height());
}

}  // namespace

LRESULT CALLBACK comboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = lookup(hwnd);
    if (!w)
        return 0;
    QComboBox* cb = comboOf(w);
    if (!cb)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        QString s = QString::fromUtf8(lParam ? reinterpret_cast<const char*>(lParam) : "");
        int at;
        if (msg == CB_ADDSTRING)
            at = (w->style & CBS_SORT) ? insertSorted(cb, s) : cb->count();
        else
            at = int(wParam) < 0 || int(wParam) > cb->count() ? cb->count() : int(wParam);
        // The list keeps no selection until one is set, whatever Qt's box
        // would pick for a first item.
        int cur = cb->currentIndex();
        cb->insertItem(at, s);
        cb->setCurrentIndex(cur < 0 ? -1 : (at <= cur ? cur + 1 : cur));
        return at;
    }
    case CB_DELETESTRING: {
        int i = int(wParam);
        if (i < 0 || i >= cb->count())
            return CB_ERR;
        cb->removeItem(i);
        return cb->count();
    }
    case CB_GETCOUNT:
        return cb->count();
    case CB_GETCURSEL:
        return cb->currentIndex() < 0 ? CB_ERR : cb->currentIndex();
    case CB_SETCURSEL: {
        int i = int(wParam);
        if (i < 0 || i >= cb->count()) {
            cb->setCurrentIndex(-1);
            return CB_ERR;
        }
        cb->setCurrentIndex(i);
        return i;
    }
    case CB_GETLBTEXT: {
        int i = int(wParam);
        if (i < 0 || i >= cb->count() || !lParam)
            return CB_ERR;
        QByteArray t = cb->itemText(i).toUtf8();
        std::memcpy(reinterpret_cast<char*>(lParam), t.constData(), size_t(t.size()) + 1);
        return t.size();
    }
    case CB_GETLBTEXTLEN: {
        int i = int(wParam);
        if (i < 0 || i >= cb->count())
            return CB_ERR;
        return cb->itemText(i).toUtf8().size();
    }
    case CB_RESETCONTENT:
        cb->clear();
        return CB_OKAY;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        return findString(cb, int(wParam), reinterpret_cast<const char*>(lParam), msg == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
        int i = findString(cb, int(wParam), reinterpret_cast<const char*>(lParam), false);
        if (i != CB_ERR)
            cb->setCurrentIndex(i);
        return i;
    }
    case CB_GETITEMDATA: {
        int i = int(wParam);
        if (i < 0 || i >= cb->count())
            return CB_ERR;
        return LRESULT(cb->itemData(i, Qt::UserRole).toLongLong());
    }
    case CB_SETITEMDATA: {
        int i = int(wParam);
        if (i < 0 || i >= cb->count())
            return CB_ERR;
        cb->setItemData(i, QVariant(qlonglong(lParam)), Qt::UserRole);
        return CB_OKAY;
    }
    case CB_SHOWDROPDOWN:
        if (wParam)
            cb->showPopup();
        else
            cb->hidePopup();
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return cb->view() && cb->view()->isVisible() ? TRUE : FALSE;
    case WM_GETTEXT: {
        if (!wParam || !lParam)
            return 0;
        QByteArray t = cb->currentText().toUtf8();
        size_t n = std::min(size_t(t.size()), size_t(wParam) - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), t.constData(), n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return cb->currentText().toUtf8().size();
    case WM_SETTEXT:
        return CB_ERR;
    case WM_SETFONT: {
        LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
        if ((w = lookup(hwnd)) != nullptr)
            fitComboHeight(w);
        return r;
    }
    case WM_GETDLGCODE: {
        // While the list has the keys, Esc and Enter are its own too.
        auto* box = static_cast<ComboWidget*>(cb);
        if (box->listOpen() || (lParam && box->takesKey(qtKeyOf(UINT(wParam)))))
            return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS;
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: {
        auto* box = static_cast<ComboWidget*>(cb);
        auto* ke = dynamic_cast<QKeyEvent*>(currentEvent(w, msg == WM_CHAR ? WM_KEYDOWN : msg));
        if (ke && box->takesKey(ke->key())) {
            if (msg != WM_CHAR)
                box->listKeyEvent(ke);
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

QWidget* createComboWidget(QWidget* parent, Window*)
{
    auto* cb = new ComboWidget(parent);
    cb->setFocusPolicy(Qt::StrongFocus);
    cb->setMaxVisibleItems(30);
    return cb;
}

void applyComboStyle(Window* w)
{
    fitComboHeight(w);
}

QAccessible::Role comboRole(HWND, DWORD)
{
    return QAccessible::ComboBox;
}

}  // namespace platform::user
