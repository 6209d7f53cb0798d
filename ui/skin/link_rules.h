// The rules of a link label that need no window: its text colour, the
// rectangle that fits the window to its text, and the command line that opens
// a link through the program registered for web pages.
#pragma once

#include "afxwin.h"

// Hover wins over visited, visited over the plain link colour.
COLORREF LinkTextColor(BOOL bMouseOver, BOOL bVisited, COLORREF crLink, COLORREF crVisited, COLORREF crHover);

// The window rectangle rcWindow (in its parent's coordinates) fitted to a
// text of cx by cy pixels, by the static control's alignment in dwStyle:
// SS_CENTER shrinks or grows both sides alike, SS_RIGHT keeps the right edge,
// otherwise the left edge stays; SS_CENTERIMAGE keeps the vertical centre,
// otherwise the top edge stays. Halves round toward zero.
CRect LinkFitRect(const CRect& rcWindow, int cx, int cy, DWORD dwStyle);

// The command line that opens lpszURL with an open command read from the
// registry: the command cut at its first quoted "%1" (else at its first %1),
// a blank, and the URL as exactly one argument (quoted only when it holds a
// blank, a tab or a quote, or is empty).
CString LinkOpenCommand(LPCTSTR lpszCommand, LPCTSTR lpszURL);
