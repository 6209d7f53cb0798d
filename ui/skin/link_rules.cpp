#include "link_rules.h"

#include "winshell.h"

COLORREF LinkTextColor(BOOL bMouseOver, BOOL bVisited, COLORREF crLink, COLORREF crVisited, COLORREF crHover)
{
    if (bMouseOver)
        return crHover;
    if (bVisited)
        return crVisited;
    return crLink;
}

CRect LinkFitRect(const CRect& rcWindow, int cx, int cy, DWORD dwStyle)
{
    CRect rect;
    if (dwStyle & SS_CENTERIMAGE) {
        int d = (rcWindow.bottom - rcWindow.top - cy) / 2;
        rect.top = rcWindow.top + d;
        rect.bottom = rcWindow.bottom - d;
    } else {
        rect.top = rcWindow.top;
        rect.bottom = rcWindow.top + cy;
    }
    if (dwStyle & SS_CENTER) {
        int d = (rcWindow.right - rcWindow.left - cx) / 2;
        rect.left = rcWindow.left + d;
        rect.right = rcWindow.right - d;
    } else if (dwStyle & SS_RIGHT) {
        rect.right = rcWindow.right;
        rect.left = rcWindow.right - cx;
    } else {
        rect.left = rcWindow.left;
        rect.right = rcWindow.left + cx;
    }
    return rect;
}

CString LinkOpenCommand(LPCTSTR lpszCommand, LPCTSTR lpszURL)
{
    CString strCommand = lpszCommand;
    // The placeholder and whatever follows it go; the URL takes its place.
    // Its characters are all single bytes, which never occur inside a
    // multibyte character, so a plain search finds whole characters only.
    int nAt = strCommand.Find(_T("\"%1\""));
    if (nAt < 0)
        nAt = strCommand.Find(_T("%1"));
    if (nAt >= 0)
        strCommand = strCommand.Left(nAt);

    // The URL is one argument of the program however it reads: a blank or
    // a quote in it must not make more arguments.
    strCommand += _T(' ');
    strCommand += platform::quoteArgument(lpszURL ? lpszURL : "").c_str();
    return strCommand;
}
