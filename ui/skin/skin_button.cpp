#include "ui/skin/skin_button.h"

CSkinButton::CSkinButton()
{
    m_nCornerX = 3;
    m_nCornerY = 3;
    m_nBmpNormal = IDB_SKIN_NORMAL;
    m_nBmpFocus = IDB_SKIN_FOCUS;
    m_nBmpHover = IDB_SKIN_HOVER;
    m_nBmpPressed = IDB_SKIN_PRESSED;
    m_bStretch = TRUE;
}

CSkinButton::~CSkinButton()
{
}
