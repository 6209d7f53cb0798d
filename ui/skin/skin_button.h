// The skinned push button. Its settings say which bitmap shows the button in
// each state and how the bitmap is cut and scaled; the owner writes them on
// the button before binding it to its control.
#pragma once

#include "afxwin.h"
#include "res/resource.h"

// The settings of one skin button: corner size in pixels, a bitmap resource
// id per state (0 = no bitmap for that state) and whether the edges are
// stretched (TRUE) or tiled (FALSE). Only the low 16 bits of an id are used.
struct SkinBitmapSet {
    int m_nCornerX;
    int m_nCornerY;
    UINT m_nBmpNormal;
    UINT m_nBmpFocus;
    UINT m_nBmpHover;
    UINT m_nBmpPressed;
    BOOL m_bStretch;
};

class CSkinButton : public CButton, public SkinBitmapSet {
public:
    CSkinButton();
    virtual ~CSkinButton();
};
