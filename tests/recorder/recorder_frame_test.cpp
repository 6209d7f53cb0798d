// The main window's frame: the About commands of its system menu, Escape and
// the system Close, the minimize button and the icon drawn while minimized.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <string>

#include "afxwin.h"
#include "bridge.h"
#include "recorder_dlg.h"
#include "recorder_window.h"
#include "resource.h"

// System commands 0x0010 to 0x001F open the About box; others do not.
TEST_F(RecorderWindow, SystemMenuAboutCommandsOpenTheAboutBox)
{
    // The commands differ in the bits that matter: 0x0010, 0x0011 and 0x001F are equal once the
    // low four bits are masked off, 0x0020 and 0x0000 lie just outside that range, and 0x0110
    // shares only its low byte with 0x0010.
    const struct {
        UINT command;
        bool opens;
    } cases[] = {{0x0010, true}, {0x0011, true}, {0x001F, true}, {0x0020, false}, {0x0000, false}, {0x0110, false}};
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.command);
            std::string seen;
            // Starts as true so that the check below passes only if the timer callback ran while
            // the box was up and found the main window disabled.
            bool mainEnabled = true;
            QTimer closer;
            closer.setSingleShot(true);
            QObject::connect(&closer, &QTimer::timeout, [&] {
                HWND hwnd = OtherTopLevel(dlg.m_hWnd);
                // With no box open, seen stays empty, which is what the cases that open nothing
                // expect.
                if (hwnd == NULL)
                    return;
                char title[64] = {};
                ::GetWindowText(hwnd, title, sizeof(title));
                seen = title;
                mainEnabled = dlg.IsWindowEnabled();
                ::SendMessage(hwnd, WM_COMMAND, IDOK, 0);
            });
            // Armed before the command is sent, because the box is modal and SendMessage returns
            // only after it closes. The timer fires inside the box's own message loop and ends it
            // with IDOK; without it the test would hang here.
            closer.start(0);
            dlg.SendMessage(WM_SYSCOMMAND, c.command, 0);
            // When no box opened, the timer may still be pending and must not fire into a later
            // case.
            closer.stop();
            if (c.opens) {
                EXPECT_EQ(seen, "About brisklet");
                EXPECT_FALSE(mainEnabled) << "the main window took input under the About box";
            } else {
                EXPECT_EQ(seen, "");
            }
            EXPECT_TRUE(dlg.IsWindowEnabled());
        }
    });
}

TEST_F(RecorderWindow, EscapeAndSystemCloseEndTheDialog)
{
    {
        CRecorderDlg dlg;
        EXPECT_EQ(RunDialog(dlg, [&] { dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }), IDCANCEL);
    }
    {
        CRecorderDlg dlg;
        // Escape reaches a dialog as the command IDCANCEL, so it is sent here directly.
        EXPECT_EQ(RunDialog(dlg, [&] { dlg.SendMessage(WM_COMMAND, IDCANCEL, 0); }), IDCANCEL);
    }
    EXPECT_EQ(fake.controlsAlive, 0);
}

TEST_F(RecorderWindow, MinimizeButtonMinimizes)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        EXPECT_FALSE(dlg.IsIconic());
        Click(dlg, IDC_MINIMIZE);
        EXPECT_TRUE(dlg.IsIconic());
        EXPECT_EQ((HICON)dlg.SendMessage(WM_QUERYDRAGICON, 0, 0), dlg.m_hIcon);
    });
}

