// Benchmark of the skin buttons (a program, not a test; it prints figures).
//
//   bench_skin_button [--draws N] [--seconds S]
//
// Runs on an X server (DISPLAY) by default; the capture control is the tests'
// stand-in, so no sound server is needed.
//
// 1. Draw: the median time of one repaint of a skin button with the main
//    window's settings (corners 10x9, bitmaps 129/130/131, stretched), beside
//    a plain push button of the same size and font in the same kind of
//    window, over N repaints each (default 2000).
// 2. Pointer: the main window is shown and the pointer moves back and forth
//    across its five skin buttons, one step every 10 ms, for S seconds
//    (default 10); the process's CPU time over that span, as a share of one
//    core, beside the same movement over the window's plain background.
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstring>
#include <functional>
#include <vector>

#include "afxwin.h"
#include "bridge.h"
#include "fake_capture.h"
#include "resource.h"
#include "recorder_dlg.h"
#include "skin_button.h"

namespace {

class CBenchApp : public CWinApp {
public:
    CBenchApp() : CWinApp("bench_skin_button") {}
};
CBenchApp theBenchApp;

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Median microseconds of one synchronous repaint of a window's widget.
double repaintMicros(HWND hwnd, int draws)
{
    QWidget* w = platform::widgetOf(hwnd);
    for (int i = 0; i < 50; i++)  // warm up: fonts, the first bitmap loads
        w->repaint();
    std::vector<double> us;
    us.reserve(size_t(draws));
    QElapsedTimer t;
    for (int i = 0; i < draws; i++) {
        t.start();
        w->repaint();
        us.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    return median(us);
}

// The skin button and a plain push button, side by side in a window of their
// own, at the size of the main window's Stop button.
void benchDraw(int draws, QSize size)
{
    CWnd host;
    host.CreateEx(0, NULL, "draw", WS_POPUP | WS_VISIBLE, 50, 50, 2 * size.width() + 30, size.height() + 20, NULL,
                  NULL);
    // 9 points at 96 dots per inch, as the dialog templates ask for.
    LOGFONT lf{};
    lf.lfHeight = -12;
    std::strcpy(lf.lfFaceName, "Times New Roman");
    CFont font;
    font.CreateFontIndirect(&lf);
    HWND skinned = ::CreateWindowEx(0, "BUTTON", "Stop", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_FLAT, 10, 10,
                                    size.width(), size.height(), host.m_hWnd, (HMENU)1, NULL, NULL);
    HWND plain =
        ::CreateWindowEx(0, "BUTTON", "Stop", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_FLAT, 20 + size.width(), 10,
                         size.width(), size.height(), host.m_hWnd, (HMENU)2, NULL, NULL);
    CSkinButton button;
    button.m_nCornerX = 10;
    button.m_nCornerY = 9;
    button.m_nBmpNormal = IDB_BTN_NORMAL;
    button.m_nBmpFocus = IDB_BTN_FOCUS;
    button.m_nBmpHover = 0;
    button.m_nBmpPressed = IDB_BTN_PRESSED;
    button.m_bStretch = TRUE;
    button.SubclassWindow(skinned);
    ::SendMessage(skinned, WM_SETFONT, (WPARAM)font.m_hObject, FALSE);
    ::SendMessage(plain, WM_SETFONT, (WPARAM)font.m_hObject, FALSE);
    QTest::qWait(200);

    double skin = repaintMicros(skinned, draws);
    double push = repaintMicros(plain, draws);
    printf("draw, %dx%d px, median of %d repaints: skin button %.1f us, plain push button %.1f us, ratio %.2f\n",
           size.width(), size.height(), draws, skin, push, push > 0 ? skin / push : -1.0);
    fflush(stdout);
    host.DestroyWindow();
}

// Moves the pointer back and forth along a path of points, one step every
// 10 ms, for the given time; returns the CPU time used as a share of one core.
double movePointer(const std::vector<QPoint>& path, int seconds)
{
    QTest::qWait(300);
    size_t i = 0;
    int direction = 1;
    QTimer step;
    step.setTimerType(Qt::PreciseTimer);
    QObject::connect(&step, &QTimer::timeout, [&] {
        QCursor::setPos(path[i]);
        if ((direction > 0 && i + 1 == path.size()) || (direction < 0 && i == 0))
            direction = -direction;
        i = size_t(long(i) + direction);
    });
    QElapsedTimer wall;
    double cpu0 = cpuSeconds();
    wall.start();
    step.start(10);
    QTest::qWait(seconds * 1000);
    step.stop();
    double cpu = cpuSeconds() - cpu0;
    return cpu / (double(wall.nsecsElapsed()) / 1e9);
}

// Points every 4 pixels along straight lines between the given stops.
std::vector<QPoint> pathThrough(const std::vector<QPoint>& stops)
{
    std::vector<QPoint> path;
    for (size_t s = 0; s + 1 < stops.size(); s++) {
        QPoint a = stops[s], b = stops[s + 1];
        int n = std::max(1, int(std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())) / 4));
        for (int k = 0; k < n; k++)
            path.push_back(a + (b - a) * k / n);
    }
    path.push_back(stops.back());
    return path;
}

QPoint centreOnScreen(CWnd* wnd)
{
    RECT r;
    wnd->GetWindowRect(&r);
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    int draws = 2000, seconds = 10;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--draws") && i + 1 < argc)
            draws = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = atoi(argv[++i]);
        else {
            fprintf(stderr, "usage: bench_skin_button [--draws N] [--seconds S]\n");
            return 2;
        }
    }

    FakeCapture capture;
    CRecorderDlg dlg;
    AfxGetApp()->m_pMainWnd = &dlg;
    QTimer::singleShot(300, [&] {
        RECT stop;
        dlg.GetDlgItem(IDC_STOP)->GetWindowRect(&stop);
        QSize size(stop.right - stop.left, stop.bottom - stop.top);

        // The pointer part first, while the main window is the only one.
        std::vector<QPoint> stops;
        for (int id : {IDC_START, IDC_STOP, IDC_HELPBTN, IDC_MINIMIZE, IDC_CLOSE})
            stops.push_back(centreOnScreen(dlg.GetDlgItem(id)));
        std::vector<QPoint> buttons = pathThrough(stops);
        // The same number of steps over the background, between the group
        // boxes' bottom and the buttons' row.
        RECT start, help;
        dlg.GetDlgItem(IDC_START)->GetWindowRect(&start);
        dlg.GetDlgItem(IDC_HELPBTN)->GetWindowRect(&help);
        std::vector<QPoint> background;
        int y = start.top - 3;
        for (size_t k = 0; k < buttons.size(); k++)
            background.push_back(QPoint(start.left + int((help.right - start.left) * k / buttons.size()), y));
        QCursor::setPos(buttons.front());
        double overButtons = movePointer(buttons, seconds);
        QCursor::setPos(background.front());
        double overBackground = movePointer(background, seconds);
        QCursor::setPos(5, 5);
        printf("pointer across the five buttons, a step every 10 ms for %d s: CPU %.1f%% of one core "
               "(over the background: %.1f%%)\n",
               seconds, 100.0 * overButtons, 100.0 * overBackground);
        fflush(stdout);

        benchDraw(draws, size);
        dlg.EndDialog(IDOK);
    });
    dlg.DoModal();
    AfxGetApp()->m_pMainWnd = NULL;
    return 0;
}
