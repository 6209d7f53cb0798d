// The main window in rendered pixels: the background picture, the colours of
// captions and values, the tinted controls, and the labels' own text.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdlib>

#include "afxwin.h"
#include "recorder_dlg.h"
#include "recorder_window.h"
#include "resource.h"
#include "text_colors.h"

namespace {

// The text pixels of an area, by colour. Text is antialiased over a light
// background, so its pixels are blends: blue text gives pixels with blue well
// above red and green, near-black text gives dark neutral greys.
struct Ink {
    int blue = 0;           // bluish pixels
    int dark = 0;           // dark neutral pixels
    bool pureBlue = false;  // a pixel close to RGB(0,0,238) itself
    bool pureDark = false;  // a pixel close to RGB(25,26,24) itself
};

Ink InkOf(const QImage& image, QRect area)
{
    Ink ink;
    area = area.adjusted(2, 2, -2, -2);  // leave out a sunken edge
    for (int y = area.top(); y <= area.bottom(); y++) {
        for (int x = area.left(); x <= area.right(); x++) {
            QColor c = image.pixelColor(x, y);
            int hi = std::max({c.red(), c.green(), c.blue()});
            int lo = std::min({c.red(), c.green(), c.blue()});
            if (c.blue() - std::max(c.red(), c.green()) > 60) {
                ink.blue++;
                if (c.red() <= 60 && c.green() <= 60 && abs(c.blue() - 238) <= 12)
                    ink.pureBlue = true;
            } else if (hi - lo < 20 && hi < 160) {
                ink.dark++;
                if (hi <= 70)
                    ink.pureDark = true;
            }
        }
    }
    return ink;
}

void ExpectCaptionInk(const Ink& ink)
{
    EXPECT_GT(ink.dark, 10) << "no near-black text";
    EXPECT_TRUE(ink.pureDark);
    EXPECT_EQ(ink.blue, 0) << "blue text";
}

void ExpectValueInk(const Ink& ink)
{
    EXPECT_GT(ink.blue, 10) << "no blue text";
    EXPECT_TRUE(ink.pureBlue);
    EXPECT_EQ(ink.dark, 0) << "near-black text";
}

}  // namespace

// The background picture fills the client area: dark frame at the corners,
// the light grey interior between the controls.
TEST_F(RecorderWindow, PaintsTheBackgroundOverTheClientArea)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        QImage shot = Grab(dlg);
        CRect client;
        dlg.GetClientRect(&client);
        ASSERT_GT(client.Width(), 300);
        auto dark = [](QColor c) { return c.red() < 80 && c.green() < 80 && c.blue() < 80; };
        EXPECT_TRUE(dark(shot.pixelColor(2, 2)));
        EXPECT_TRUE(dark(shot.pixelColor(client.Width() - 3, client.Height() - 3)));
        // Between the Output Type box and the buttons, in dialog units (150, 136).
        CRect unit(150, 136, 151, 137);
        dlg.MapDialogRect(&unit);
        EXPECT_EQ(shot.pixelColor(unit.left, unit.top), QColor(221, 221, 221));
    });
}

// Captions are near-black, values blue, whatever text they show.
TEST_F(RecorderWindow, StaticTextColoursFollowTheText)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        Click(dlg, IDC_START);
        QImage shot = Grab(dlg);
        QRect outfile = ItemRect(dlg, IDC_OUTFILE);
        {
            SCOPED_TRACE("output path");
            ExpectValueInk(InkOf(shot, outfile));
        }
        {
            SCOPED_TRACE("elapsed time");
            ExpectValueInk(InkOf(shot, ItemRect(dlg, IDC_ELAPSED)));
        }
        {
            // The unnamed "Output File:" caption, in dialog units.
            SCOPED_TRACE("Output File:");
            CRect unit(16, 38, 52, 49);
            dlg.MapDialogRect(&unit);
            ExpectCaptionInk(InkOf(shot, QRect(unit.left, unit.top, unit.Width(), unit.Height())));
        }
        {
            SCOPED_TRACE("group box title");
            QRect group = ItemRect(dlg, IDC_APPEARANCE);
            ExpectCaptionInk(InkOf(shot, QRect(group.left() + 4, group.top(), group.width() / 2, 14)));
        }

        // The rule goes by the text alone.
        const struct {
            const char* text;
            bool caption;
        } cases[] = {{"Waveform", true}, {"MP3 and more", true}, {"Wav", false}, {"0Sec", false}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            dlg.SetDlgItemText(IDC_OUTFILE, c.text);
            Ink ink = InkOf(Grab(dlg), outfile);
            if (c.caption)
                ExpectCaptionInk(ink);
            else
                ExpectValueInk(ink);
        }
    });
}