// Minimized, the window draws its icon centred: (client - icon + 1) / 2.
TEST_F(RecorderWindow, MinimizedWindowDrawsItsIconCentred)
{
    // The icon is 32 pixels square: 36 gives (36 - 32 + 1) / 2 = 2 in integer division, 37 gives 3
    // and 40 gives 4. At 37 the + 1 matters, since 5 / 2 would give 2.
    const struct {
        int client;
        int offset;
    } cases[] = {{36, 2}, {37, 3}, {40, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        CRecorderDlg dlg;
        RunDialog(dlg, [&] {
            QImage expected = platform::pixmapOf(dlg.m_hIcon, 32).toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(expected.size(), QSize(32, 32));
            dlg.ShowWindow(SW_SHOWMINIMIZED);
            ASSERT_TRUE(dlg.IsIconic());
            // Client area c.client square: the frame around it is kept.
            CRect window, client;
            dlg.GetWindowRect(&window);
            dlg.GetClientRect(&client);
            // SetWindowPos takes the outer size, so the frame's thickness, window minus client, is
            // added to the wanted client size.
            dlg.SetWindowPos(NULL, 0, 0, c.client + window.Width() - client.Width(),
                             c.client + window.Height() - client.Height(), SWP_NOMOVE | SWP_NOZORDER);
            dlg.GetClientRect(&client);
            ASSERT_EQ(client.Width(), c.client);
            QImage shot = Grab(dlg);
            // The icon's opaque pixels, looked for at the offset and one pixel off it.
            auto matches = [&](int offset) {
                int matched = 0;
                for (int y = 0; y < 32; y++) {
                    for (int x = 0; x < 32; x++) {
                        QColor want = expected.pixelColor(x, y);
                        QColor got = shot.pixelColor(x + offset, y + offset);
                        // Only fully opaque pixels count, as translucent ones mix with the
                        // background. Each colour channel may differ by up to 8.
                        if (want.alpha() == 255 && abs(got.red() - want.red()) <= 8 &&
                            abs(got.green() - want.green()) <= 8 && abs(got.blue() - want.blue()) <= 8)
                            matched++;
                    }
                }
                return matched;
            };
            int opaque = 0;
            for (int y = 0; y < 32; y++)
                for (int x = 0; x < 32; x++)
                    opaque += expected.pixelColor(x, y).alpha() == 255;
            ASSERT_GT(opaque, 100);
            // With 500 opaque pixels, at least 490 must match at the right offset, and fewer than
            // 450 when shifted diagonally by one pixel either way.
            EXPECT_GE(matches(c.offset), opaque * 98 / 100);
            EXPECT_LT(matches(c.offset - 1), opaque * 9 / 10);
            EXPECT_LT(matches(c.offset + 1), opaque * 9 / 10);
        });
    }
}

// The caption goes and the outer size stays: the client area is the
// template's width and its height with the caption's added, so the picture's
// bottom frame lies about 20 pixels below the buttons, and the window is
// centred on the screen with that size.
TEST_F(RecorderWindow, ClientAreaTakesTheCaptionsHeight)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        CRect design(0, 0, 293, 168);
        dlg.MapDialogRect(&design);
        CRect client, window;
        dlg.GetClientRect(&client);
        dlg.GetWindowRect(&window);
        EXPECT_EQ(client.Width(), design.Width());
        EXPECT_EQ(client.Height(), design.Height() + ::GetSystemMetrics(SM_CYCAPTION));
        EXPECT_EQ(window.Width(), client.Width());
        EXPECT_EQ(window.Height(), client.Height());
        int sx = ::GetSystemMetrics(SM_CXSCREEN), sy = ::GetSystemMetrics(SM_CYSCREEN);
        EXPECT_NEAR(window.left + window.Width() / 2, sx / 2, 1);
        EXPECT_NEAR(window.top + window.Height() / 2, sy / 2, 1);

        // Down from each button of the bottom row to the picture's dark frame.
        QImage shot = Grab(dlg);
        ASSERT_EQ(shot.height(), client.Height());
        for (int id : {IDC_START, IDC_STOP, IDC_HELPBTN}) {
            SCOPED_TRACE(id);
            QRect button = ItemRect(dlg, id);
            int x = button.center().x();
            int y = button.bottom() + 1;
            while (y < shot.height() && shot.pixelColor(x, y).lightness() > 100)
                y++;
            EXPECT_GE(y - button.bottom() - 1, 18) << "the frame is too close under the button";
            EXPECT_LE(y - button.bottom() - 1, 24) << "the frame is too far under the button";
        }
        // The picture reaches the client area's last row.
        EXPECT_LT(shot.pixelColor(client.Width() / 2, client.Height() - 1).lightness(), 80);
    });
}
