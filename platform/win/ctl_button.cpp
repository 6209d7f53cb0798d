// The BUTTON class: push, default push, check, radio, group box and
// owner-drawn buttons. The procedure paints each kind itself, with the
// colours that the parent answers (WM_CTLCOLORBTN / WM_CTLCOLORSTATIC), and
// an owner-drawn button asks its parent to draw it (WM_DRAWITEM). It owns a
// press from start to end: the left button or Space goes down (the button is
// drawn pushed), the pointer leaves and comes back while the mouse button is
// held (drawn pushed only while inside), the release inside (or Space's)
// clicks: BN_CLICKED to the parent. Losing the focus or being disabled ends
// a press without a click.
#include "ctl_internal.h"
#include "wingdi.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace platform::user {

namespace {

// Everything a button does comes through its procedure; the widget paints
// only in its WM_PAINT.
class ButtonBase : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {}
};

using ButtonWidget = Hosted<ButtonBase>;

UINT buttonType(const Window* w)
{
    return w->style & BS_TYPEMASK;
}

// The check state of a button (BST_*).
int checkOf(Window* w)
{
    ButtonState* b = stateOf<ButtonState>(w);
    return b ? b->check : BST_UNCHECKED;
}

bool pushedOf(Window* w)
{
    ButtonState* b = stateOf<ButtonState>(w);
    return b && b->pushed;
}

void setPushed(Window* w, bool pushed)
{
    ButtonState* b = stateOf<ButtonState>(w);
    if (!b || b->pushed == pushed)
        return;
    b->pushed = pushed;
    if (w->widget)
        w->widget->update();
}

// Ends a press under way without a click.
void cancelPress(Window* w)
{
    if (ButtonState* b = stateOf<ButtonState>(w))
        b->mouseDown = b->spaceDown = false;
    setPushed(w, false);
}

// ---------------------------------------------------------------- painting
//
// One paint routine per button kind, each called with the painter of the
// paint event and the button's type.

using ButtonPainter = void (*)(Window* w, QPainter& p, UINT type);

void paintOwnerDrawn(Window* w, QPainter& p, UINT)
{
    QWidget* widget = w->widget;
    QRect r = widget->rect();
    HWND hwnd = w->hwnd;
    HDC dc = nullptr;
    requestColors(w, p, WM_CTLCOLORBTN, &dc);
    if ((w = lookup(hwnd)) == nullptr) {
        platform::deleteDC(dc);
        return;
    }
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = UINT(w->id);
    dis.itemAction = ODA_DRAWENTIRE;
    if (pushedOf(w))
        dis.itemState |= ODS_SELECTED;
    if (hasKeyboardFocus(w))
        dis.itemState |= ODS_FOCUS;
    if (w->style & WS_DISABLED)
        dis.itemState |= ODS_DISABLED;
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    dis.rcItem = RECT{0, 0, r.width(), r.height()};
    if (w->parent)
        SendMessageA(w->parent, WM_DRAWITEM, WPARAM(w->id), reinterpret_cast<LPARAM>(&dis));
    platform::deleteDC(dc);
}

void paintGroupBox(Window* w, QPainter& p, UINT)
{
    QWidget* widget = w->widget;
    QRect r = widget->rect();
    HWND hwnd = w->hwnd;
    Colors c = requestColors(w, p, WM_CTLCOLORSTATIC);
    if (!lookup(hwnd))
        return;
    QFontMetrics fm(widget->font());
    int th = fm.height();
    QRect frame = r.adjusted(0, th / 2 - 1, 0, 0);
    QPalette pal = QApplication::palette();
    p.setPen(pal.color(QPalette::Mid));
    p.drawRect(frame.adjusted(0, 0, -2, -2));
    p.setPen(pal.color(QPalette::Light));
    p.drawRect(frame.adjusted(1, 1, -1, -1));
    // The caption sits on the top line. A paint that does not reach that
    // line (a control inside the box being redrawn: a text that changes
    // every second) leaves it as it is, without laying the caption out.
    const QRect captionLine(r.left(), r.top(), r.width(), th + 2);
    if (w->paintEvent && !w->paintEvent->region().intersects(captionLine))
        return;
    QString t = qtext(w);
    if (!t.isEmpty()) {
        int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
        QRect textArea = r.adjusted(7, 0, -7, 0);
        p.setFont(widget->font());
        QRect label = p.boundingRect(textArea, flags, t).adjusted(-1, 0, 1, 1);
        p.fillRect(label, c.fill ? c.brush : pal.color(QPalette::Window));
        drawLabel(p, w, textArea, flags, c);
    }
}

