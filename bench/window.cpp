// Benchmark of the main window (a program, not a test; it prints figures).
//
//   bench_window <quorvel-recorder> [--parts launch,memory,cpu,elapsed,tick] [--runs K]
//                [--floor PROGRAM] [--other PROGRAM WINDOW-NAME] [--cpu-seconds S]
//                [--minutes M] [--sources alone,fixture]
//
// Needs an X server (DISPLAY) with the DAMAGE extension and a sound server
// with a default source, as scripts/test.sh provides them (bench/run.sh starts
// the same services and runs it); xdotool clicks the windows of the cpu part.
// Parts (default launch,memory,cpu):
//
// launch  The time from starting a program to its window being mapped and
//         painted, for the recorder, the floor (bench_floor: the least dialog
//         Qt 6 Widgets can show) and another desktop program (by default
//         mhwaveedit, window "mhWaveEdit"), run in turn, run by run, K times
//         each (default 11); medians and their ratios. A missing other
//         program is skipped, and the output says so. This process sees the
//         window on an X connection of its own (window_watch.h) and does
//         nothing else meanwhile: it sleeps on that connection until the X
//         server reports a new top-level window whose name contains the
//         program's window name, its mapping, and drawing to it (DAMAGE);
//         on each report of drawing it grabs the window, which is painted when
//         it is at least 50 x 50 pixels and shows more than four colours among
//         every fourth pixel of every fourth row. The figure ends when that
//         report was taken from the connection, before the grab.
// memory  Anonymous resident memory (RssAnon) 2 s after each program's window
//         painted, three runs each in turn, medians.
// cpu     CPU and wake-ups of the recorder while it records S seconds
//         (default 20) of each format from the default source, WAV also with
//         its window minimized, beside parecord (WAV, at its default latency
//         and at 100 ms) and the ffmpeg command line (WMA, MP3) recording the
//         same source for the same span; the sound server's share beside
//         each. Every source setting of --sources (default alone,fixture)
//         runs on a sound server of the benchmark's own: "alone", the program
//         is its source's only reader, as on a desktop; "fixture", the tests'
//         20 ms reader is on it too (recording_cost.cpp).
// elapsed The window, run in this process with the real capture control,
//         records for M minutes (default 10); the time it shows, and its tick
//         count / 100, against the wall time since Start; and how late after
//         each wall-clock second since Start the shown text turned to it.
// tick    The window's own work per tick of its elapsed-time timer: the
//         main window in this process (not recording) is sent 200,000
//         WM_TIMER messages, as the timer delivers them; time per tick.
#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "afxwin.h"
#include "afxdisp.h"
#include "capture_control.h"
#include "resource.h"
#include "recorder_dlg.h"
#include "window_programs.h"
#include "window_watch.h"

namespace {

class CBenchApp : public CWinApp {
public:
    CBenchApp() : CWinApp("bench_window") {}
};
CBenchApp theBenchApp;

}  // namespace

