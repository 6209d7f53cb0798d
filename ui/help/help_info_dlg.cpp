#include "help_info_dlg.h"

#include "winshell.h"

// The help page, looked for in the current directory.
#define HELP_FILE _T("help.htm")

CHelpInfoDlg::CHelpInfoDlg(CWnd* pParent) : CDialog(CHelpInfoDlg::IDD, pParent) {}

CHelpInfoDlg::~CHelpInfoDlg() {}

void CHelpInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SUPPORT, m_lnkSupport);
    DDX_Control(pDX, IDC_HOMEPAGE, m_lnkHomePage);
}

BEGIN_MESSAGE_MAP(CHelpInfoDlg, CDialog)
ON_BN_CLICKED(IDC_HELPFILE, OnHelpFile)
END_MESSAGE_MAP()

BOOL CHelpInfoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    // The support link shows the bare address and writes to it; the
    // home-page link opens the address it shows.
    m_lnkSupport.SetURL(_T("mailto:") SUPPORT_ADDRESS);

    return TRUE;
}

void CHelpInfoDlg::OnHelpFile()
{
    ::ShellExecute(NULL, _T("open"), HELP_FILE, NULL, NULL, SW_SHOW);
}
