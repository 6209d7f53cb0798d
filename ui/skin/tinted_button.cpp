/*
 * Holds one brush per control, made by SetBackColor and returned by CtlColor.
 */
#include "tinted_button.h"

BEGIN_MESSAGE_MAP(CTintedButton, CButton)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CTintedButton::CTintedButton() : m_crBack(0) {}

CTintedButton::~CTintedButton()
{
    m_brBack.DeleteObject();
}

void CTintedButton::SetBackColor(COLORREF cr)
{
    m_crBack = cr;
    m_brBack.DeleteObject();
    m_brBack.Attach(::CreateSolidBrush(cr));
}

HBRUSH CTintedButton::CtlColor(CDC* pDC, UINT nCtlColor)
{
    pDC->SetBkMode(TRANSPARENT);
    // Until SetBackColor runs this is NULL, and MFC then asks the parent.
    return (HBRUSH)m_brBack.GetSafeHandle();
}