namespace benchwin {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The benchmark's own X connection, on which it sees the programs' windows.
WindowWatch& watch()
{
    static WindowWatch w;
    return w;
}

// Starts the program and waits for its window to be mapped and painted. The
// time runs from just before the start to the moment the X server's report of
// the drawing that proved the window painted was taken from the connection.
// Nothing else runs in this process meanwhile: it sleeps on the connection.
Launched launch(const Program& program, const QString& home)
{
    Launched result;
    result.process = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("QT_QPA_PLATFORM", "xcb");
    result.process->setProcessEnvironment(env);
    result.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    result.process->setWorkingDirectory(home);
    watch().arm(program.window.toStdString());
    const WindowWatch::Clock::time_point start = WindowWatch::Clock::now();
    result.process->start(program.path, program.args);
    if (!result.process->waitForStarted(5000))
        return result;
    WindowWatch::Seen seen = watch().wait(start + std::chrono::seconds(20));
    if (seen.painted) {
        result.ms = std::chrono::duration<double, std::milli>(seen.at - start).count();
        result.window = seen.window;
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
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

double ratio(double a, double b)
{
    return a > 0 && b > 0 ? a / b : -1;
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

// Clicks a point of the window given in dialog units (the window is 293 x
// 178.86: the template's 168 units and the caption's 19 pixels that its client
// area took over).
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
                    QString::number(qRound(y * height / 178.86)), "click", "1"});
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

bool onPath(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty() || QFileInfo(program).isExecutable();
}

}  // namespace benchwin

using namespace benchwin;

namespace {

void launchPart(const std::vector<Program>& programs, int runs, const QString& home)
{
    std::vector<std::vector<double>> ms(programs.size());
    for (int i = 0; i < runs; i++)
        for (size_t p = 0; p < programs.size(); p++) {
            Launched l = launch(programs[p], home);
            ms[p].push_back(l.ms);
            finish(l);
        }
    printf("launch to painted window (ms), median of %d, run in turn:\n", runs);
    std::vector<double> m;
    for (size_t p = 0; p < programs.size(); p++) {
        m.push_back(median(ms[p]));
        printf("  %-12s %8.1f   (min %.1f, max %.1f)\n", qPrintable(programs[p].label), m[p],
               *std::min_element(ms[p].begin(), ms[p].end()), *std::max_element(ms[p].begin(), ms[p].end()));
    }
    printf("  recorder / floor %.2f", ratio(m[0], m[1]));
    if (programs.size() > 2)
        printf(", recorder / %s %.2f, %s / floor %.2f", qPrintable(programs[2].label), ratio(m[0], m[2]),
               qPrintable(programs[2].label), ratio(m[2], m[1]));
    printf("\n");
    fflush(stdout);
}

void memoryPart(const std::vector<Program>& programs, const QString& home)
{
    const int runs = 3;
    std::vector<std::vector<double>> kb(programs.size());
    for (int i = 0; i < runs; i++)
        for (size_t p = 0; p < programs.size(); p++) {
            Launched l = launch(programs[p], home);
            if (l.ms >= 0) {
                sleepWithEvents(2000);
                kb[p].push_back(statusKb(l.process->processId(), "RssAnon:"));
            }
            finish(l);
        }
    printf("idle anonymous resident memory (RssAnon, MB, 2 s after the first paint), median of %d:\n", runs);
    std::vector<double> m;
    for (size_t p = 0; p < programs.size(); p++) {
        m.push_back(median(kb[p]) / 1024.0);
        printf("  %-12s %8.2f\n", qPrintable(programs[p].label), m[p]);
    }
    printf("  recorder - floor %+.2f MB\n", m[0] - m[1]);
    fflush(stdout);
}

// When the elapsed-time field's text last changed, by the wall clock of the
// elapsed part, and how late after its second each change came.
struct Flips {
    QElapsedTimer* wall = nullptr;
    WNDPROC previous = nullptr;
    std::string text;
    std::vector<double> lateMs;  // per new text, after the second it shows
};
Flips g_flips;

LRESULT CALLBACK watchElapsedText(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SETTEXT && lParam && g_flips.wall && g_flips.wall->isValid()) {
        const char* text = reinterpret_cast<const char*>(lParam);
        if (g_flips.text != text) {
            g_flips.text = text;
            // The seconds the text shows (the recording is under an hour).
            int minutes = 0, seconds = 0;
            if (sscanf(text, "%dMin%dSec", &minutes, &seconds) != 2) {
                minutes = 0;
                sscanf(text, "%dSec", &seconds);
            }
            int shown = minutes * 60 + seconds;
            if (shown > 0)
                g_flips.lateMs.push_back(g_flips.wall->nsecsElapsed() / 1e6 - shown * 1000.0);
        }
    }
    return CallWindowProc(g_flips.previous, hwnd, msg, wParam, lParam);
}

void elapsedPart(double minutes, const QString& home)
{
    qputenv("HOME", home.toUtf8());
    quorvel::control::RegisterCaptureControl();
    AfxEnableControlContainer();
    CRecorderDlg dlg;
    AfxGetApp()->m_pMainWnd = &dlg;
    QElapsedTimer wall;
    QTimer::singleShot(500, [&] {
        HWND field = dlg.GetDlgItem(IDC_ELAPSED)->m_hWnd;
        g_flips.wall = &wall;
        g_flips.previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&watchElapsedText)));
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
        std::vector<double> late = g_flips.lateMs;
        std::sort(late.begin(), late.end());
        if (!late.empty())
            printf("the shown seconds turned %zu times, after their second by: earliest %+.1f ms, median %+.1f ms, "
                   "latest %+.1f ms (target 0 to +100 ms)\n",
                   late.size(), late.front(), late[late.size() / 2], late.back());
        fflush(stdout);
        dlg.EndDialog(IDOK);
    });
    dlg.DoModal();
    AfxGetApp()->m_pMainWnd = NULL;
}

