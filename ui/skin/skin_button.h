// The skinned push button. Its settings say which bitmap shows the button in
// each state and how the bitmap is cut and scaled; the owner writes them on
// the button before binding it to its control. Bound to a push button, it
// makes it owner-drawn and draws its face from the bitmap of its state
// (focus, press, hover) through an off-screen buffer, with the caption
// centred on top.
#pragma once

#include "afxwin.h"
#include "resource.h"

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

    BOOL m_bHover;     // the pointer rests on the button
    BOOL m_bTracking;  // hover and leave tracking asked for, no leave yet
    BOOL m_bFocused;   // the button had the focus at its last draw

    virtual void PreSubclassWindow();
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
    // Draws the face and the caption into pDC. nState holds the ODS_ bits.
    void DrawSkin(CDC* pDC, UINT nState, CRect rcItem, BOOL bFocus, const CString& strText);

    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMouseHover(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
