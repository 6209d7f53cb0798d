// A button-class control (group box, radio button) that answers its colour
// request with a solid brush of its own colour and a transparent text
// background; the parent chooses the text colour.
#pragma once

#include "afxwin.h"

class CTintedButton : public CButton {
public:
    CTintedButton();
    virtual ~CTintedButton();

    // Called once, after the control is bound.
    void SetBackColor(COLORREF cr);

protected:
    CBrush m_brBack;
    COLORREF m_crBack;

    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()
};
