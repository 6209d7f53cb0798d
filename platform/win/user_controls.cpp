// The built-in control classes: BUTTON (push, default push, check, radio,
// group box, owner-drawn), STATIC (text, icon, rectangles and frames),
// COMBOBOX (lists) and the tooltip control. Each has a window procedure and
// a Qt widget; the procedures paint the controls themselves so that the
// parent's colour answers (WM_CTLCOLORSTATIC / WM_CTLCOLORBTN) and owner
// drawing (WM_DRAWITEM) decide what the pixels show.
#include "user_internal.h"
#include "wingdi.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QToolTip>

#include <cstring>

namespace platform::user {

namespace {

// QAbstractButton leaves paintEvent pure virtual, so an empty body is enough here: the pixels come
// from paintButton, which buttonProc calls on WM_PAINT. The whole rectangle takes clicks, so the
// caption of a check box works as well as its mark.
class ButtonBase : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent*) override {}
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class ButtonWidget : public Hosted<ButtonBase> {
public:
    explicit ButtonWidget(QWidget* parent) : Hosted<ButtonBase>(parent)
    {
        // A click made with the mouse or keyboard takes the same path as BM_CLICK: both end in
        // clickButton, which changes the check state and tells the parent. The handle is looked up
        // first because the signal can arrive when it no longer names a window.
        QObject::connect(this, &QAbstractButton::clicked, this, [this] {
            if (lookup(hwnd))
                clickButton(hwnd);
        });
        QObject::connect(this, &QAbstractButton::pressed, this, [this] { update(); });
        QObject::connect(this, &QAbstractButton::released, this, [this] { update(); });
    }
};

using StaticWidget = Hosted<QWidget>;
using TooltipWidget = Hosted<QWidget>;

class ComboWidget : public Hosted<QComboBox> {
public:
    explicit ComboWidget(QWidget* parent) : Hosted<QComboBox>(parent)
    {
        // Qt emits activated only when the user picks an item, not when setCurrentIndex is called.
        // A program that sends CB_SETCURSEL therefore gets no CBN_SELCHANGE back, while a user's
        // choice reports one even if the same item is picked again.
        QObject::connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) {
            Window* w = lookup(hwnd);
            if (w && w->parent)
                SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(w->id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hwnd));
        });
    }
};

UINT buttonType(const Window* w) { return w->style & BS_TYPEMASK; }

// The colours that the parent gives a control for one paint, read back from
// the DC after the parent answered the colour request.
struct Colors {
    // Stays false when the parent gives no brush or no colour can be read from it; the painters
    // then skip the background fill, or use the palette's window colour behind a group box
    // caption.
    bool fill = false;
    QColor brush;
    QColor text;
    bool opaque = false;
    QColor back;
};

