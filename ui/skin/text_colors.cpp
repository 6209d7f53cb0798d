/*
 * Picks a static text's colour by testing its start against a fixed caption table; the first match
 * settles it.
 */
#include "text_colors.h"

#include <cstring>

// The captions of the main window, in the order they are tried.
static const char* const s_captionTexts[] = {
    "Audio Device",
    "Input Pin",
    "Appearance information",
    "Output File:",
    "Recording time:",
    "Output Type",
    "Wave",
    "Channel",
    "Bit Per Sample",
    "Sample Per",
    "Khz",
    "WMA",
    "Profile",
    "MP3",
    "Audio Bit rate",
};

BOOL IsSkinCaptionText(LPCTSTR lpszText)
{
    if (lpszText == NULL)
        return FALSE;
    for (const char* caption : s_captionTexts) {
        // Only the caption's own length is compared, case-sensitively: "Khz" checks three
        // characters, so "Khz:" matches and "44 Khz" does not.
        if (strncmp(lpszText, caption, strlen(caption)) == 0)
            return TRUE;
    }
    return FALSE;
}

COLORREF SkinTextColor(LPCTSTR lpszText)
{
    return IsSkinCaptionText(lpszText) ? SKIN_CAPTION_COLOR : SKIN_VALUE_COLOR;
}
