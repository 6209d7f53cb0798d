// The Help dialog, opened by the main window's Help button: a button that
// opens the local help page, a link to the home page and one that writes to
// support.
#pragma once

#include "afxwin.h"
#include "resource.h"
#include "link_label.h"

class CHelpInfoDlg : public CDialog {
public:
    CHelpInfoDlg(CWnd* pParent = NULL);
    virtual ~CHelpInfoDlg();

    enum { IDD = IDD_HELPINFO };

    CLinkLabel m_lnkSupport;
    CLinkLabel m_lnkHomePage;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual BOOL OnInitDialog();

    afx_msg void OnHelpFile();
    DECLARE_MESSAGE_MAP()
};