// Group boxes and radio buttons fill their background with their tint.
TEST_F(RecorderWindow, TintedControlsFillTheirBackground)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        QImage shot = Grab(dlg);
        for (int id : {IDC_WAVE, IDC_WMA, IDC_MP3}) {
            QRect area = ItemRect(dlg, id);
            int tinted = 0;
            for (int y = area.top(); y <= area.bottom(); y++)
                for (int x = area.left(); x <= area.right(); x++)
                    tinted += shot.pixelColor(x, y) == QColor(222, 223, 222);
            EXPECT_GT(tinted, area.width() * area.height() / 3) << id;
        }
    });
}

TEST(SkinTextColor, CaptionsByTheirBeginning)
{
    const struct {
        const char* text;
        bool caption;
    } cases[] = {
        {"Audio Device", true},
        {"Input Pin", true},
        {"Appearance information", true},
        {"Output File:", true},
        {"Recording time:", true},
        {"Output Type", true},
        {"Wave", true},
        {"Waveform", true},
        {"Channel", true},
        {"Bit Per Sample", true},
        {"Sample Per", true},
        {"Khz", true},
        {"WMA", true},
        {"Profile", true},
        {"MP3 and more", true},
        {"Audio Bit rate", true},
        {"Wav", false},
        {"", false},
        {"c:\\test1.wav", false},
        {"1Min0Sec", false},
        {"Audio", false},
        {"output type", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SkinTextColor(c.text), c.caption ? RGB(25, 26, 24) : RGB(0, 0, 238)) << '"' << c.text << '"';
    }
}

// Labels paint their own text, black and centred, and no background: the
// picture's grey shows around the letters.
TEST_F(RecorderWindow, LabelsDrawCentredBlackTextOverTheBackground)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        QImage shot = Grab(dlg);
        for (int id : {IDC_DEVICE_LABEL, IDC_PIN_LABEL, IDC_KHZ_LABEL, IDC_PROFILE_LABEL}) {
            SCOPED_TRACE(id);
            QRect area = ItemRect(dlg, id);
            int grey = 0, other = 0, black = 0;
            int left = area.right(), right = area.left();
            for (int y = area.top(); y <= area.bottom(); y++) {
                for (int x = area.left(); x <= area.right(); x++) {
                    QColor c = shot.pixelColor(x, y);
                    if (c == QColor(221, 221, 221)) {
                        grey++;
                        continue;
                    }
                    if (std::max({c.red(), c.green(), c.blue()}) <= 40)
                        black++;
                    if (c.red() == c.green() && c.green() == c.blue()) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    } else {
                        other++;
                    }
                }
            }
            EXPECT_GT(grey, area.width() * area.height() / 2) << "the label painted a background";
            EXPECT_GT(black, 3) << "no black text";
            EXPECT_EQ(other, 0) << "coloured text pixels";
            ASSERT_LE(left, right);
            EXPECT_LE(abs((left - area.left()) - (area.right() - right)), 2) << "text not centred";
        }
    });
}

// Every caption shows whole: its text, in the window's font, is no wider
// than the room its control gives it (a radio button's text sits beside the
// 13-pixel indicator and its 4-pixel gap; a sunken static loses its edges).
TEST_F(RecorderWindow, EveryCaptionFitsItsControl)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        const struct {
            int id;
            int taken;
        } captions[] = {
            {IDC_DEVICE_LABEL, 0}, {IDC_PIN_LABEL, 0}, {IDC_CHANNEL_LABEL, 0}, {IDC_BITS_LABEL, 0},
            {IDC_RATE_LABEL, 0},   {IDC_KHZ_LABEL, 0}, {IDC_PROFILE_LABEL, 0}, {IDC_BITRATE_LABEL, 0},
            {IDC_WAVE, 17},        {IDC_WMA, 17},      {IDC_MP3, 17},
        };
        CClientDC dc(&dlg);
        CFont* old = dc.SelectObject(dlg.GetFont());
        for (const auto& c : captions) {
            CWnd* item = dlg.GetDlgItem(c.id);
            ASSERT_NE(item, nullptr);
            CString text;
            item->GetWindowText(text);
            SCOPED_TRACE(text.str());
            CRect room;
            item->GetClientRect(&room);
            CSize extent = dc.GetTextExtent(text);
            EXPECT_LE(extent.cx, room.Width() - c.taken) << "the text is cut off";
        }
        dc.SelectObject(old);
    });
}
