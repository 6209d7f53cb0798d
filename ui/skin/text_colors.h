// The text-colour rule of the main window's texts that ask their parent for a
// colour (the sunken statics, the group boxes, the radio buttons): a text
// that begins with one of the window's caption texts is a caption and is
// drawn near-black; any other text (the output path, the elapsed time) is a
// value and is drawn blue. Eight of the fifteen captions are CSkinLabels,
// which paint themselves and never ask.
#pragma once

#include "afxwin.h"

#define SKIN_CAPTION_COLOR RGB(25, 26, 24)
#define SKIN_VALUE_COLOR RGB(0, 0, 238)

// TRUE when lpszText begins with one of the caption texts. A text shorter
// than a caption never matches it.
BOOL IsSkinCaptionText(LPCTSTR lpszText);

// The colour of a static text by the rule above.
COLORREF SkinTextColor(LPCTSTR lpszText);
