// The main window as a keyboard user and a reader see it: the captions show
// whole at the window's font, and Tab moves a focus cue that can be seen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "afxwin.h"
#include "bridge.h"
#include "fake_capture.h"
#include "recorder_window.h"
#include "run_dialog.h"
#include "resource.h"
#include "recorder_dlg.h"

namespace {

// Columns and rows of an area that hold dark text pixels.
QRect InkBounds(const QImage& shot, const QRect& area)
{
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); y++)
        for (int x = area.left(); x <= area.right(); x++) {
            QColor c = shot.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) < 120)
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

int CountColor(const QImage& shot, const QRect& area, QColor color)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); y++)
        for (int x = area.left(); x <= area.right(); x++)
            n += shot.pixelColor(x, y) == color;
    return n;
}

}  // namespace

class RecorderText : public RecorderWindow {};

// "Recording time:" fits its 44 dialog units: the whole caption, "time:"
// included, is drawn on one line, not broken after "Recording".
TEST_F(RecorderText, RecordingTimeCaptionShowsWhole)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        CRect unit(188, 38, 188 + 44, 38 + 11);  // the caption's place in the template
        dlg.MapDialogRect(&unit);
        QRect area(unit.left, unit.top, unit.Width(), unit.Height());
        EXPECT_LE(area.width(), 77);

        CClientDC dc(&dlg);
        CFont* old = dc.SelectObject(dlg.GetFont());
        CSize text = dc.GetTextExtent(CString("Recording time:"));
        CSize word = dc.GetTextExtent(CString("Recording"));
        dc.SelectObject(old);
        EXPECT_LE(text.cx, area.width() - 2) << "the caption is wider than its place inside the sunken edge";

        QRect ink = InkBounds(Grab(dlg), area.adjusted(1, 1, -1, -1));
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GT(ink.width(), word.cx + 4) << "only \"Recording\" shows";
        EXPECT_GE(ink.width(), text.cx - 3) << "the caption is cut";
        EXPECT_LE(ink.height(), text.cy) << "the caption wraps onto a second line";
    });
}

// Tab moves the focus from the device list to the pin list, and the focus
// shows: the focused list's text is highlighted, the other's no longer is.
TEST_F(RecorderText, TabMovesAVisibleFocus)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        QColor highlight = QApplication::palette().color(QPalette::Highlight);
        HWND device = dlg.GetDlgItem(IDC_DEVICE)->m_hWnd, pin = dlg.GetDlgItem(IDC_PIN)->m_hWnd;
        ::SetFocus(device);
        QTest::qWait(20);
        QImage before = Grab(dlg);
        QTest::keyClick(platform::widgetOf(device), Qt::Key_Tab);
        QTest::qWait(20);
        EXPECT_EQ(::GetFocus(), pin);
        QImage after = Grab(dlg);
        QRect devArea = ItemRect(dlg, IDC_DEVICE), pinArea = ItemRect(dlg, IDC_PIN);
        int area = devArea.width() * devArea.height();
        EXPECT_GT(CountColor(before, devArea, highlight), area / 4);
        EXPECT_EQ(CountColor(after, devArea, highlight), 0);
        EXPECT_EQ(CountColor(before, pinArea, highlight), 0);
        EXPECT_GT(CountColor(after, pinArea, highlight), pinArea.width() * pinArea.height() / 4);
    });
}
