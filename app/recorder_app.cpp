#include "recorder_app.h"

#include "afxdisp.h"
#include "capture_control.h"
#include "recorder_dlg.h"

BEGIN_MESSAGE_MAP(CRecorderApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CRecorderApp::CRecorderApp() : CWinApp(NULL) {}

CRecorderApp::~CRecorderApp() {}

// The one application object.
CRecorderApp theApp;

BOOL CRecorderApp::InitInstance()
{
    // The audio-capture control that the main window's template names by
    // CLSID is ours, built into the program: make it known to the container.
    quorvel::control::RegisterCaptureControl();

    AfxEnableControlContainer();
    Enable3dControls();

    CRecorderDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();

    // No message loop of our own: the process ends with the main window.
    return FALSE;
}
