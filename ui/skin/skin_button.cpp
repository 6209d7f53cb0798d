#include "skin_button.h"

#include "buffer_dc.h"

BEGIN_MESSAGE_MAP(CSkinButton, CButton)
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
ON_MESSAGE(WM_MOUSEHOVER, OnMouseHover)
END_MESSAGE_MAP()

// One piece of the face: where it comes from in the bitmap and where it goes
// on the button.
struct SkinPiece {
    int nSrcWidth;
    int nSrcHeight;
    int nSrcX;
    int nSrcY;
    int nSrcRight;
    int nSrcBottom;
    int nDestLeft;
    int nDestTop;
    int nDestRight;
    int nDestBottom;
};

CSkinButton::CSkinButton()
{
    m_nCornerX = 3;
    m_nCornerY = 3;
    m_nBmpNormal = IDB_SKIN_NORMAL;
    m_nBmpFocus = IDB_SKIN_FOCUS;
    m_nBmpHover = IDB_SKIN_HOVER;
    m_nBmpPressed = IDB_SKIN_PRESSED;
    m_bStretch = TRUE;
    m_bHover = FALSE;
    m_bTracking = FALSE;
    m_bFocused = FALSE;
}

CSkinButton::~CSkinButton() {}

void CSkinButton::PreSubclassWindow()
{
    ModifyStyle(0, BS_OWNERDRAW, 0);
    ::SetProp(m_hWnd, "SkinButtonHandled", (HANDLE)1);
    CButton::PreSubclassWindow();
}

void CSkinButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CBufferDC dc(CDC::FromHandle(lpDrawItemStruct->hDC));

    CRect rcItem = lpDrawItemStruct->rcItem;
    UINT nState = lpDrawItemStruct->itemState;

    // The caption, at most 1023 characters of it.
    TCHAR szText[1024] = {0};
    ::GetWindowText(lpDrawItemStruct->hwndItem, szText, 1024);
    CString strText(szText);

    m_bFocused = (nState & ODS_FOCUS) != 0;
    DrawSkin(&dc, nState, rcItem, m_bFocused, strText);
}

