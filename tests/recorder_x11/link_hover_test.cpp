// A link label on a real X server: the pointer moved by the server turns the
// label to the hover colour at the next poll, shows the hand, and the colour
// goes back when it leaves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <functional>

#include "afxwin.h"
#include "bridge.h"
#include "resource.h"
#include "link_label.h"

namespace {

// Runs the event loop until done() or timeoutMs; returns done().
bool Until(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return done();
}

// Whether the label's window on screen shows a pixel of the colour.
bool ShowsColour(CWnd& label, COLORREF color)
{
    CRect rect;
    label.GetWindowRect(&rect);
    QImage image = QApplication::primaryScreen()
                       ->grabWindow(0, rect.left, rect.top, rect.Width(), rect.Height())
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); y++)
        for (int x = 0; x < image.width(); x++) {
            QColor c = image.pixelColor(x, y);
            if (abs(c.red() - GetRValue(color)) <= 8 && abs(c.green() - GetGValue(color)) <= 8 &&
                abs(c.blue() - GetBValue(color)) <= 8)
                return true;
        }
    return false;
}

}  // namespace

TEST(LinkHover, PointerOverTheLabelShowsTheHoverColourAndLeavingRestoresIt)
{
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_HELPINFO, NULL));
    dlg.ShowWindow(SW_SHOW);
    CLinkLabel label;
    ASSERT_TRUE(label.SubclassDlgItem(IDC_HOMEPAGE, &dlg));
    label.SetVisitedState(TRUE);
    ASSERT_TRUE(Until(
        [&] { return platform::widgetOf(dlg.m_hWnd)->isVisible() && ShowsColour(label, label.m_crVisited); }, 3000));

    CRect rect;
    label.GetWindowRect(&rect);
    QCursor::setPos(rect.CenterPoint().x, rect.CenterPoint().y);
    EXPECT_TRUE(Until([&] { return label.m_bMouseOver && ShowsColour(label, label.m_crHover); }, 2000))
        << "no hover colour with the pointer on the label";
    EXPECT_FALSE(ShowsColour(label, label.m_crVisited));
    // The pointer's moves over the label ask it for the cursor: the hand.
    EXPECT_TRUE(
        Until([&] { return platform::widgetOf(label.m_hWnd)->cursor().shape() == Qt::PointingHandCursor; }, 2000))
        << "no hand over the link";

    QCursor::setPos(rect.right + 40, rect.bottom + 40);
    EXPECT_TRUE(Until([&] { return !label.m_bMouseOver && ShowsColour(label, label.m_crVisited); }, 2000))
        << "the hover colour stayed after the pointer left";
    EXPECT_FALSE(ShowsColour(label, label.m_crHover));
    dlg.DestroyWindow();
}
