/*
 * Drives a window for the tests and reads back what it shows. Ticks are sent directly, the waits
 * run Qt's event loop, and pixels and control rectangles share client coordinates.
 */
#include "recorder_window.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "bridge.h"

namespace {

// The application object the window's constructor takes its icon from.
class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("test_recorder") {}
};
// Static, so it exists before a test builds its window.
CTestApp theTestApp;

}  // namespace

void Tick(CWnd& dlg, int count)
{
    for (int i = 0; i < count; i++)
        dlg.SendMessage(WM_TIMER, 1, 0);
}

QImage Grab(CWnd& dlg)
{
    // Without an alpha channel, pixels compare exactly with opaque colours.
    return platform::widgetOf(dlg.m_hWnd)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect ItemRect(CWnd& dlg, int id)
{
    CRect rect;
    dlg.GetDlgItem(id)->GetWindowRect(&rect);
    dlg.ScreenToClient(&rect);
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

bool WaitUntil(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 5000);
}

void WatchFor(int ms)
{
    QTest::qWait(ms);
}

HWND OtherTopLevel(HWND except)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        HWND hwnd = platform::handleOf(w);
        // Widgets without a window handle are passed over.
        if (hwnd != NULL && hwnd != except && w->isVisible())
            return hwnd;
    }
    return NULL;
}