// Check boxes (two- and three-state) and radio buttons: the indicator, then
// the text beside it.
void paintCheckOrRadio(Window* w, QPainter& p, UINT type)
{
    QWidget* widget = w->widget;
    QRect r = widget->rect();
    HWND hwnd = w->hwnd;
    Colors c = requestColors(w, p, WM_CTLCOLORSTATIC);
    if (!lookup(hwnd))
        return;
    if (c.fill)
        p.fillRect(r, c.brush);
    const int box = 13;
    bool leftText = w->style & BS_LEFTTEXT;
    QStyleOptionButton opt;
    opt.initFrom(widget);
    opt.rect = QRect(leftText ? r.width() - box : 0, (r.height() - box) / 2, box, box);
    opt.state &= ~QStyle::State_HasFocus;
    int check = checkOf(w);
    opt.state |= check == BST_CHECKED         ? QStyle::State_On
                 : check == BST_INDETERMINATE ? QStyle::State_NoChange
                                              : QStyle::State_Off;
    if (pushedOf(w))
        opt.state |= QStyle::State_Sunken;
    bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    widget->style()->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &opt, &p,
                                   widget);
    QRect textArea = leftText ? r.adjusted(0, 0, -(box + 4), 0) : r.adjusted(box + 4, 0, 0, 0);
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic |
                ((w->style & BS_MULTILINE) ? Qt::TextWordWrap : Qt::TextSingleLine) |
                ((w->style & BS_CENTER) == BS_CENTER ? Qt::AlignHCenter
                 : (w->style & BS_RIGHT)             ? Qt::AlignRight
                                                     : Qt::AlignLeft);
    drawLabel(p, w, textArea, flags, c);
    if (hasKeyboardFocus(w) && !qtext(w).isEmpty()) {
        // The dotted rectangle goes round the text, a pixel away from it.
        p.setFont(widget->font());
        QRect text = p.boundingRect(textArea, flags, qtext(w)).adjusted(-1, 0, 1, 1);
        drawFocusRect(p, widget, text.intersected(r));
    }
}

// Push and default push buttons.
void paintPushButton(Window* w, QPainter& p, UINT type)
{
    QWidget* widget = w->widget;
    QRect r = widget->rect();
    HWND hwnd = w->hwnd;
    Colors c = requestColors(w, p, WM_CTLCOLORBTN);
    if (!lookup(hwnd))
        return;
    if (c.fill)
        p.fillRect(r, c.brush);
    QStyleOptionButton opt;
    opt.initFrom(widget);
    opt.rect = r;
    opt.text = qtext(w);
    if (pushedOf(w) || checkOf(w))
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
    // The focus shows as the system shows it, a dotted rectangle inside the
    // edge, not as the style's own cue (which Qt shows only after keyboard
    // navigation of its own).
    opt.state &= ~QStyle::State_HasFocus;
    widget->style()->drawControl(QStyle::CE_PushButton, &opt, &p, widget);
    if (hasKeyboardFocus(w))
        drawFocusRect(p, widget, r.adjusted(3, 3, -3, -3));
}

// The paint routine of each button type.
struct ButtonKind {
    UINT type;
    ButtonPainter paint;
};

const ButtonKind kButtonKinds[] = {
    {BS_PUSHBUTTON, paintPushButton},     {BS_DEFPUSHBUTTON, paintPushButton},     {BS_CHECKBOX, paintCheckOrRadio},
    {BS_AUTOCHECKBOX, paintCheckOrRadio}, {BS_3STATE, paintCheckOrRadio},          {BS_AUTO3STATE, paintCheckOrRadio},
    {BS_RADIOBUTTON, paintCheckOrRadio},  {BS_AUTORADIOBUTTON, paintCheckOrRadio}, {BS_GROUPBOX, paintGroupBox},
    {BS_OWNERDRAW, paintOwnerDrawn},
};

