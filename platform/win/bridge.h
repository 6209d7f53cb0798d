// Internal joints between the pieces of the system interface: the window
// manager (windows, messages, controls, dialogs), GDI (device contexts,
// bitmaps, fonts, brushes, icons, cursors) and automation (the control
// container). Only platform/ sources include this header; it is the one place
// where Qt types meet the system's handles.
#pragma once

#include <string>

#include "wintypes.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QPixmap>

#include <functional>

class QPainter;
class QWidget;

namespace platform {

// ---- provided by the window manager (user side) ----

// The widget behind a window handle, or nullptr for an invalid handle.
QWidget* widgetOf(HWND hwnd);
// The handle of a widget that backs a window, or NULL.
HWND handleOf(const QWidget* widget);
// The accessibility role (a QAccessible::Role) that a window's built-in
// class gives it with its current style, or -1 for a window of a class that
// the application registered, or a handle that names no window.
int builtinClassRole(HWND hwnd);

// ---- provided by GDI ----

// A control's text as shown without its mnemonic marks: "&x" is x (the
// underlined key), "&&" a literal '&'.
QString withoutMnemonics(const QString& text);

// A device context that draws with an existing painter (inside a paint
// event). The DC does not own the painter. Deleted with deleteDC.
HDC createPainterDC(QPainter* painter, QWidget* widget);
// A device context that only measures text (GetDC outside painting).
HDC createMeasureDC(QWidget* widget);
// Releases a DC made by either function above.
void deleteDC(HDC hdc);

// The Qt font for a font handle (the stock default GUI font for NULL).
QFont qfontOf(HFONT font);
// The font handle of the system's default GUI font (a stock object).
HFONT defaultGuiFont();
// Dialog base units of a font: average width of A-Z a-z, and text height,
// in pixels, as the system computes them for dialog templates.
SIZE baseUnitsOf(HFONT font);

// The solid colour of a brush; false for the hollow (NULL) brush or an
// invalid handle.
bool brushColor(HBRUSH brush, QColor* color);

// Colour conversions.
QColor qcolorOf(COLORREF cr);
COLORREF colorrefOf(const QColor& c);

// The image of a bitmap handle, or nullptr.
QImage* imageOf(HBITMAP bitmap);
// A pixmap of an icon at the given size (the closest image it holds).
QPixmap pixmapOf(HICON icon, int size);
// The Qt cursor of a cursor handle.
QCursor qcursorOf(HCURSOR cursor);

// Makes the system colours the colours of every widget (the application's
// palette, over the desktop theme's) and fixes the widget style. Safe to call
// more than once; does nothing before the application exists.
void installSystemLook();

// ---- provided by the accessibility layer ----

// Lets the windows' widgets answer assistive technologies with the roles,
// names and states of their window classes. Safe to call more than once.
void installAccessibility();
// A window's widget is complete: an interface that Qt made for it while it
// was being built gives way to the window's own.
void accessibleWindowCreated(QWidget* widget);
// The text of a window changed from oldText: its name, and for a window that
// shows text (labels, fields, links) the text that a screen reader's review
// reads. Call only on a real change.
void accessibleTextChanged(QWidget* widget, const std::string& oldText);
// A check box or radio button was checked or cleared.
void accessibleCheckChanged(QWidget* widget);
// The items of a list (a combo box's drop-down list) changed while it may be
// closed: the items that were read are dropped and the list's children are
// announced anew.
void accessibleListChanged(QWidget* list);
// Tests watch what the accessibility layer announces (the widget and the
// QAccessible::Event), whether or not an assistive technology listens; an
// empty function stops watching.
typedef std::function<void(QObject* object, int event)> AccessibleEventObserver;
void setAccessibleEventObserver(AccessibleEventObserver observer);

// ---- provided by automation (the control container) ----

// True if a dialog item's class names a control by CLSID (starts with '{').
bool isControlClassName(const char* className);

}  // namespace platform
