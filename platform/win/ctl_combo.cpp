// The COMBOBOX class: a drop-down list on a Qt combo box. The list keeps no
// selection until one is set, and a choice of the user reaches the parent as
// CBN_SELCHANGE.
#include "ctl_internal.h"

#include <QAbstractItemView>
#include <QComboBox>

#include <cstring>

namespace platform::user {

namespace {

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
};

QComboBox* comboOf(Window* w) { return static_cast<QComboBox*>(w->widget.data()); }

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
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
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

void applyComboStyle(Window* w) { fitComboHeight(w); }

}  // namespace platform::user
