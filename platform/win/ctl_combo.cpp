// The COMBOBOX class: a drop-down list on a Qt combo box. The list keeps no
// selection until one is set, a choice of the user reaches the parent as
// CBN_SELCHANGE, the keys of an open list stay with the list, and a focused
// box shows its selected text highlighted. The list's window is made when it
// is first needed, not with the box.
#include "ctl_internal.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPointer>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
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
//
// Qt makes a box's list (a popup window and its view) on the first call that
// asks for it, and on every font change, which a dialog's WM_SETFONT brings
// to each of its boxes. The box makes it only when it opens, or when Qt needs
// it for something else (a typed letter's search, an assistive technology
// reading the list); a font change before then has nothing to pass on.
class ComboWidget : public Hosted<QComboBox> {
public:
    explicit ComboWidget(QWidget* parent) : Hosted<QComboBox>(parent)
    {
        QObject::connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
            Window* w = lookup(hwnd);
            if (w && w->parent)
                SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(w->id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hwnd));
        });
    }

    // The list's popup window, or nullptr while it has not been made.
    QWidget* listWindow() const
    {
        for (QObject* c : children())
            if (c->isWidgetType() && static_cast<QWidget*>(c)->isWindow())
                return static_cast<QWidget*>(c);
        return nullptr;
    }

    // The items changed: an assistive technology that has read the list's
    // items (the list exists) reads them again, open or closed.
    void itemsChanged()
    {
        if (listWindow())
            platform::accessibleListChanged(view());
    }

    // The list opens only through showPopup(), which puts the key filter on
    // it: a list that was never filtered has never been open.
    bool listOpen() const { return filtered_ && filtered_->isVisible(); }

    void showPopup() override
    {
        prepareList();
        Hosted<QComboBox>::showPopup();
    }

    QSize sizeHint() const override
    {
        sizeHintKept_ = true;
        return Hosted<QComboBox>::sizeHint();
    }

    // The height Qt's size hint gives the box in its font (a line of text, at
    // least 14 pixels, and 2, grown by the style's frame), worked out without
    // making Qt keep a size hint that a later font change would have to clear.
    int fittedHeight() const
    {
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        int line = std::max(int(std::ceil(QFontMetricsF(font()).height())), 14) + 2;
        return style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(0, line), this).height();
    }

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
        if (o != filtered_.data() || !listOpen() ||
            (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress))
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

    // Qt's box clears the size hint it keeps, gives the list the new font
    // and lays the list out again, making the list first if it has none. With
    // no list, no kept size hint and no line edit there is nothing to update.
    void changeEvent(QEvent* e) override
    {
        if (e->type() == QEvent::FontChange && !sizeHintKept_ && !lineEdit() && !listWindow()) {
            QWidget::changeEvent(e);
            return;
        }
        Hosted<QComboBox>::changeEvent(e);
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

    // Makes the list if it has not been made, sees that it shows the box's
    // font (its popup is a window of its own, which takes the font of the box
    // only where Qt has it do so) and puts the key filter on it, after the
    // list's own filter so that it sees the list's keys first.
    void prepareList()
    {
        QAbstractItemView* list = view();
        QWidget* popup = list->window();
        if (popup != window() && popup->font() != font()) {
            popup->setFont(font());
            list->doItemsLayout();
        }
        if (filtered_ != list) {
            list->installEventFilter(this);
            filtered_ = list;
        }
    }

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
    QPointer<QAbstractItemView> filtered_;
    mutable bool sizeHintKept_ = false;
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
    auto* box = static_cast<ComboWidget*>(comboOf(w));
    if (!box)
        return;
    box->setFixedHeight(box->fittedHeight());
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
        static_cast<ComboWidget*>(cb)->itemsChanged();
        return at;
    }
    case CB_DELETESTRING: {
        int i = int(wParam);
        if (i < 0 || i >= cb->count())
            return CB_ERR;
        cb->removeItem(i);
        static_cast<ComboWidget*>(cb)->itemsChanged();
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
        static_cast<ComboWidget*>(cb)->itemsChanged();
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
        return static_cast<ComboWidget*>(cb)->listOpen() ? TRUE : FALSE;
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
