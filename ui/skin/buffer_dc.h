// An off-screen device context for flicker-free drawing: everything drawn
// into it goes to a bitmap the size of the target's clip box, which is copied
// to the target in one BitBlt when the object is destroyed. Into a printing
// DC it draws straight to the target.
#pragma once

#include "afxwin.h"

class CBufferDC : public CDC {
public:
    explicit CBufferDC(CDC* pDC);
    virtual ~CBufferDC();

private:
    CBitmap m_bmpBuffer;    // off-screen bitmap (empty when not buffering)
    CBitmap* m_pOldBitmap;  // bitmap displaced from the buffer DC, or NULL
    CDC* m_pTargetDC;       // receives the contents at the end
    CRect m_rcBounds;       // clip box of the target, logical units
    BOOL m_bOffscreen;      // TRUE: drawing goes to the bitmap
};
