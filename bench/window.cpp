// Benchmark of the main window (a program, not a test; it prints figures).
//
//   bench_window <quorvel-recorder> [--other <program> <window-name>] [--runs K]
//                [--record-seconds S] [--minutes M]
//
// Needs an X server (DISPLAY) and a sound server with a default source, as
// scripts/test.sh provides them; xdotool finds and clicks the windows. The
// other program is not one of the project's packages: install it for the run
// (apt-get install mhwaveedit).
//
// 1. Launch: the time from starting the program to its main window being
//    visible and painted (more than a few colours in a grab of it), the
//    median of K runs, beside the same figure for another desktop program
//    (by default mhwaveedit, window "mhWaveEdit"), as a ratio.
// 2. Memory: the recorder's peak resident set (VmHWM) after 2 s idle, and
//    after recording for S seconds (default 20).
// 3. Elapsed time: the window, run in this process with the real capture
//    control, records for M minutes (default 10); the time it shows, and its
//    tick count / 100, against the wall time since Start.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "afxwin.h"
#include "afxdisp.h"
#include "capture_control.h"
#include "resource.h"
#include "recorder_dlg.h"

namespace {

class CBenchApp : public CWinApp {
public:
    CBenchApp() : CWinApp("bench_window") {}
};
CBenchApp theBenchApp;

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The X ids of the visible windows of that name.
QSet<WId> windowsNamed(const QString& name)
{
    QSet<WId> ids;
    for (const QString& line : run("xdotool", {"search", "--onlyvisible", "--name", name}).split('\n')) {
        if (!line.isEmpty())
            ids.insert(line.toULongLong());
    }
    return ids;
}

// A visible window of that name that is not one of before, or 0.
WId findNewWindow(const QString& name, const QSet<WId>& before)
{
    for (WId id : windowsNamed(name)) {
        if (!before.contains(id))
            return id;
    }
    return 0;
}

bool painted(WId window)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    QImage image = screen->grabWindow(window).toImage();
    if (image.width() < 50 || image.height() < 50)
        return false;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    return colours.size() > 4;
}

struct Launched {
    double ms = -1;
    QProcess* process = nullptr;
    WId window = 0;
};

Launched launch(const QString& program, const QStringList& args, const QString& windowName, const QString& home)
{
    Launched result;
    result.process = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("QT_QPA_PLATFORM", "xcb");
    result.process->setProcessEnvironment(env);
    result.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QSet<WId> before = windowsNamed(windowName);
    QElapsedTimer clock;
    clock.start();
    result.process->start(program, args);
    if (!result.process->waitForStarted(5000))
        return result;
    while (clock.elapsed() < 20000) {
        WId w = findNewWindow(windowName, before);
        if (w && painted(w)) {
            result.ms = clock.nsecsElapsed() / 1e6;
            result.window = w;
            return result;
        }
        QThread::msleep(2);
    }
    return result;
}