void paintButton(Window* w)
{
    QPainter p(w->widget);
    UINT type = buttonType(w);
    // A type without a routine of its own draws as a push button.
    ButtonPainter paint = paintPushButton;
    for (const ButtonKind& kind : kButtonKinds)
        if (kind.type == type)
            paint = kind.paint;
    paint(w, p, type);
}

void setCheck(Window* w, int check)
{
    ButtonState* b = stateOf<ButtonState>(w);
    if (!b || b->check == check)
        return;
    b->check = check;
    if (w->widget) {
        w->widget->update();
        platform::accessibleCheckChanged(w->widget);
    }
}

}  // namespace

void clickButton(HWND hwnd)
{
    Window* w = lookup(hwnd);
    if (!w || !isBuiltinClass(w->cls, buttonProc) || (w->style & WS_DISABLED))
        return;
    switch (buttonType(w)) {
    case BS_AUTOCHECKBOX:
        setCheck(w, checkOf(w) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        setCheck(w, (checkOf(w) + 1) % 3);
        break;
    case BS_AUTORADIOBUTTON:
        if (w->parent)
            for (Window* o : groupOf(w))
                if (o != w && isBuiltinClass(o->cls, buttonProc) && buttonType(o) == BS_AUTORADIOBUTTON)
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
    QWidget* button = w->widget;
    ButtonState* b = stateOf<ButtonState>(w);
    switch (msg) {
    case WM_PAINT:
        if (w->paintEvent && button)
            paintButton(w);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The widget has the mouse until the release (Qt gives it to the
        // widget that took the press).
        if (b && buttonType(w) != BS_GROUPBOX) {
            b->mouseDown = true;
            setPushed(w, true);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (b && b->mouseDown && button)
            setPushed(w, button->rect().contains(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_LBUTTONUP:
        if (b && b->mouseDown) {
            b->mouseDown = false;
            bool click = b->pushed;
            setPushed(w, false);
            if (click)
                clickButton(hwnd);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam != VK_SPACE)
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        if (b && !(lParam & (1L << 30))) {
            b->spaceDown = true;
            setPushed(w, true);
        }
        return 0;
    case WM_KEYUP:
        if (wParam != VK_SPACE)
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        if (b && b->spaceDown) {
            b->spaceDown = false;
            setPushed(w, false);
            clickButton(hwnd);
        }
        return 0;
    case BM_GETCHECK:
        return checkOf(w);
    case BM_SETCHECK:
        setCheck(w, int(wParam) & 3);
        return 0;
    case BM_GETSTATE:
        return checkOf(w) | (pushedOf(w) ? BST_PUSHED : 0) | (button && button->hasFocus() ? BST_FOCUS : 0);
    case BM_CLICK:
        clickButton(hwnd);
        return 0;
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
    case WM_ENABLE:
    case WM_KILLFOCUS:
        cancelPress(w);
        if (button)
            button->update();
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case WM_SETFOCUS:
        if (button)
            button->update();
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

QWidget* createButtonWidget(QWidget* parent, Window* w)
{
    w->state.emplace<ButtonState>();
    auto* b = new ButtonWidget(parent);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

void applyButtonStyle(Window* w)
{
    QWidget* widget = w->widget;
    bool group = buttonType(w) == BS_GROUPBOX;
    // A group box is only a frame: clicks go to what lies under it.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, group);
    widget->setFocusPolicy(group ? Qt::NoFocus : Qt::StrongFocus);
}

// A check box, a radio button, a group box as a named grouping, otherwise a
// push button (owner-drawn ones too).
QAccessible::Role buttonRole(HWND, DWORD style)
{
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        return QAccessible::CheckBox;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return QAccessible::RadioButton;
    case BS_GROUPBOX:
        return QAccessible::Grouping;
    default:
        return QAccessible::Button;
    }
}

}  // namespace platform::user
