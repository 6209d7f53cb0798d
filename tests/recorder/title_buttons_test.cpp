// The minimize and close buttons of the main window's title strip, as they
// show at their real size: each glyph whole (the X's arms meet in the middle,
// the bar runs across), on black to the button's edges, and when focused the
// same glyph inside a one-pixel white margin, not a thick frame.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "afxwin.h"
#include "bridge.h"
#include "fake_capture.h"
#include "recorder_window.h"
#include "run_dialog.h"
#include "resource.h"
#include "recorder_dlg.h"

namespace {

bool White(const QImage& img, int x, int y)
{
    return qGray(img.pixel(x, y)) > 160;
}
bool Black(const QImage& img, int x, int y)
{
    return qGray(img.pixel(x, y)) < 40;
}

// The glyph, whole: for close both arms of the X through the middle and out
// towards the four corners of the glyph; for minimize a bar across the lower
// half.
void ExpectGlyph(const QImage& img, bool close)
{
    const int w = img.width(), h = img.height();
    if (close) {
        EXPECT_TRUE(White(img, w / 2, h / 2)) << "the X's arms do not meet in the middle";
        int cx = w / 2, cy = h / 2;
        for (auto [dx, dy] : {std::pair{-3, -3}, std::pair{3, -3}, std::pair{-3, 3}, std::pair{3, 3}}) {
            bool arm = false;
            for (int ox = -1; ox <= 1; ++ox)
                for (int oy = -1; oy <= 1; ++oy)
                    arm |= White(img, cx + dx + ox, cy + dy + oy);
            EXPECT_TRUE(arm) << "no arm towards " << dx << "," << dy;
        }
    } else {
        int bar = -1;
        for (int y = h / 2; y < h - 2 && bar < 0; ++y)
            if (White(img, w / 2, y))
                bar = y;
        ASSERT_GE(bar, 0) << "no bar";
        for (int x = w / 2 - 3; x <= w / 2 + 3; ++x)
            EXPECT_TRUE(White(img, x, bar)) << "the bar is broken at " << x;
    }
}

}  // namespace

class TitleButtons : public RecorderWindow {};

TEST_F(TitleButtons, GlyphsShowWholeAtTheButtonsSize)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        for (int id : {IDC_MINIMIZE, IDC_CLOSE}) {
            SCOPED_TRACE(id);
            CWnd* button = dlg.GetDlgItem(id);
            dlg.GetDlgItem(IDC_HELPBTN)->SetFocus();
            QImage normal = Grab(*button);
            ASSERT_GE(normal.width(), 12);
            const int w = normal.width(), h = normal.height();
            for (auto [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}})
                EXPECT_TRUE(Black(normal, x, y)) << "the face is not black at its corner " << x << "," << y;
            ExpectGlyph(normal, id == IDC_CLOSE);

            button->SetFocus();
            QImage focused = Grab(*button);
            // A thin white margin, black right inside it.
            EXPECT_TRUE(White(focused, 0, h / 2));
            EXPECT_TRUE(White(focused, w / 2, 0));
            EXPECT_TRUE(Black(focused, 2, h / 2)) << "a thick white frame";
            EXPECT_TRUE(Black(focused, w / 2, 2)) << "a thick white frame";
            EXPECT_TRUE(Black(focused, w - 3, h / 2)) << "a thick white frame";
            ExpectGlyph(focused, id == IDC_CLOSE);
        }
    });
}
