// Skin buttons on a real X server, with the real pointer: the hover face
// shows on an unfocused button that has a hover bitmap while the pointer
// rests on it and goes when the pointer leaves; a button without a hover
// bitmap, or with the focus, keeps its face.
#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <functional>

#include "afxwin.h"
#include "bridge.h"
#include "skin_button.h"

namespace {

enum : UINT { kRed = 9101, kGreen = 9102, kBlue = 9103, kYellow = 9104 };
const QRgb kNormal = qRgb(255, 0, 0), kFocus = qRgb(0, 255, 0), kHover = qRgb(0, 0, 255);

class SkinHover : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(m_dir.path() + "/bitmaps");
        const std::pair<UINT, QColor> bitmaps[] = {{kRed, QColor(255, 0, 0)},
                                                   {kGreen, QColor(0, 255, 0)},
                                                   {kBlue, QColor(0, 0, 255)},
                                                   {kYellow, QColor(255, 255, 0)}};
        for (const auto& [id, colour] : bitmaps) {
            QImage img(8, 8, QImage::Format_RGB888);
            img.fill(colour);
            ASSERT_TRUE(img.save(QString("%1/bitmaps/%2.bmp").arg(m_dir.path()).arg(id), "BMP"));
        }
        platform::addResourceDirectory(m_dir.path().toStdString());

        ASSERT_TRUE(m_parent.CreateEx(0, NULL, "hover", WS_POPUP, 100, 100, 400, 100, NULL, NULL));
        m_other = ::CreateWindowEx(0, "BUTTON", "other", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10, 60, 80,
                                   25, m_parent.m_hWnd, (HMENU)3, NULL, NULL);
        Bind(m_withHover, 1, 10, kBlue);
        Bind(m_withoutHover, 2, 150, 0);
        m_parent.ShowWindow(SW_SHOW);
        QWidget* top = platform::widgetOf(m_parent.m_hWnd);
        top->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
        ::SetFocus(m_other);
        Park();
    }
    void TearDown() override
    {
        m_parent.DestroyWindow();
        platform::clearResourceDirectories();
    }

    void Bind(CSkinButton& button, int id, int x, UINT hover)
    {
        HWND h = ::CreateWindowEx(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, x, 10, 120, 40,
                                  m_parent.m_hWnd, (HMENU)(INT_PTR)id, NULL, NULL);
        button.m_nCornerX = button.m_nCornerY = 3;
        button.m_nBmpNormal = kRed;
        button.m_nBmpFocus = kGreen;
        button.m_nBmpHover = hover;
        button.m_nBmpPressed = kYellow;
        ASSERT_TRUE(button.SubclassWindow(h));
    }

    // The pointer on a point of a window's client area, or far from the
    // dialog; a little time for the X server's events to arrive.
    void PointAt(CWnd& wnd, int x, int y)
    {
        POINT p{x, y};
        wnd.ClientToScreen(&p);
        QCursor::setPos(p.x, p.y);
        QTest::qWait(50);
    }
    void Park()
    {
        QCursor::setPos(5, 5);
        QTest::qWait(50);
    }
    // Waits up to 3 s for a condition (the machine may be busy).
    static bool Eventually(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 3000); }

    // The colour on the screen at the centre of a button.
    QRgb OnScreen(CWnd& wnd)
    {
        RECT r;
        wnd.GetWindowRect(&r);
        QImage shot = QGuiApplication::primaryScreen()
                          ->grabWindow(0, (r.left + r.right) / 2, (r.top + r.bottom) / 2, 1, 1)
                          .toImage();
        return shot.pixel(0, 0) & 0xFFFFFF;
    }

    QTemporaryDir m_dir;
    CWnd m_parent;
    HWND m_other = NULL;
    CSkinButton m_withHover;
    CSkinButton m_withoutHover;
};

TEST_F(SkinHover, HoverFaceShowsWhileThePointerRestsAndGoesWhenItLeaves)
{
    ASSERT_EQ(OnScreen(m_withHover), kNormal & 0xFFFFFF);
    PointAt(m_withHover, 20, 20);
    PointAt(m_withHover, 30, 22);  // a move inside: tracking is not asked for again
    EXPECT_TRUE(Eventually([&] { return m_withHover.m_bHover == TRUE; }));
    EXPECT_TRUE(m_withHover.m_bTracking);
    EXPECT_TRUE(Eventually([&] { return OnScreen(m_withHover) == (kHover & 0xFFFFFF); }))
        << std::hex << OnScreen(m_withHover);

    Park();
    EXPECT_TRUE(Eventually([&] { return m_withHover.m_bHover == FALSE; }));
    EXPECT_FALSE(m_withHover.m_bTracking);
    EXPECT_TRUE(Eventually([&] { return OnScreen(m_withHover) == (kNormal & 0xFFFFFF); }))
        << std::hex << OnScreen(m_withHover);

    // Back in again: tracking starts anew after the leave.
    PointAt(m_withHover, 60, 20);
    EXPECT_TRUE(Eventually([&] { return m_withHover.m_bHover == TRUE; }));
    EXPECT_TRUE(Eventually([&] { return OnScreen(m_withHover) == (kHover & 0xFFFFFF); }))
        << std::hex << OnScreen(m_withHover);
}

TEST_F(SkinHover, NoHoverBitmapOrTheFocusKeepsTheFace)
{
    PointAt(m_withoutHover, 20, 20);
    ASSERT_TRUE(Eventually([&] { return m_withoutHover.m_bHover == TRUE; }));
    QTest::qWait(100);  // the repaint that the hover asked for
    EXPECT_EQ(OnScreen(m_withoutHover), kNormal & 0xFFFFFF);

    // From one button straight to the other: the first gets its leave.
    PointAt(m_withHover, 20, 20);
    EXPECT_TRUE(Eventually([&] { return m_withoutHover.m_bHover == FALSE; }));
    EXPECT_TRUE(Eventually([&] { return m_withHover.m_bHover == TRUE; }));

    m_withHover.SetFocus();
    EXPECT_TRUE(Eventually([&] { return OnScreen(m_withHover) == (kFocus & 0xFFFFFF); }))
        << "a focused button shows its focus face, hovered or not: " << std::hex << OnScreen(m_withHover);
}

}  // namespace
