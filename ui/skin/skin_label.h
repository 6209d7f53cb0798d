// A static label that paints its own text, centred, in its parent's font and
// its own colour, and paints no background, so the picture under it shows.
#pragma once

#include "afxwin.h"

class CSkinLabel : public CStatic {
public:
    CSkinLabel();
    virtual ~CSkinLabel();

    // The colour OnPaint draws the text in: black unless the owner sets
    // another before the label paints (the main window keeps black).
    COLORREF m_crText;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};