// Sends the colour request with a DC made over the painter, then reads back what the handler set
// in it. With keepDC the caller receives the DC and must delete it; otherwise it is deleted here.
// The handler is the program's own code and may destroy the control, so each caller looks the
// handle up again before it uses the window.
Colors requestColors(Window* w, QPainter& p, UINT msg, HDC* keepDC = nullptr)
{
    Colors c;
    HDC dc = platform::createPainterDC(&p, w->widget);
    // Both handles are copied before the message goes out, so that nothing after the call has to
    // read them through w.
    HWND parent = w->parent;
    HWND hwnd = w->hwnd;
    HBRUSH br = nullptr;
    if (parent)
        br = reinterpret_cast<HBRUSH>(SendMessageA(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    else
        br = reinterpret_cast<HBRUSH>(DefWindowProcA(hwnd, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    QColor bc;
    if (br && platform::brushColor(br, &bc)) {
        c.fill = true;
        c.brush = bc;
    }
    c.text = platform::qcolorOf(GetTextColor(dc));
    c.opaque = GetBkMode(dc) == OPAQUE;
    c.back = platform::qcolorOf(GetBkColor(dc));
    if (keepDC)
        *keepDC = dc;
    else
        platform::deleteDC(dc);
    return c;
}

QString qtext(const Window* w) { return QString::fromUtf8(w->text.c_str()); }

// Draws a control's text in a rectangle with the DC's colours: the text
// colour, and with OPAQUE the background colour behind the text.
void drawLabel(QPainter& p, const Window* w, const QRect& r, int flags, const Colors& c)
{
    QString t = qtext(w);
    if (t.isEmpty())
        return;
    p.save();
    // Control text is drawn crisp, without smoothing, as the classic system
    // look does: every text pixel has the DC's text colour.
    p.setRenderHint(QPainter::TextAntialiasing, false);
    QFont f = w->widget->font();
    f.setStyleStrategy(QFont::NoAntialias);
    p.setFont(f);
    // The background colour covers only the area the text takes up, cut to r, so a long caption
    // cannot paint outside its own rectangle.
    QRect bound = p.boundingRect(r, flags, t);
    if (c.opaque)
        p.fillRect(bound.intersected(r), c.back);
    // A disabled control ignores the text colour the parent chose and uses the palette's disabled
    // colour.
    QColor color = c.text;
    if (w->style & WS_DISABLED)
        color = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    p.setPen(color);
    p.drawText(r, flags, t);
    p.restore();
}

// With the flag, an ampersand underlines the next letter; when the style has the given no-prefix
// bit, the ampersand is drawn as an ordinary character.
int mnemonicFlag(const Window* w, DWORD noPrefixBit)
{
    return (w->style & noPrefixBit) ? 0 : Qt::TextShowMnemonic;
}

// ---------------------------------------------------------------- buttons

void paintButton(Window* w)
{
    QWidget* widget = w->widget;
    auto* button = static_cast<QAbstractButton*>(widget);
    QPainter p(widget);
    QRect r = widget->rect();
    UINT type = buttonType(w);
    HWND hwnd = w->hwnd;
    // An owner-drawn button keeps one DC for both messages, so what the parent selects or sets
    // while answering WM_CTLCOLORBTN is still in place when it draws for WM_DRAWITEM.
    if (type == BS_OWNERDRAW) {
        HDC dc = nullptr;
        requestColors(w, p, WM_CTLCOLORBTN, &dc);
        // The parent may have destroyed the button while answering. The DC belongs to this
        // function by now, so it must be deleted on this way out too.
        if ((w = lookup(hwnd)) == nullptr) {
            platform::deleteDC(dc);
            return;
        }
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = UINT(w->id);
        dis.itemAction = ODA_DRAWENTIRE;
        if (button->isDown())
            dis.itemState |= ODS_SELECTED;
        if (widget->hasFocus() || GetFocus() == hwnd)
            dis.itemState |= ODS_FOCUS;
        if (w->style & WS_DISABLED)
            dis.itemState |= ODS_DISABLED;
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        dis.rcItem = RECT{0, 0, r.width(), r.height()};
        if (w->parent)
            SendMessageA(w->parent, WM_DRAWITEM, WPARAM(w->id), reinterpret_cast<LPARAM>(&dis));
        // From the WM_DRAWITEM call on, only the local dc is used, not w, since that handler can
        // also destroy the button.
        platform::deleteDC(dc);
        return;
    }
    if (type == BS_GROUPBOX) {
        Colors c = requestColors(w, p, WM_CTLCOLORSTATIC);
        if (!lookup(hwnd))
            return;
        QFontMetrics fm(widget->font());
        int th = fm.height();
        // The frame starts at about half the text height so that its top line runs through the
        // middle of the caption. With a font 16 pixels high it starts at y = 7.
        QRect frame = r.adjusted(0, th / 2 - 1, 0, 0);
        QPalette pal = QApplication::palette();
        p.setPen(pal.color(QPalette::Mid));
        // Two rectangles of the same size, the light one shifted a pixel right and down, give the
        // etched look. A one-pixel pen draws one pixel beyond the rectangle's width and height, so
        // in a box 100 wide the first covers columns 0 to 98 and the second 1 to 99.
        p.drawRect(frame.adjusted(0, 0, -2, -2));
        p.setPen(pal.color(QPalette::Light));
        p.drawRect(frame.adjusted(1, 1, -1, -1));
        QString t = qtext(w);
        if (!t.isEmpty()) {
            int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
            QRect textArea = r.adjusted(7, 0, -7, 0);
            p.setFont(widget->font());
            // The caption's area is filled after the frame is drawn, which cuts the gap in the top
            // line; drawn in the other order, the line would run through the text.
            QRect label = p.boundingRect(textArea, flags, t).adjusted(-1, 0, 1, 1);
            p.fillRect(label, c.fill ? c.brush : pal.color(QPalette::Window));
            drawLabel(p, w, textArea, flags, c);
        }
        return;
    }
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
        type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
        Colors c = requestColors(w, p, WM_CTLCOLORSTATIC);
        if (!lookup(hwnd))
            return;
        if (c.fill)
            p.fillRect(r, c.brush);
        const int box = 13;
        bool leftText = w->style & BS_LEFTTEXT;
        QStyleOptionButton opt;
        opt.initFrom(widget);
        // The mark is centred vertically: in a control 20 pixels high it starts at (20 - 13) / 2 =
        // 3. The text area then begins 17 pixels in, or ends 17 pixels before the right edge with
        // BS_LEFTTEXT.
        opt.rect = QRect(leftText ? r.width() - box : 0, (r.height() - box) / 2, box, box);
        // Focus is taken out of the mark's state because it is shown further down as a rectangle
        // around the text.
        opt.state &= ~QStyle::State_HasFocus;
        opt.state |= w->buttonCheck == BST_CHECKED ? QStyle::State_On
                     : w->buttonCheck == BST_INDETERMINATE ? QStyle::State_NoChange
                                                             : QStyle::State_Off;
        if (button->isDown())
            opt.state |= QStyle::State_Sunken;
        bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
        widget->style()->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &opt,
                                       &p, widget);
        QRect textArea = leftText ? r.adjusted(0, 0, -(box + 4), 0) : r.adjusted(box + 4, 0, 0, 0);
        // BS_CENTER is made of the BS_LEFT and BS_RIGHT bits together, so it has to be compared as
        // a whole before BS_RIGHT is tested. Testing BS_RIGHT first would align centred text to
        // the right.
        int flags = Qt::AlignVCenter | Qt::TextShowMnemonic |
                    ((w->style & BS_MULTILINE) ? Qt::TextWordWrap : Qt::TextSingleLine) |
                    ((w->style & BS_CENTER) == BS_CENTER ? Qt::AlignHCenter
                     : (w->style & BS_RIGHT)            ? Qt::AlignRight
                                                        : Qt::AlignLeft);
        drawLabel(p, w, textArea, flags, c);
        if (widget->hasFocus() && !qtext(w).isEmpty()) {
            QStyleOptionFocusRect fr;
            fr.initFrom(widget);
            // drawLabel restores the painter, so the font is set again here; measuring with the
            // same font and flags makes the focus rectangle fit the text that was drawn.
            p.setFont(widget->font());
            fr.rect = p.boundingRect(textArea, flags, qtext(w)).adjusted(-1, 0, 1, 0);
            widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fr, &p, widget);
        }
        return;
    }
    // Push buttons and anything else draw as push buttons.
    Colors c = requestColors(w, p, WM_CTLCOLORBTN);
    if (!lookup(hwnd))
        return;
    if (c.fill)
        p.fillRect(r, c.brush);
    QStyleOptionButton opt;
    opt.initFrom(widget);
    opt.rect = r;
    opt.text = qtext(w);
    // A check state set on a push button keeps it drawn as pressed even when nobody holds it down.
    if (button->isDown() || w->buttonCheck)
        opt.state |= QStyle::State_Sunken;
    else
        opt.state |= QStyle::State_Raised;
    if (type == BS_DEFPUSHBUTTON)
        opt.features |= QStyleOptionButton::DefaultButton;
    // BS_FLAT asks for a thin frame instead of a bevel. Qt's flat button draws
    // no frame at all, which leaves a bare caption that does not read as a
    // button, so a flat push button keeps the style's normal face.
    if (w->style & WS_DISABLED)
        opt.state &= ~QStyle::State_Enabled;
    widget->style()->drawControl(QStyle::CE_PushButton, &opt, &p, widget);
}

// Changes the state and asks for a repaint only if the value differs. It sends no message, so
// BM_SETCHECK stays silent; notifying the parent is left to clickButton.
void setCheck(Window* w, int check)
{
    if (w->buttonCheck == check)
        return;
    w->buttonCheck = check;
    if (w->widget)
        w->widget->update();
}

}  // namespace