void tickPart(const QString& home)
{
    qputenv("HOME", home.toUtf8());
    quorvel::control::RegisterCaptureControl();
    AfxEnableControlContainer();
    CRecorderDlg dlg;
    AfxGetApp()->m_pMainWnd = &dlg;
    QTimer::singleShot(300, [&] {
        const int count = 200000;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < count; i++)
            dlg.SendMessage(WM_TIMER, 1, 0);
        double us = t.nsecsElapsed() / 1e3 / count;
        CString shown;
        dlg.GetDlgItem(IDC_ELAPSED)->GetWindowText(shown);
        printf("the window's work per elapsed-time tick: %.2f us (%d ticks, shown \"%s\"; goal a few us)\n", us, count,
               (LPCTSTR)shown);
        fflush(stdout);
        dlg.EndDialog(IDOK);
    });
    dlg.DoModal();
    AfxGetApp()->m_pMainWnd = NULL;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);

    QString recorder;
    QString floor = QCoreApplication::applicationDirPath() + "/bench_floor";
    Program other{"mhwaveedit", "mhwaveedit", "mhWaveEdit"};
    QStringList parts = {"launch", "memory", "cpu"};
    QStringList sources = {"alone", "fixture"};
    int runs = 11, cpuSeconds = 20;
    double minutes = 10;
    for (int i = 1; i < argc; i++) {
        QString a = argv[i];
        if (a == "--other" && i + 2 < argc) {
            other.path = other.label = argv[++i];
            other.window = argv[++i];
        } else if (a == "--floor" && i + 1 < argc) {
            floor = argv[++i];
        } else if (a == "--parts" && i + 1 < argc) {
            parts = QString(argv[++i]).split(',');
        } else if (a == "--runs" && i + 1 < argc) {
            runs = atoi(argv[++i]);
        } else if (a == "--cpu-seconds" && i + 1 < argc) {
            cpuSeconds = atoi(argv[++i]);
        } else if (a == "--sources" && i + 1 < argc) {
            sources = QString(argv[++i]).split(',');
        } else if (a == "--minutes" && i + 1 < argc) {
            minutes = atof(argv[++i]);
        } else if (!a.startsWith("--")) {
            recorder = a;
        } else {
            recorder.clear();
            break;
        }
    }
    if (recorder.isEmpty() || runs < 1) {
        fprintf(stderr, "usage: bench_window <quorvel-recorder> [--parts launch,memory,cpu,elapsed,tick] [--runs K] "
                        "[--floor PROGRAM] [--other PROGRAM WINDOW-NAME] [--cpu-seconds S] [--minutes M] "
                        "[--sources alone,fixture]\n");
        return 2;
    }
    if ((parts.contains("launch") || parts.contains("memory") || parts.contains("cpu")) && !watch().ok()) {
        fprintf(stderr, "bench_window: %s\n", watch().error().c_str());
        return 1;
    }
    QTemporaryDir home;
    std::vector<Program> programs = {{"recorder", QFileInfo(recorder).absoluteFilePath(), "Quorvel Audio Recorder"},
                                     {"floor", floor, "Floor Dialog"}};
    if (onPath(other.path))
        programs.push_back(other);
    else if (parts.contains("launch") || parts.contains("memory"))
        printf("(%s is not installed: it is left out; apt-get install %s to compare with it)\n", qPrintable(other.path),
               qPrintable(other.path));

    if (parts.contains("launch"))
        launchPart(programs, runs, home.path());
    if (parts.contains("memory"))
        memoryPart(programs, home.path());
    if (parts.contains("cpu"))
        cpuPart(programs[0], programs[1], cpuSeconds, home.path(), sources);
    if (parts.contains("elapsed") && minutes > 0)
        elapsedPart(minutes, home.path());
    if (parts.contains("tick"))
        tickPart(home.path());
    return 0;
}
