// The program entry of an application built on the framework: the Qt
// application, then the application object's InitInstance; when it returns
// TRUE the message loop runs until the main window closes. Test programs have
// their own entry, so this one lives alone in its object file.
// The build may name the program's desktop entry (PLATFORM_DESKTOP_FILE_NAME):
// Wayland compositors and docks match windows to their launcher by it.
//
// SIGTERM, SIGINT and SIGHUP (a `kill`, Ctrl+C, the end of a session) end the
// program the way closing its windows does: every event loop, the modal ones
// included, is told to end, so each dialog returns from DoModal and is
// destroyed with everything it holds, and the program returns from main.
#include "afxwin.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int signo)
{
    // Only what is safe in a signal handler: the rest happens in the loop.
    int saved = errno;
    unsigned char byte = static_cast<unsigned char>(signo);
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

void endOnTerminationSignals(QApplication& app)
{
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        unsigned char byte;
        while (::read(g_signalPipe[0], &byte, 1) > 0) {
        }
        QCoreApplication::exit(0);
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signo : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signo, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
#ifdef PLATFORM_DESKTOP_FILE_NAME
    QGuiApplication::setDesktopFileName(QStringLiteral(PLATFORM_DESKTOP_FILE_NAME));
#endif
    endOnTerminationSignals(qapp);
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return 1;
    pApp->m_hInstance = AfxGetInstanceHandle();
    if (!pApp->InitInstance())
        return pApp->ExitInstance();
    return pApp->Run();
}
