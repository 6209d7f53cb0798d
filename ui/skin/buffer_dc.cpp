#include "buffer_dc.h"

CBufferDC::CBufferDC(CDC* pDC)
{
    m_pTargetDC = pDC;
    m_bOffscreen = !pDC->m_bPrinting;
    m_pOldBitmap = NULL;

    pDC->GetClipBox(&m_rcBounds);

    if (m_bOffscreen) {
        CreateCompatibleDC(pDC);
        pDC->LPtoDP(&m_rcBounds);
        m_bmpBuffer.CreateCompatibleBitmap(pDC, m_rcBounds.Width(), m_rcBounds.Height());
        if (m_hDC != NULL && m_bmpBuffer.GetSafeHandle() != NULL) {
            m_pOldBitmap = SelectObject(&m_bmpBuffer);
            SetMapMode(pDC->GetMapMode());
            pDC->DPtoLP(&m_rcBounds);
            SetWindowOrg(m_rcBounds.left, m_rcBounds.top);
        } else {
            // No buffer could be made: draw straight to the target, so the
            // whole face is still redrawn rather than copied back half-made.
            DeleteDC();
            m_bmpBuffer.DeleteObject();
            pDC->DPtoLP(&m_rcBounds);
            m_bOffscreen = FALSE;
        }
    }
    if (!m_bOffscreen) {
        m_bPrinting = pDC->m_bPrinting;
        m_hDC = pDC->m_hDC;
        m_hAttribDC = pDC->m_hAttribDC;
    }

    FillSolidRect(m_rcBounds, pDC->GetBkColor());
}

CBufferDC::~CBufferDC()
{
    if (m_bOffscreen) {
        m_pTargetDC->BitBlt(m_rcBounds.left, m_rcBounds.top, m_rcBounds.Width(), m_rcBounds.Height(), this,
                            m_rcBounds.left, m_rcBounds.top, SRCCOPY);
        SelectObject(m_pOldBitmap != NULL ? m_pOldBitmap->GetSafeHandle() : NULL);
    } else {
        // The handles are the target's: the base destructor must not free them.
        m_hDC = NULL;
        m_hAttribDC = NULL;
    }
    m_bmpBuffer.DeleteObject();
}
