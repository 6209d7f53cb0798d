// Shared by the built-in control classes (ctl_*.cpp): the colours that a
// parent gives a control for one paint, the control's text drawn with them,
// and each class's widget, style update and accessibility role.
#pragma once

#include "user_internal.h"

#include <QColor>
#include <QString>

class QPainter;
class QRect;

namespace platform::user {

// The colours that the parent gives a control for one paint, read back from
// the DC after the parent answered the colour request.
struct Colors {
    bool fill = false;
    QColor brush;
    QColor text;
    bool opaque = false;
    QColor back;
};

// Asks the parent for the colours of one paint (msg is one of the
// WM_CTLCOLOR* requests); with keepDC the DC that the parent coloured is
// handed out instead of deleted.
Colors requestColors(Window* w, QPainter& p, UINT msg, HDC* keepDC = nullptr);

// The window text as a Qt string.
QString qtext(const Window* w);

// Draws a control's text in a rectangle with the DC's colours: the text
// colour, and with OPAQUE the background colour behind the text.
void drawLabel(QPainter& p, const Window* w, const QRect& r, int flags, const Colors& c);

// Whether the control has the keyboard focus as GetFocus tells it: the
// window's focus child counts even while Qt does not see the window active.
bool hasKeyboardFocus(const Window* w);

// Draws the system's dotted focus rectangle (DrawFocusRect) over the
// pixels of r with the painter of a paint.
void drawFocusRect(QPainter& p, QWidget* widget, const QRect& r);

// Qt::TextShowMnemonic unless the style has the class's no-prefix bit.
int mnemonicFlag(const Window* w, DWORD noPrefixBit);

// Each control class's widget, what a style change does to it and the
// accessibility role of its windows: the fields of the class's row in the
// table of built-in classes (user_class.cpp).
QWidget* createButtonWidget(QWidget* parent, Window* w);
void applyButtonStyle(Window* w);
QAccessible::Role buttonRole(HWND hwnd, DWORD style);
QWidget* createStaticWidget(QWidget* parent, Window* w);
void applyStaticStyle(Window* w);
QAccessible::Role staticRole(HWND hwnd, DWORD style);
QWidget* createComboWidget(QWidget* parent, Window* w);
void applyComboStyle(Window* w);
QAccessible::Role comboRole(HWND hwnd, DWORD style);
QWidget* createTooltipWidget(QWidget* parent, Window* w);
QAccessible::Role tooltipRole(HWND hwnd, DWORD style);

}  // namespace platform::user