// Performs a click for the user and for BM_CLICK alike. The automatic types change their state
// before WM_COMMAND is sent, so a handler that asks for BM_GETCHECK sees the new value. After the
// send, w is not touched, because the handler may destroy the button. Disabled buttons do nothing.
void clickButton(HWND hwnd)
{
    Window* w = lookup(hwnd);
    if (!w || w->cls->kind != ClassKind::Button || (w->style & WS_DISABLED))
        return;
    switch (buttonType(w)) {
    case BS_AUTOCHECKBOX:
        // An indeterminate box becomes checked, since only BST_CHECKED leads to unchecked.
        setCheck(w, w->buttonCheck == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        // The states run 0, 1, 2 and back to 0: unchecked, checked, indeterminate, unchecked.
        setCheck(w, (w->buttonCheck + 1) % 3);
        break;
    case BS_AUTORADIOBUTTON:
        // Only the other automatic radio buttons of the group are cleared. Plain BS_RADIOBUTTON
        // controls are left for the program to manage, and the cleared ones send no notification.
        if (w->parent)
            for (Window* o : groupOf(w))
                if (o != w && o->cls->kind == ClassKind::Button && buttonType(o) == BS_AUTORADIOBUTTON)
                    setCheck(o, BST_UNCHECKED);
        setCheck(w, BST_CHECKED);
        break;
    default:
        break;
    }
    if (w->parent)
        SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(w->id, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
}

LRESULT CALLBACK buttonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = lookup(hwnd);
    if (!w)
        return 0;
    auto* button = static_cast<QAbstractButton*>(w->widget.data());
    switch (msg) {
    case WM_PAINT:
        // A QPainter can open on a widget only during a Qt paint event, so a WM_PAINT that comes
        // without one draws nothing.
        if (w->paintEvent && button)
            paintButton(w);
        return 0;
    case BM_GETCHECK:
        return w->buttonCheck;
    case BM_SETCHECK:
        // The mask keeps the two low bits, which are enough for the three BST_ values 0 to 2.
        setCheck(w, int(wParam) & 3);
        return 0;
    case BM_GETSTATE:
        return w->buttonCheck | (button && button->isDown() ? BST_PUSHED : 0) |
               (button && button->hasFocus() ? BST_FOCUS : 0);
    case BM_SETSTATE:
        if (button)
            button->setDown(wParam != 0);
        return 0;
    case BM_SETSTYLE:
        // The low word holds the BS_ bits and is replaced; the high word holds the WS_ bits and
        // stays. A style of 0x50010000 with wParam 1 becomes 0x50010001. applyControlStyle must
        // follow, because a change to or from BS_GROUPBOX alters how the widget takes mouse and
        // focus.
        w->style = (w->style & 0xFFFF0000u) | DWORD(wParam & 0xFFFF);
        applyControlStyle(w);
        if (lParam && button)
            button->update();
        return 0;
    case BM_CLICK:
        clickButton(hwnd);
        return 0;
    // Dialog keyboard handling reads these codes: they tell it which button can carry the default
    // mark and which ones are radio buttons to move between with the arrow keys.
    case WM_GETDLGCODE:
        switch (buttonType(w)) {
        case BS_GROUPBOX:
            return DLGC_STATIC;
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
        case BS_OWNERDRAW:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        default:
            return DLGC_BUTTON;
        }
    // These messages change how the button looks, so it is repainted, and the default handling
    // still runs afterwards.
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (button)
            button->update();
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// ---------------------------------------------------------------- statics

namespace {

void paintStatic(Window* w)
{
    QWidget* widget = w->widget;
    QPainter p(widget);
    QRect r = widget->rect();
    HWND hwnd = w->hwnd;
    UINT type = w->style & SS_TYPEMASK;
    QPalette pal = QApplication::palette();
    // Rectangles and frames take their colours from the palette and return before the parent is
    // asked, so WM_CTLCOLORSTATIC is sent only for icons and text.
    switch (type) {
    case SS_BLACKRECT:
        p.fillRect(r, pal.color(QPalette::WindowText));
        return;
    case SS_GRAYRECT:
        p.fillRect(r, pal.color(QPalette::Mid));
        return;
    case SS_WHITERECT:
        p.fillRect(r, pal.color(QPalette::Light));
        return;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
    case SS_ETCHEDFRAME:
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
        p.setPen(type == SS_BLACKFRAME ? pal.color(QPalette::WindowText)
                 : type == SS_WHITEFRAME ? pal.color(QPalette::Light)
                                         : pal.color(QPalette::Mid));
        // The size is reduced by one because the pen draws on the far edge as well: in a widget 10
        // pixels wide, a rectangle of width 9 covers columns 0 to 9. At full size the right and
        // bottom lines would be clipped.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        return;
    default:
        break;
    }
    Colors c = requestColors(w, p, WM_CTLCOLORSTATIC);
    if ((w = lookup(hwnd)) == nullptr)
        return;
    if (c.fill)
        p.fillRect(r, c.brush);
    // A sunken static gives up one pixel on each side for the edge drawn at the end, so text and
    // icons do not run under it.
    QRect inner = r;
    if (w->style & SS_SUNKEN)
        inner = r.adjusted(1, 1, -1, -1);
    if (type == SS_ICON) {
        if (w->staticIcon) {
            int size = GetSystemMetrics(SM_CXICON);
            QPixmap pm = platform::pixmapOf(w->staticIcon, size);
            // QRect::center rounds down, which the - 1 makes up for. With a 32-pixel icon in a
            // 40-pixel area the centre is 19, and 19 - 15 = 4 leaves four pixels on both sides.
            QPoint at = (w->style & SS_CENTERIMAGE) ? inner.center() - QPoint(size / 2 - 1, size / 2 - 1)
                                                    : inner.topLeft();
            p.drawPixmap(QRect(at, QSize(size, size)), pm);
        }
    } else {
        int flags = mnemonicFlag(w, SS_NOPREFIX);
        switch (type) {
        case SS_CENTER:
            flags |= Qt::AlignHCenter | Qt::TextWordWrap;
            break;
        case SS_RIGHT:
            flags |= Qt::AlignRight | Qt::TextWordWrap;
            break;
        // Without the word-wrap flag these types break lines only where the text itself has a line
        // break.
        case SS_LEFTNOWORDWRAP:
        case SS_SIMPLE:
            flags |= Qt::AlignLeft;
            break;
        default:
            flags |= Qt::AlignLeft | Qt::TextWordWrap;
            break;
        }
        flags |= (w->style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
        drawLabel(p, w, inner, flags, c);
    }
    // The edge comes last so that the background fill cannot cover it. Dark lines at the top and
    // left with light ones at the bottom and right make the area look pressed in.
    if (w->style & SS_SUNKEN) {
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
}

}  // namespace

LRESULT CALLBACK staticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = lookup(hwnd);
    if (!w)
        return 0;
    switch (msg) {
    case WM_PAINT:
        if (w->paintEvent && w->widget)
            paintStatic(w);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The parent hears of clicks only with SS_NOTIFY. Without it applyControlStyle has already
        // made the widget transparent to the mouse, so this case is mainly for messages sent
        // directly.
        if ((w->style & SS_NOTIFY) && w->parent) {
            WORD code = msg == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK;
            SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(w->id, code), reinterpret_cast<LPARAM>(hwnd));
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case STM_SETICON:
    case STM_SETIMAGE: {
        if (msg == STM_SETIMAGE && wParam != IMAGE_ICON && wParam != IMAGE_CURSOR)
            return 0;
        // STM_SETICON carries the handle in wParam, while STM_SETIMAGE carries the image type
        // there and the handle in lParam. The previous handle is returned, not destroyed, so it
        // remains the caller's to release.
        HICON old = w->staticIcon;
        w->staticIcon = reinterpret_cast<HICON>(msg == STM_SETICON ? wParam : WPARAM(lParam));
        if (w->widget)
            w->widget->update();
        return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(w->staticIcon);
    case STM_GETIMAGE:
        return wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(w->staticIcon) : 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_ENABLE:
        if (w->widget)
            w->widget->update();
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// ---------------------------------------------------------------- combo box

namespace {

// The cast relies on createControlWidget having made a ComboWidget for this window. The result is
// null when the widget is gone, so callers check it.
QComboBox* comboOf(Window* w) { return static_cast<QComboBox*>(w->widget.data()); }

// Finds the place after every item that sorts before or equal to s, ignoring case. Adding "b" to
// "A", "B", "C" gives 2, so equal strings keep the order in which they were added. It assumes the
// list is already sorted.
int insertSorted(QComboBox* cb, const QString& s)
{
    int i = 0;
    while (i < cb->count() && QString::compare(cb->itemText(i), s, Qt::CaseInsensitive) <= 0)
        ++i;
    return i;
}

// Searches from the item after the given one, wraps round and tries that item last. With four
// items and after = 1 the order is 2, 3, 0, 1; a negative value starts at 0. Case is ignored, and
// without exact a matching beginning is enough. In an empty list the loop does not run, so the
// modulo never divides by zero.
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

// A classic program gives a combo box a height that includes its drop-down list. Fixing the widget
// to Qt's own hint keeps only the closed box; it has to be repeated when the font changes.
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
        // CB_ADDSTRING sorts only with CBS_SORT and otherwise appends. CB_INSERTSTRING ignores the
        // sort style and uses the given index; -1 or an index past the end appends.
        if (msg == CB_ADDSTRING)
            at = (w->style & CBS_SORT) ? insertSorted(cb, s) : cb->count();
        else
            at = int(wParam) < 0 || int(wParam) > cb->count() ? cb->count() : int(wParam);
        // The list keeps no selection until one is set, whatever Qt's box
        // would pick for a first item.
        int cur = cb->currentIndex();
        cb->insertItem(at, s);
        // The same item stays selected although its index may move. With item 2 selected,
        // inserting at 1 makes it 3, and inserting at 5 leaves it at 2.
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
        // An index outside the list, usually -1, clears the selection. The answer is CB_ERR even
        // then, although the clearing has been done.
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
        // When nothing matches, the present selection stays as it was.
        if (i != CB_ERR)
            cb->setCurrentIndex(i);
        return i;
    }
    case CB_GETITEMDATA: {
        int i = int(wParam);
        if (i < 0 || i >= cb->count())
            return CB_ERR;
        // An item whose data was never set holds an empty QVariant, which reads as 0.
        return LRESULT(cb->itemData(i, Qt::UserRole).toLongLong());
    }
    case CB_SETITEMDATA: {
        int i = int(wParam);
        if (i < 0 || i >= cb->count())
            return CB_ERR;
        // The value is kept with the item as a 64-bit number, so a pointer fits and it moves along
        // when other items are inserted or removed.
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
        // A buffer size of zero has no room for the terminator, and wParam - 1 would wrap round to
        // a huge length.
        if (!wParam || !lParam)
            return 0;
        QByteArray t = cb->currentText().toUtf8();
        // The size includes the terminator: five bytes of text with a size of 4 give three bytes
        // and a null, and 3 is returned.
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
        // The default handling goes first so that the height is measured with the new font. The
        // window is looked up again because w may be stale after the call.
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

// ---------------------------------------------------------------- tooltips

namespace {

// One area with its tip text. The pair hwnd and id identifies it; with TTF_IDISHWND the id is
// itself a window handle, the whole window counts, and rect is not used for hit testing.
struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    std::string text;
};

struct TooltipData {
    std::vector<Tool> tools;
    // Index into tools of the one under the pointer, or -1 for none. It must be reset when an
    // erase shifts the indices.
    int current = -1;
    bool active = true;
    QPoint pos;
    QTimer* delay = nullptr;
};

// Holds one heap-allocated entry for each tooltip window, made on first use by tipOf and freed in
// WM_NCDESTROY.
std::map<HWND, TooltipData*> g_tips;

TooltipData* tipOf(HWND hwnd)
{
    auto it = g_tips.find(hwnd);
    if (it != g_tips.end())
        return it->second;
    auto* d = new TooltipData;
    d->delay = new QTimer;
    d->delay->setSingleShot(true);
    d->delay->setInterval(400);
    // The callback captures the handle rather than the data and finds the entry again when it
    // fires, so a tooltip destroyed in the meantime is simply missed. The active flag and the
    // index are also tested at that moment, since both can change during the delay.
    QObject::connect(d->delay, &QTimer::timeout, [hwnd] {
        auto f = g_tips.find(hwnd);
        if (f == g_tips.end() || !lookup(hwnd))
            return;
        TooltipData* t = f->second;
        if (!t->active || t->current < 0 || t->current >= int(t->tools.size()))
            return;
        const Tool& tool = t->tools[size_t(t->current)];
        Window* target = lookup((tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd);
        QToolTip::showText(t->pos + QPoint(0, 20), QString::fromUtf8(tool.text.c_str()),
                           target ? target->widget.data() : nullptr);
    });
    g_tips[hwnd] = d;
    return d;
}

// The pointer leads into the tools vector, so it is valid only until a tool is added or removed.
Tool* findTool(TooltipData* d, const TOOLINFOA* ti)
{
    if (!ti)
        return nullptr;
    for (Tool& t : d->tools)
        if (t.hwnd == ti->hwnd && t.id == ti->uId)
            return &t;
    return nullptr;
}

// The text pointer can instead be a callback marker or a resource number; neither is an address
// that can be read, so both give an empty text, as null does.
std::string toolText(const TOOLINFOA* ti)
{
    if (!ti->lpszText || ti->lpszText == LPSTR_TEXTCALLBACK || IS_INTRESOURCE(ti->lpszText))
        return {};
    return ti->lpszText;
}

// Drives the tip from the mouse messages a program passes on. Entering a tool starts the delay,
// leaving it hides the tip, and a mouse button message hides the tip and forgets the tool, so the
// next move over it starts a new delay.
void relay(HWND tip, TooltipData* d, const MSG* m)
{
    if (m->message != WM_MOUSEMOVE && !(m->message >= WM_LBUTTONDOWN && m->message <= WM_MBUTTONDBLCLK))
        return;
    if (m->message != WM_MOUSEMOVE) {
        d->delay->stop();
        d->current = -1;
        QToolTip::hideText();
        return;
    }
    POINT pt{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
    int found = -1;
    // The first matching tool wins, so where rectangles overlap, the one added earlier is shown.
    for (size_t i = 0; i < d->tools.size(); ++i) {
        const Tool& t = d->tools[i];
        if (t.flags & TTF_IDISHWND) {
            if (reinterpret_cast<HWND>(t.id) == m->hwnd) {
                found = int(i);
                break;
            }
        } else if (t.hwnd == m->hwnd && PtInRect(&t.rect, pt)) {
            found = int(i);
            break;
        }
    }
    POINT screen = pt;
    ClientToScreen(m->hwnd, &screen);
    d->pos = QPoint(screen.x, screen.y);
    // Moving within the same tool updates the position but does not restart the timer: the delay
    // counts from entering the tool, and the tip appears where the pointer was last.
    if (found == d->current)
        return;
    d->current = found;
    QToolTip::hideText();
    d->delay->stop();
    if (found >= 0)
        d->delay->start();
}

}  // namespace

LRESULT CALLBACK tooltipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!lookup(hwnd))
        return 0;
    // The cast suits only the messages that pass a tool; TTM_RELAYEVENT and TTM_SETDELAYTIME read
    // lParam in their own way.
    auto* ti = reinterpret_cast<TOOLINFOA*>(lParam);
    switch (msg) {
    case TTM_ADDTOOL: {
        if (!ti)
            return FALSE;
        TooltipData* d = tipOf(hwnd);
        Tool t;
        t.flags = ti->uFlags;
        t.hwnd = ti->hwnd;
        t.id = ti->uId;
        t.rect = ti->rect;
        t.text = toolText(ti);
        // Adding a tool that exists already replaces it in place, so there are no duplicates and
        // current still points to the same tool.
        if (Tool* old = findTool(d, ti))
            *old = t;
        else
            d->tools.push_back(t);
        return TRUE;
    }
    case TTM_DELTOOL: {
        TooltipData* d = tipOf(hwnd);
        for (size_t i = 0; ti && i < d->tools.size(); ++i)
            if (d->tools[i].hwnd == ti->hwnd && d->tools[i].id == ti->uId) {
                d->tools.erase(d->tools.begin() + long(i));
                // Tools behind the erased one move down by one, so the old index could now name a
                // different tool.
                d->current = -1;
                break;
            }
        return 0;
    }
    case TTM_UPDATETIPTEXT: {
        TooltipData* d = tipOf(hwnd);
        if (Tool* t = findTool(d, ti)) {
            t->text = toolText(ti);
            // A visible tip is redrawn at once, but only if it belongs to the tool whose text
            // changed.
            if (d->current >= 0 && &d->tools[size_t(d->current)] == t && QToolTip::isVisible())
                QToolTip::showText(d->pos + QPoint(0, 20), QString::fromUtf8(t->text.c_str()));
        }
        return 0;
    }
    case TTM_NEWTOOLRECT:
        if (Tool* t = findTool(tipOf(hwnd), ti))
            t->rect = ti->rect;
        return 0;
    case TTM_GETTEXT:
        if (Tool* t = findTool(tipOf(hwnd), ti)) {
            if (ti->lpszText) {
                // wParam is the buffer size with the terminator; when it is 0 the limit is 79
                // bytes and a null, 80 in all. The return value is the full text length, even if
                // less was copied.
                size_t n = std::min(t->text.size(), size_t(wParam ? wParam - 1 : 79));
                std::memcpy(ti->lpszText, t->text.data(), n);
                ti->lpszText[n] = 0;
            }
            return LRESULT(t->text.size());
        }
        return 0;
    case TTM_GETTOOLINFO:
        if (Tool* t = findTool(tipOf(hwnd), ti)) {
            ti->uFlags = t->flags;
            ti->rect = t->rect;
            return TRUE;
        }
        return FALSE;
    case TTM_GETTOOLCOUNT:
        return LRESULT(tipOf(hwnd)->tools.size());
    case TTM_ACTIVATE:
        // A delay already running need not be stopped here, because the timer callback checks
        // active before it shows anything.
        tipOf(hwnd)->active = wParam != 0;
        if (!wParam)
            QToolTip::hideText();
        return 0;
    case TTM_POP:
        // The current tool is kept, so the tip does not return until the pointer leaves the tool
        // or a button message resets it.
        tipOf(hwnd)->delay->stop();
        QToolTip::hideText();
        return 0;
    case TTM_SETDELAYTIME:
        if (LOWORD(lParam) > 0)
            tipOf(hwnd)->delay->setInterval(LOWORD(lParam));
        return 0;
    case TTM_SETMAXTIPWIDTH:
        return -1;
    case TTM_RELAYEVENT:
        if (lParam)
            relay(hwnd, tipOf(hwnd), reinterpret_cast<const MSG*>(lParam));
        return 0;
    case WM_NCDESTROY: {
        // The map is searched directly because tipOf would create a new entry for a window that is
        // going away. The timer is released with deleteLater, which is allowed even while its own
        // signal is being handled.
        auto it = g_tips.find(hwnd);
        if (it != g_tips.end()) {
            if (it->second->current >= 0)
                QToolTip::hideText();
            it->second->delay->deleteLater();
            delete it->second;
            g_tips.erase(it);
        }
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// ---------------------------------------------------------------- widgets

QWidget* createControlWidget(ClassKind kind, QWidget* parent, Window* w)
{
    switch (kind) {
    case ClassKind::Button: {
        auto* b = new ButtonWidget(parent);
        b->setFocusPolicy(Qt::StrongFocus);
        return b;
    }
    case ClassKind::Static:
        return new StaticWidget(parent);
    case ClassKind::ComboBox: {
        auto* cb = new ComboWidget(parent);
        cb->setFocusPolicy(Qt::StrongFocus);
        cb->setMaxVisibleItems(30);
        return cb;
    }
    case ClassKind::Tooltip:
    default: {
        auto* t = new TooltipWidget(parent);
        // The tip text is shown through QToolTip; this widget only stands behind the handle and
        // must not appear on the screen itself.
        t->setAttribute(Qt::WA_DontShowOnScreen, true);
        return t;
    }
    }
}

// Brings the widget in line with w->style. It has to run again after a style change, as
// BM_SETSTYLE does, because Qt keeps its own copy of the mouse, focus and enabled settings.
void applyControlStyle(Window* w)
{
    QWidget* widget = w->widget;
    if (!widget)
        return;
    switch (w->cls->kind) {
    case ClassKind::Button: {
        bool group = buttonType(w) == BS_GROUPBOX;
        // A group box is only a frame: clicks go to what lies under it.
        widget->setAttribute(Qt::WA_TransparentForMouseEvents, group);
        widget->setFocusPolicy(group ? Qt::NoFocus : Qt::StrongFocus);
        break;
    }
    case ClassKind::Static:
        // A static without SS_NOTIFY lets the mouse through to its parent.
        widget->setAttribute(Qt::WA_TransparentForMouseEvents, !(w->style & SS_NOTIFY));
        widget->setFocusPolicy(Qt::NoFocus);
        break;
    case ClassKind::ComboBox:
        fitComboHeight(w);
        break;
    default:
        break;
    }
    if (w->parent)
        widget->setEnabled(!(w->style & WS_DISABLED));
    widget->update();
}

}  // namespace platform::user
