// Dialog templates as C++ data. A program describes each dialog with a
// DLGTEMPLATE_DATA (position and size in dialog units, caption, font) and an
// array of DLGITEM_DATA, and registers it under its resource id; the dialog
// functions and CDialog find the template by that id.
#pragma once

#include "wintypes.h"

// One control of a dialog template. Geometry is in dialog units.
typedef struct tagDLGITEM_DATA {
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    int id;
    // "BUTTON", "STATIC", "COMBOBOX", another registered class, or a control
    // named by its CLSID "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
    const char* className;
    // The control's text, or MAKEINTRESOURCE(iconId) for an SS_ICON static.
    const char* text;
} DLGITEM_DATA;

// A dialog: its own style, geometry in dialog units, caption, font (used
// when the style has DS_SETFONT, and for the dialog units) and its items.
typedef struct tagDLGTEMPLATE_DATA {
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    const char* caption;
    WORD pointSize;
    WORD weight;
    BYTE italic;
    BYTE charset;
    const char* faceName;
    const DLGITEM_DATA* items;
    int itemCount;
    BOOL extended;
} DLGTEMPLATE_DATA;

// Registers a dialog template under a resource id. The template must stay
// alive for the life of the program (static data). A later registration
// under the same id replaces the earlier one. The language is recorded but
// lookups go by id alone.
void RegisterDialogTemplate(UINT id, const DLGTEMPLATE_DATA* tpl, WORD language = 0);

// The template registered under an id, or NULL.
const DLGTEMPLATE_DATA* FindDialogTemplate(UINT id);