void finish(Launched& l)
{
    if (!l.process)
        return;
    l.process->terminate();
    if (!l.process->waitForFinished(3000)) {
        l.process->kill();
        l.process->waitForFinished(3000);
    }
    delete l.process;
    l.process = nullptr;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

long statusKb(qint64 pid, const char* field)
{
    QFile f(QString("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(strlen(field)).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Clicks a point of the window given in dialog units (the window is 293 x 168).
void clickDialogUnits(WId window, double x, double y)
{
    QString geometry = run("xdotool", {"getwindowgeometry", "--shell", QString::number(window)});
    int width = 0, height = 0;
    for (const QString& line : geometry.split('\n')) {
        if (line.startsWith("WIDTH="))
            width = line.mid(6).toInt();
        if (line.startsWith("HEIGHT="))
            height = line.mid(7).toInt();
    }
    run("xdotool", {"mousemove", "--window", QString::number(window), QString::number(qRound(x * width / 293)),
                    QString::number(qRound(y * height / 168)), "click", "1"});
}

void sleepWithEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);

    QString recorder;
    QString other = "mhwaveedit", otherName = "mhWaveEdit";
    int runs = 5, recordSeconds = 20;
    double minutes = 10;
    for (int i = 1; i < argc; i++) {
        QString a = argv[i];
        if (a == "--other" && i + 2 < argc) {
            other = argv[++i];
            otherName = argv[++i];
        } else if (a == "--runs" && i + 1 < argc) {
            runs = atoi(argv[++i]);
        } else if (a == "--record-seconds" && i + 1 < argc) {
            recordSeconds = atoi(argv[++i]);
        } else if (a == "--minutes" && i + 1 < argc) {
            minutes = atof(argv[++i]);
        } else {
            recorder = a;
        }
    }
    if (recorder.isEmpty()) {
        fprintf(stderr, "usage: bench_window <quorvel-recorder> [--other PROGRAM WINDOW-NAME] [--runs K] "
                        "[--record-seconds S] [--minutes M]\n");
        return 2;
    }
    QTemporaryDir home;

    // 1. Launch to a visible, painted window.
    std::vector<double> ours, theirs;
    for (int i = 0; i < runs; i++) {
        Launched a = launch(recorder, {}, "Quorvel Audio Recorder", home.path());
        ours.push_back(a.ms);
        finish(a);
        Launched b = launch(other, {}, otherName, home.path());
        theirs.push_back(b.ms);
        finish(b);
    }
    double mOurs = median(ours), mTheirs = median(theirs);
    printf("launch to painted window, median of %d: recorder %.1f ms, %s %.1f ms, ratio %.2f (target <= 1.0)\n", runs,
           mOurs, qPrintable(other), mTheirs, mTheirs > 0 ? mOurs / mTheirs : -1.0);
    fflush(stdout);

    // 2. Memory, idle and recording.
    {
        Launched a = launch(recorder, {}, "Quorvel Audio Recorder", home.path());
        if (a.ms >= 0) {
            qint64 pid = a.process->processId();
            sleepWithEvents(2000);
            long idleHwm = statusKb(pid, "VmHWM:");
            long idleRss = statusKb(pid, "VmRSS:");
            clickDialogUnits(a.window, 74, 147);  // Start Recording
            sleepWithEvents(recordSeconds * 1000);
            long recHwm = statusKb(pid, "VmHWM:");
            long recRss = statusKb(pid, "VmRSS:");
            clickDialogUnits(a.window, 148, 147);  // Stop
            printf("memory: idle peak %.1f MB (now %.1f MB, target < 30 MB); recording %d s peak %.1f MB "
                   "(now %.1f MB, target < 40 MB)\n",
                   idleHwm / 1024.0, idleRss / 1024.0, recordSeconds, recHwm / 1024.0, recRss / 1024.0);
        } else {
            printf("memory: the recorder did not come up\n");
        }
        finish(a);
        fflush(stdout);
    }

    // 3. Shown elapsed time against wall time, in this process.
    if (minutes > 0) {
        qputenv("HOME", home.path().toUtf8());
        quorvel::control::RegisterCaptureControl();
        AfxEnableControlContainer();
        CRecorderDlg dlg;
        AfxGetApp()->m_pMainWnd = &dlg;
        QElapsedTimer wall;
        QTimer::singleShot(500, [&] {
            wall.start();
            dlg.GetDlgItem(IDC_START)->SendMessage(BM_CLICK, 0, 0);
        });
        QTimer::singleShot(500 + int(minutes * 60000), [&] {
            double wallSeconds = wall.nsecsElapsed() / 1e9;
            int ticks = dlg.m_nTicks;
            CString shown;
            dlg.GetDlgItem(IDC_ELAPSED)->GetWindowText(shown);
            dlg.GetDlgItem(IDC_STOP)->SendMessage(BM_CLICK, 0, 0);
            double tickSeconds = ticks / 100.0;
            printf("elapsed after %.1f min: shown \"%s\", ticks %d = %.2f s, wall %.3f s, difference %+.3f%% "
                   "(target within 0.1%%)\n",
                   minutes, (LPCTSTR)shown, ticks, tickSeconds, wallSeconds,
                   100.0 * (tickSeconds - wallSeconds) / wallSeconds);
            fflush(stdout);
            dlg.EndDialog(IDOK);
        });
        dlg.DoModal();
        AfxGetApp()->m_pMainWnd = NULL;
    }
    return 0;
}
