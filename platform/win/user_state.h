// What a window of a built-in class keeps besides what every window has:
// a button's check state, a static's icon, a tooltip's tools, a dialog's
// font, default button and result. A window holds the record of its class
// (Window::state); windows of other classes hold none.
#pragma once

#include "wintypes.h"
#include "winuser.h"

#include <QPoint>

#include <string>
#include <variant>
#include <vector>

class QEventLoop;
class QTimer;

namespace platform::user {

struct ButtonState {
    int check = 0;        // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE
    bool pushed = false;  // drawn pressed (BST_PUSHED)
    // A press under way: the left button went down on the button (it has
    // the mouse until the release), or Space did.
    bool mouseDown = false;
    bool spaceDown = false;
};

struct StaticState {
    HICON icon = nullptr;  // the icon of an SS_ICON static
};

// One tool of a tooltip control: a window (TTF_IDISHWND) or a rectangle of
// one, and its text.
struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    std::string text;
};

struct TooltipState {
    std::vector<Tool> tools;
    int current = -1;  // the tool under the mouse, or -1
    bool active = true;
    QPoint pos;               // where the mouse was, in screen coordinates
    QTimer* delay = nullptr;  // shows the current tool's text when it fires
};

// A modal loop that runs a dialog. It lives with the call that runs the
// loop, so the result that ended the loop outlives the dialog's window.
struct ModalLoop {
    QEventLoop* loop = nullptr;
    INT_PTR result = -1;
};

struct DialogState {
    HFONT ownedFont = nullptr;  // the template's font, deleted with the dialog
    SIZE baseUnits{0, 0};       // the dialog units of that font
    int defId = 0;              // the default button set by DM_SETDEFID
    bool ended = false;         // EndDialog was called
    INT_PTR result = -1;        // the result EndDialog gave
    ModalLoop* modal = nullptr;
};

using ClassState = std::variant<std::monostate, ButtonState, StaticState, TooltipState, DialogState>;

}  // namespace platform::user
