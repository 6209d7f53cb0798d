// The program entry of an application built on the framework: the window
// manager's program (its Qt application, the ending of every loop on a
// termination signal), then the application object's InitInstance, which
// does the application's work (a dialog-based application runs its main
// dialog there and returns FALSE), then its ExitInstance. Test programs have
// their own entry, so this one lives alone in its object file.
#include "afxwin.h"
#include "user_hooks.h"

int main(int argc, char** argv)
{
    return platform::user::runProgram(argc, argv, [] {
        CWinApp* pApp = AfxGetApp();
        if (!pApp)
            return 1;
        pApp->m_hInstance = AfxGetInstanceHandle();
        pApp->InitInstance();
        return pApp->ExitInstance();
    });
}
