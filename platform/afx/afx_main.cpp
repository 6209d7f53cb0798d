// The program entry of an application built on the framework: the Qt
// application, then the application object's InitInstance; when it returns
// TRUE the message loop runs until the main window closes. Test programs have
// their own entry, so this one lives alone in its object file.
// The build may name the program's desktop entry (PLATFORM_DESKTOP_FILE_NAME):
// Wayland compositors and docks match windows to their launcher by it.
#include "afxwin.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
#ifdef PLATFORM_DESKTOP_FILE_NAME
    QGuiApplication::setDesktopFileName(QStringLiteral(PLATFORM_DESKTOP_FILE_NAME));
#endif
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return 1;
    pApp->m_hInstance = AfxGetInstanceHandle();
    if (!pApp->InitInstance())
        return pApp->ExitInstance();
    return pApp->Run();
}
