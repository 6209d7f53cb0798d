// The program around the windows: the Qt application that a program's entry
// makes, the ending of every loop on a termination signal, the loop that runs
// while the main window lives, and the program's name.
//
// SIGTERM, SIGINT and SIGHUP (a `kill`, Ctrl+C, the end of a session) end the
// program the way closing its windows does: every event loop, the modal ones
// included, is told to end, so each dialog returns from its modal loop and is
// destroyed with everything it holds, and the program returns from main.
// The build may name the program's desktop entry (PLATFORM_DESKTOP_FILE_NAME):
// Wayland compositors and docks match windows to their launcher by it.
//
// In a Wayland session that also offers an X server (Xwayland), the program
// runs on X: Qt's Wayland client cannot place a window (a dialog over its
// owner, the main window centred), make a dialog modal to the compositor (a
// click on the owner takes the focus from it) or keep the minimize and
// maximize buttons off a dialog's frame, while the window manager of the X
// server does all of that from the windows' hints. Qt is told to try X first
// and to fall back to Wayland when the X server cannot be reached; a
// platform that the user names (QT_QPA_PLATFORM) is left as it is.
//
// Reading the font configuration (fontconfig's files and its caches of the
// installed fonts) takes about as long as making the Qt application, and the
// first text a window measures waits for it. It is read on a thread of its
// own while the application is made, and is there when the first font is
// matched; fontconfig keeps one configuration per process, so Qt's own
// reading of it later finds it done.
#include "user_display.h"
#include "user_hooks.h"

#include <QApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

namespace platform::user {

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

std::string preferredQtPlatform(const char* named, const char* waylandDisplay, const char* x11Display)
{
    auto set = [](const char* v) { return v && *v; };
    if (set(named) || !set(waylandDisplay) || !set(x11Display))
        return {};
    return "xcb;wayland";
}

int runProgram(int argc, char** argv, const std::function<int()>& body)
{
    // Without a display Qt would abort with advice meant for a broken
    // install: the user is told in one line instead.
    if (!graphicalDisplayReachable()) {
        const char* name = argc > 0 && argv[0] ? std::strrchr(argv[0], '/') : nullptr;
        name = name ? name + 1 : (argc > 0 && argv[0] ? argv[0] : "program");
        std::fprintf(stderr,
                     "%s: no graphical display found (DISPLAY and WAYLAND_DISPLAY are not set or cannot be reached)\n",
                     name);
        return 1;
    }
    std::string platformName =
        preferredQtPlatform(std::getenv("QT_QPA_PLATFORM"), std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"));
    if (!platformName.empty())
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platformName));
    std::thread fontConfiguration([] { FcInit(); });
    QApplication qapp(argc, argv);
    fontConfiguration.join();
#ifdef PLATFORM_DESKTOP_FILE_NAME
    QGuiApplication::setDesktopFileName(QStringLiteral(PLATFORM_DESKTOP_FILE_NAME));
#endif
    endOnTerminationSignals(qapp);
    return body();
}

std::string programName()
{
    QString n = QCoreApplication::applicationName();
    if (n.isEmpty() && QCoreApplication::instance())
        n = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return n.toStdString();
}

}  // namespace platform::user
