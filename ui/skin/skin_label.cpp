/*
 * Paints the label's text straight over whatever is already behind it, on each WM_PAINT.
 */
#include "skin_label.h"

BEGIN_MESSAGE_MAP(CSkinLabel, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

CSkinLabel::CSkinLabel() : m_crText(RGB(0, 0, 0)) {}

CSkinLabel::~CSkinLabel() {}

void CSkinLabel::OnPaint()
{
    CPaintDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    dc.SetBkMode(TRANSPARENT);

    // The parent's font, borrowed: the temporary CFont must not delete it.
    CFont font;
    font.Attach((HFONT)GetParent()->SendMessage(WM_GETFONT, 0, 0));
    CFont* pOldFont = dc.SelectObject(&font);

    dc.SetTextColor(m_crText);
    CString strText;
    GetWindowText(strText);
    dc.DrawText(strText, strText.GetLength(), &rect, DT_CENTER);

    // The old font goes back before the detach, so the DC no longer holds the parent's font when
    // it is released.
    dc.SelectObject(pOldFont);
    font.Detach();
}
