// A static control turned into a hyperlink: its text underlined in the link,
// visited or hover colour, the window fitted to the text, a hand cursor and a
// tooltip with the target over it; a click marks it visited and opens the
// target through the shell, or, when the shell cannot, with the program
// registered for web pages.
#pragma once

#include "afxwin.h"
#include "winshell.h"

class CLinkLabel : public CStatic {
public:
    CLinkLabel();
    virtual ~CLinkLabel();

    COLORREF m_crLink;       // a link not yet visited
    COLORREF m_crVisited;    // a visited link
    COLORREF m_crHover;      // while the cursor is over the label
    BOOL m_bMouseOver;       // the cursor was over the label at the last poll
    BOOL m_bVisited;         // the link has been clicked
    BOOL m_bUnderline;       // the link font is underlined
    BOOL m_bFitToText;       // the window is fitted to its text
    CString m_strURL;        // the target handed to the shell
    CFont m_fontLink;        // the label's own font, made at binding
    HCURSOR m_hCursor;       // the link cursor, a private copy; NULL when none loads
    CToolTipCtrl m_tooltip;  // one tool that shows the target

    // Sets the target; once the label is bound, also refits the window and
    // updates the tooltip. The shown text stays.
    void SetURL(CString strURL);
    void SetVisitedState(BOOL bVisited);
    // Opens a target through the shell; when the shell cannot, runs the open
    // command of the class registered for ".htm" with the target. Returns the
    // shell's result, or WinExec's when the fallback ran.
    HINSTANCE OpenURL(LPCTSTR lpszURL, int nShowCmd);
    // Reads the default value of a registry key into lpszValue (at most
    // MAX_PATH - 1 characters). The key name is used before lpszValue is
    // cleared, so one buffer may hold both.
    LONG ReadRegDefault(HKEY hKeyRoot, LPCTSTR lpszSubKey, LPTSTR lpszValue);

    virtual BOOL PreTranslateMessage(MSG* pMsg);

protected:
    virtual void PreSubclassWindow();
    void FitToText();
    void LoadLinkCursor();

    afx_msg void OnClicked();
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
