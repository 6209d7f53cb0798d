// The dialog template most window tests open: a modal frame with a caption
// and a system menu, in 9-point (or the given size) Times New Roman, at the
// given place and size in dialog units, holding the given items.
#pragma once

#include <cstddef>

#include "dlgtemplate.h"
#include "wingdi.h"
#include "winuser.h"

template <std::size_t N>
constexpr DLGTEMPLATE_DATA ModalTemplate(const char* caption, short cx, short cy, const DLGITEM_DATA (&items)[N],
                                         WORD pointSize = 9, short x = 0, short y = 0)
{
    return {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
            0,
            x,
            y,
            cx,
            cy,
            caption,
            pointSize,
            FW_NORMAL,
            FALSE,
            DEFAULT_CHARSET,
            "Times New Roman",
            items,
            int(N),
            TRUE};
}