void CSkinButton::DrawSkin(CDC* pDC, UINT nState, CRect rcItem, BOOL bFocus, const CString& strText)
{
    // Which bitmap shows the button now. A pressed button always has the
    // focus; the hover bitmap only shows on a button without it.
    UINT nBitmap;
    if (bFocus)
        nBitmap = (nState & ODS_SELECTED) ? m_nBmpPressed : m_nBmpFocus;
    else if (m_bHover && m_nBmpHover != 0)
        nBitmap = m_nBmpHover;
    else
        nBitmap = m_nBmpNormal;

    LPCTSTR lpszBitmap = MAKEINTRESOURCE(nBitmap & 0xFFFF);
    HBITMAP hBitmap = ::LoadBitmap(AfxFindResourceHandle(lpszBitmap, RT_BITMAP), lpszBitmap);

    CDC dcMem;
    dcMem.CreateCompatibleDC(NULL);

    // A bitmap that cannot be loaded draws no face, only the caption on the
    // background that the buffer was filled with.
    if (hBitmap != NULL && dcMem.GetSafeHdc() != NULL) {
        CBitmap bitmap;
        bitmap.Attach(hBitmap);
        CBitmap* pOldBitmap = dcMem.SelectObject(&bitmap);

        BITMAP bm;
        bitmap.GetObject(sizeof(bm), &bm);
        int bmW = bm.bmWidth;
        int bmH = bm.bmHeight;

        int cx = m_nCornerX;
        int cy = m_nCornerY;
        int right = rcItem.right;
        int bottom = rcItem.bottom;

        // The four edges and the centre: source width, height, x, y, right,
        // bottom, then destination left, top, right, bottom.
        const SkinPiece pieces[5] = {
            {bmW - 2 * cx, cy, cx, 0, bmW - cx, cy, cx, 0, right - cx, cy},                             // top
            {bmW - 2 * cx, cy, cx, bmH - cy, bmW - cx, bmH, cx, bottom - cy, right - cx, bottom},       // bottom
            {cx, bmH - 2 * cy, 0, cy, cx, bmH - cy, 0, cy, cx, bottom - cy},                            // left
            {cx, bmH - 2 * cy, bmW - cx, cy, bmW, bmH - cy, right - cx, cy, right, bottom - cy},        // right
            {bmW - 2 * cx, bmH - 2 * cy, cx, cy, bmW - cx, bmH - cy, cx, cy, right - cx, bottom - cy},  // centre
        };

        for (int i = 0; i < 5; i++) {
            const SkinPiece& p = pieces[i];
            if (m_bStretch || i == 4) {
                pDC->StretchBlt(p.nDestLeft, p.nDestTop, p.nDestRight - p.nDestLeft, p.nDestBottom - p.nDestTop, &dcMem,
                                p.nSrcX, p.nSrcY, p.nSrcWidth, p.nSrcHeight, SRCCOPY);
            } else if (i < 2) {
                // Top and bottom edges: tiles side by side. A bitmap with no
                // middle column has nothing to tile.
                for (int x = p.nDestLeft; x <= p.nDestRight && p.nSrcWidth > 0; x += p.nSrcWidth)
                    pDC->BitBlt(x, p.nDestTop, p.nSrcWidth, p.nSrcHeight, &dcMem, p.nSrcX, p.nSrcY, SRCCOPY);
            } else {
                // Left and right edges: tiles one below the other.
                for (int y = p.nDestTop; y <= p.nDestBottom && p.nSrcHeight > 0; y += p.nSrcHeight)
                    pDC->BitBlt(p.nDestLeft, y, p.nSrcWidth, p.nSrcHeight, &dcMem, p.nSrcX, p.nSrcY, SRCCOPY);
            }
        }

        // The corners, unscaled; they cover what the last tiles ran over.
        pDC->BitBlt(0, 0, cx, cy, &dcMem, 0, 0, SRCCOPY);
        pDC->BitBlt(right - cx, 0, cx, cy, &dcMem, bmW - cx, 0, SRCCOPY);
        pDC->BitBlt(0, bottom - cy, cx, cy, &dcMem, 0, bmH - cy, SRCCOPY);
        pDC->BitBlt(right - cx, bottom - cy, cx, cy, &dcMem, bmW - cx, bmH - cy, SRCCOPY);

        dcMem.SelectObject(pOldBitmap);
        bitmap.DeleteObject();
    } else if (hBitmap != NULL) {
        ::DeleteObject(hBitmap);
    }

    // The caption, centred in the button's own font, one pixel right and
    // down while the button is pressed.
    CFont font;
    font.Attach((HFONT)::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
    CFont* pOldFont = pDC->SelectObject(&font);
    if (!strText.IsEmpty()) {
        SIZE size;
        ::GetTextExtentPoint32(pDC->m_hDC, strText, strText.GetLength(), &size);
        int x = (rcItem.left + rcItem.right) / 2 - size.cx / 2;
        int y = (rcItem.top + rcItem.bottom) / 2 - size.cy / 2;
        if (nState & ODS_SELECTED) {
            x++;
            y++;
        }
        int nOldMode = pDC->SetBkMode(TRANSPARENT);
        UINT nFlags = DST_PREFIXTEXT;
        if (nState & ODS_DISABLED)
            nFlags |= DSS_DISABLED;
        ::DrawState(pDC->m_hDC, NULL, NULL, (LPARAM)(LPCTSTR)strText, 0, x, y, size.cx, size.cy, nFlags);
        pDC->SetBkMode(nOldMode);
    }
    pDC->SelectObject(pOldFont);
    font.Detach();
}

void CSkinButton::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bTracking) {
        TRACKMOUSEEVENT tme;
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_HOVER | TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        tme.dwHoverTime = 1;
        m_bTracking = _TrackMouseEvent(&tme);
    }
    CButton::OnMouseMove(nFlags, point);
}

LRESULT CSkinButton::OnMouseHover(WPARAM wParam, LPARAM lParam)
{
    m_bHover = TRUE;
    ::InvalidateRect(m_hWnd, NULL, TRUE);
    return 1;
}

LRESULT CSkinButton::OnMouseLeave(WPARAM wParam, LPARAM lParam)
{
    m_bTracking = FALSE;
    m_bHover = FALSE;
    ::InvalidateRect(m_hWnd, NULL, FALSE);
    return 0;
}
