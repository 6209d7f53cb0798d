// The main window with a fake capture control: the lists it fills, what Start,
// Stop and an output-type change send to the control and show, the elapsed
// time, the About box, the frame, the text colours in rendered pixels, and a
// failing control call.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "afxwin.h"
#include "afxdisp.h"
#include "bridge.h"
#include "capture_ids.h"
#include "capture_calls.h"
#include "fake_capture.h"
#include "same_calls.h"
#include "run_dialog.h"
#include "resource.h"
#include "recorder_dlg.h"
#include "text_colors.h"
#include "user_internal.h"

namespace {

// The application object the window's constructor takes its icon from.
class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("test_recorder") {}
};
CTestApp theTestApp;

std::string ItemText(CWnd& dlg, int id)
{
    CString text;
    dlg.GetDlgItem(id)->GetWindowText(text);
    return text.str();
}

void Click(CWnd& dlg, int id)
{
    dlg.GetDlgItem(id)->SendMessage(BM_CLICK, 0, 0);
}

BOOL Enabled(CWnd& dlg, int id)
{
    return dlg.GetDlgItem(id)->IsWindowEnabled();
}

std::vector<std::string> ComboItems(CComboBox& box)
{
    std::vector<std::string> items;
    for (int i = 0; i < box.GetCount(); i++) {
        CString text;
        box.GetLBText(i, text);
        items.push_back(text.str());
    }
    return items;
}

std::string SelectedText(CComboBox& box)
{
    int sel = box.GetCurSel();
    if (sel < 0)
        return "(none)";
    CString text;
    box.GetLBText(sel, text);
    return text.str();
}

void Select(CComboBox& box, const char* text)
{
    int index = -1;
    for (int i = 0; i < box.GetCount(); i++) {
        CString item;
        box.GetLBText(i, item);
        if (item == text)
            index = i;
    }
    ASSERT_GE(index, 0) << "no item " << text;
    box.SetCurSel(index);
}

void Tick(CWnd& dlg, int count)
{
    for (int i = 0; i < count; i++)
        dlg.SendMessage(WM_TIMER, 1, 0);
}

// The rendered window and the rectangle of one of its controls in it.
QImage Grab(CWnd& dlg)
{
    return platform::widgetOf(dlg.m_hWnd)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect ItemRect(CWnd& dlg, int id)
{
    CRect rect;
    dlg.GetDlgItem(id)->GetWindowRect(&rect);
    dlg.ScreenToClient(&rect);
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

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

// A visible top-level window other than except, or NULL.
HWND OtherTopLevel(HWND except)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        HWND hwnd = platform::handleOf(w);
        if (hwnd != NULL && hwnd != except && w->isVisible())
            return hwnd;
    }
    return NULL;
}

}  // namespace

class RecorderWindow : public ::testing::Test {
protected:
    FakeCapture fake;
};

TEST_F(RecorderWindow, OpensWithDefaults)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        EXPECT_EQ(ItemText(dlg, IDC_OUTFILE), "");
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "");
        EXPECT_TRUE(Enabled(dlg, IDC_START));
        EXPECT_TRUE(Enabled(dlg, IDC_STOP));
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_WAVE), (UINT)BST_CHECKED);
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_WMA), (UINT)BST_UNCHECKED);
        EXPECT_EQ(dlg.IsDlgButtonChecked(IDC_MP3), (UINT)BST_UNCHECKED);
        EXPECT_EQ(ComboItems(dlg.m_cbChannel), (std::vector<std::string>{"Mono", "Stereo"}));
        EXPECT_EQ(ComboItems(dlg.m_cbBits), (std::vector<std::string>{"8 bit", "16 bit"}));
        EXPECT_EQ(ComboItems(dlg.m_cbSampleRate), (std::vector<std::string>{"8000", "11025", "22050", "44100"}));
        EXPECT_EQ(dlg.m_cbBitrate.GetCount(), 18);
        EXPECT_EQ(SelectedText(dlg.m_cbChannel), "Stereo");
        EXPECT_EQ(SelectedText(dlg.m_cbBits), "16 bit");
        EXPECT_EQ(SelectedText(dlg.m_cbSampleRate), "44100");
        EXPECT_EQ(SelectedText(dlg.m_cbBitrate), "224 bps");

        // Caption-less, titled, with the About item at the end of the system menu.
        CString title;
        dlg.GetWindowText(title);
        EXPECT_EQ(title.str(), "Quorvel Audio Recorder");
        EXPECT_EQ(dlg.GetStyle() & WS_CAPTION, 0u);
        EXPECT_NE(dlg.GetStyle() & WS_SYSMENU, 0u);
        HMENU menu = ::GetSystemMenu(dlg.m_hWnd, FALSE);
        ASSERT_NE(menu, (HMENU)NULL);
        int n = ::GetMenuItemCount(menu);
        ASSERT_GE(n, 2);
        EXPECT_EQ(::GetMenuItemID(menu, n - 1), (UINT)IDM_ABOUT);
        EXPECT_NE(::GetMenuState(menu, n - 2, MF_BYPOSITION) & MF_SEPARATOR, 0u);
        char text[64] = {};
        ::GetMenuString(menu, IDM_ABOUT, text, sizeof(text), MF_BYCOMMAND);
        EXPECT_STREQ(text, "&About brisklet...");

        // Nothing but the lists was read from the control.
        EXPECT_TRUE(SameCalls(fake.controlCalls(), {
                                                       {Call::Get, DISPID_DEVICE_LIST},
                                                       {Call::Get, DISPID_DEVICE_LIST},
                                                       {Call::Get, DISPID_PIN_LIST},
                                                       {Call::Get, DISPID_PIN_LIST},
                                                       {Call::Get, DISPID_WMA_PROFILE_LIST},
                                                       {Call::Get, DISPID_WMA_PROFILE_LIST},
                                                   }));
    });
    EXPECT_EQ(fake.controlsAlive, 0) << "the control outlived the window";
}

// Each list: one read for the count, then one read per name, each list
// released before the next read; names go into the boxes as given.
TEST_F(RecorderWindow, FillsListsFromTheControl)
{
    struct Case {
        std::vector<std::string> devices, pins, profiles;
    };
    const Case cases[] = {
        {{"A", "B"}, {"Pin"}, {}},
        {{"Same", "Same"}, {}, {"p0", "p1", "p2"}},
        {{}, {"", " spaced "}, {"only"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.devices.size());
        fake.devices = c.devices;
        fake.pins = c.pins;
        fake.profiles = c.profiles;
        fake.calls.clear();
        CRecorderDlg dlg;
        RunDialog(dlg, [&] {
            EXPECT_EQ(ComboItems(dlg.m_cbDevice), c.devices);
            EXPECT_EQ(ComboItems(dlg.m_cbPin), c.pins);
            EXPECT_EQ(ComboItems(dlg.m_cbProfile), c.profiles);
            EXPECT_EQ(dlg.m_cbDevice.GetCurSel(), c.devices.empty() ? CB_ERR : 0);
            EXPECT_EQ(dlg.m_cbPin.GetCurSel(), c.pins.empty() ? CB_ERR : 0);
            EXPECT_EQ(dlg.m_cbProfile.GetCurSel(), c.profiles.empty() ? CB_ERR : 0);
        });
        EXPECT_FALSE(fake.listReadWhileHeld);
        EXPECT_EQ(fake.listsHeld, 0);
    }

    // The exact pattern for a list of three.
    fake.devices = {"x", "y", "z"};
    fake.pins = {};
    fake.profiles = {"w"};
    fake.calls.clear();
    CRecorderDlg dlg;
    RunDialog(dlg, [] {});
    EXPECT_TRUE(SameCalls(fake.calls, {
                                          {Call::Get, DISPID_DEVICE_LIST},
                                          {On::Devices, Call::Get, DISPID_LIST_COUNT},
                                          {On::Devices, Call::Release},
                                          {Call::Get, DISPID_DEVICE_LIST},
                                          {On::Devices, Call::Method, DISPID_LIST_ITEM, I2(0)},
                                          {On::Devices, Call::Release},
                                          {Call::Get, DISPID_DEVICE_LIST},
                                          {On::Devices, Call::Method, DISPID_LIST_ITEM, I2(1)},
                                          {On::Devices, Call::Release},
                                          {Call::Get, DISPID_DEVICE_LIST},
                                          {On::Devices, Call::Method, DISPID_LIST_ITEM, I2(2)},
                                          {On::Devices, Call::Release},
                                          {Call::Get, DISPID_PIN_LIST},
                                          {On::Pins, Call::Get, DISPID_LIST_COUNT},
                                          {On::Pins, Call::Release},
                                          {Call::Get, DISPID_WMA_PROFILE_LIST},
                                          {On::Profiles, Call::Get, DISPID_LIST_COUNT},
                                          {On::Profiles, Call::Release},
                                          {Call::Get, DISPID_WMA_PROFILE_LIST},
                                          {On::Profiles, Call::Method, DISPID_PROFILE_LIST_ITEM, I2(0)},
                                          {On::Profiles, Call::Release},
                                      }));
}

// Start writes the device and pin, then the settings of the checked type,
// the format and the path, and starts; a later Start reads everything afresh.
TEST_F(RecorderWindow, StartWritesTheChosenSettingsInOrder)
{
    struct Case {
        const char* name;
        int radio;  // 0: leave Wave checked
        std::function<void(CRecorderDlg&)> choose;
        Calls formatWrites;
        const char* path;
        int format;
    };
    const Case cases[] = {
        {"wav defaults",
         0,
         [](CRecorderDlg&) {},
         {{Call::Put, DISPID_CHANNELS, I2(2)},
          {Call::Put, DISPID_BITS_PER_SAMPLE, I2(2)},
          {Call::Put, DISPID_SAMPLE_RATE, I4(44100)}},
         "c:\\test1.wav",
         0},
        {"wav mono 8 bit 22050",
         0,
         [](CRecorderDlg& d) {
             Select(d.m_cbChannel, "Mono");
             Select(d.m_cbBits, "8 bit");
             Select(d.m_cbSampleRate, "22050");
         },
         {{Call::Put, DISPID_CHANNELS, I2(1)},
          {Call::Put, DISPID_BITS_PER_SAMPLE, I2(1)},
          {Call::Put, DISPID_SAMPLE_RATE, I4(22050)}},
         "c:\\test1.wav",
         0},
        {"wma", IDC_WMA, [](CRecorderDlg&) {}, {{Call::Put, DISPID_WMA_PROFILE, I2(0)}}, "c:\\test1.wma", 1},
        {"mp3 224 bps", IDC_MP3, [](CRecorderDlg&) {}, {{Call::Put, DISPID_MP3_BITRATE, I2(15)}}, "c:\\test1.mp3", 2},
        {"mp3 8 bps",
         IDC_MP3,
         [](CRecorderDlg& d) { Select(d.m_cbBitrate, "8 bps"); },
         {{Call::Put, DISPID_MP3_BITRATE, I2(0)}},
         "c:\\test1.mp3",
         2},
        {"mp3 320 bps",
         IDC_MP3,
         [](CRecorderDlg& d) { Select(d.m_cbBitrate, "320 bps"); },
         {{Call::Put, DISPID_MP3_BITRATE, I2(17)}},
         "c:\\test1.mp3",
         2},
    };
    fake.devices = {"A", "B"};
    fake.pins = {"P0", "P1", "P2"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecorderDlg dlg;
        RunDialog(dlg, [&] {
            if (c.radio)
                Click(dlg, c.radio);
            dlg.m_cbDevice.SetCurSel(1);
            dlg.m_cbPin.SetCurSel(2);
            c.choose(dlg);
            fake.calls.clear();
            Click(dlg, IDC_START);

            Calls expected{{Call::Put, DISPID_DEVICE_INDEX, I2(1)}, {Call::Put, DISPID_PIN_INDEX, I2(2)}};
            expected.insert(expected.end(), c.formatWrites.begin(), c.formatWrites.end());
            expected.push_back({Call::Put, DISPID_OUTPUT_FORMAT, I4(c.format)});
            expected.push_back({Call::Put, DISPID_FILE_NAME, Bstr(c.path)});
            expected.push_back({Call::Method, DISPID_START_CAPTURE});
            EXPECT_TRUE(SameCalls(fake.calls, expected));
            EXPECT_EQ(ItemText(dlg, IDC_OUTFILE), c.path);
            EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "0Sec");
            EXPECT_FALSE(Enabled(dlg, IDC_START));
            EXPECT_TRUE(Enabled(dlg, IDC_STOP));
        });
    }
}

// Empty lists give no selection, and Start sends -1 for it.
TEST_F(RecorderWindow, StartSendsMinusOneForAnEmptyList)
{
    fake.devices = {};
    fake.pins = {};
    fake.profiles = {};
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        Click(dlg, IDC_WMA);
        fake.calls.clear();
        Click(dlg, IDC_START);
        EXPECT_TRUE(SameCalls(fake.calls, {
                                              {Call::Put, DISPID_DEVICE_INDEX, I2(-1)},
                                              {Call::Put, DISPID_PIN_INDEX, I2(-1)},
                                              {Call::Put, DISPID_WMA_PROFILE, I2(-1)},
                                              {Call::Put, DISPID_OUTPUT_FORMAT, I4(1)},
                                              {Call::Put, DISPID_FILE_NAME, Bstr("c:\\test1.wma")},
                                              {Call::Method, DISPID_START_CAPTURE},
                                          }));
    });
}

TEST_F(RecorderWindow, StopBeforeAnyStartStopsTheIdleControl)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        fake.calls.clear();
        Click(dlg, IDC_STOP);
        EXPECT_TRUE(SameCalls(fake.calls, {{Call::Method, DISPID_STOP_CAPTURE}}));
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "0Sec");
        EXPECT_TRUE(Enabled(dlg, IDC_START));
        EXPECT_FALSE(Enabled(dlg, IDC_STOP));
    });
}

// Any radio button, the checked one too, stops twice and clears the path.
TEST_F(RecorderWindow, OutputTypeChangeStopsTwiceAndClearsThePath)
{
    for (int radio : {IDC_WAVE, IDC_WMA, IDC_MP3}) {
        SCOPED_TRACE(radio);
        CRecorderDlg dlg;
        RunDialog(dlg, [&] {
            Click(dlg, IDC_START);
            Tick(dlg, 250);
            ASSERT_EQ(ItemText(dlg, IDC_OUTFILE), "c:\\test1.wav");
            fake.calls.clear();
            Click(dlg, radio);
            EXPECT_TRUE(
                SameCalls(fake.calls, {{Call::Method, DISPID_STOP_CAPTURE}, {Call::Method, DISPID_STOP_CAPTURE}}));
            EXPECT_EQ(ItemText(dlg, IDC_OUTFILE), "");
            EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "0Sec");
            EXPECT_TRUE(Enabled(dlg, IDC_START));
            EXPECT_FALSE(Enabled(dlg, IDC_STOP));
            EXPECT_EQ(dlg.IsDlgButtonChecked(radio), (UINT)BST_CHECKED);
        });
    }
}

// The display counts ticks, 100 to a second, and a new Start counts afresh.
TEST_F(RecorderWindow, TicksShowAsWholeSeconds)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        Tick(dlg, 99);
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "0Sec");
        Tick(dlg, 1);
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "1Sec");
        Tick(dlg, 5900);
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "1Min0Sec");

        Click(dlg, IDC_START);
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "0Sec");
        Tick(dlg, 100);
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "1Sec");
        Click(dlg, IDC_STOP);
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "0Sec");
        Click(dlg, IDC_START);
        Tick(dlg, 99);
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "0Sec");
    });
}

// The real 10 ms timer runs while recording and stops with Stop. Every tick
// writes the elapsed time afresh, so a mark put over it is overwritten while
// the timer runs and stays once it has stopped.
TEST_F(RecorderWindow, StartRunsTheTimerAndStopEndsIt)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        auto wait = [](int ms) {
            QEventLoop loop;
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            loop.exec();
        };
        Click(dlg, IDC_START);
        dlg.SetDlgItemText(IDC_ELAPSED, "mark");
        wait(150);
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "0Sec") << "no tick arrived while recording";
        Click(dlg, IDC_STOP);
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "0Sec");
        dlg.SetDlgItemText(IDC_ELAPSED, "mark");
        wait(100);
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "mark") << "a tick arrived after Stop";
    });
}

TEST(FormatElapsed, WritesUnitsFromTheLargestReached)
{
    const struct {
        int seconds;
        const char* text;
    } cases[] = {
        {0, "0Sec"},
        {59, "59Sec"},
        {60, "1Min0Sec"},
        {3599, "59Min59Sec"},
        {3600, "1H0Sec"},
        {3661, "1H1Min1Sec"},
        {86399, "23H59Min59Sec"},
        {86400, "1Day0Sec"},
        {90061, "1Day1H1Min1Sec"},
        {604799, "6Day23H59Min59Sec"},
        {604800, "1Week0Sec"},
        {1209661, "2Week1Min1Sec"},
        {-5, "-5Sec"},
    };
    CString text = "left over";
    for (const auto& c : cases) {
        CRecorderDlg::FormatElapsed(c.seconds, text);
        EXPECT_EQ(text.str(), c.text) << c.seconds;
    }
}

// System commands 0x0010 to 0x001F open the About box; others do not.
TEST_F(RecorderWindow, SystemMenuAboutCommandsOpenTheAboutBox)
{
    const struct {
        UINT command;
        bool opens;
    } cases[] = {{0x0010, true}, {0x0011, true}, {0x001F, true}, {0x0020, false}, {0x0000, false}, {0x0110, false}};
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.command);
            std::string seen;
            bool mainEnabled = true;
            QTimer closer;
            closer.setSingleShot(true);
            QObject::connect(&closer, &QTimer::timeout, [&] {
                HWND hwnd = OtherTopLevel(dlg.m_hWnd);
                if (hwnd == NULL)
                    return;
                char title[64] = {};
                ::GetWindowText(hwnd, title, sizeof(title));
                seen = title;
                mainEnabled = dlg.IsWindowEnabled();
                ::SendMessage(hwnd, WM_COMMAND, IDOK, 0);
            });
            closer.start(0);
            dlg.SendMessage(WM_SYSCOMMAND, c.command, 0);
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

// While the About box is open during a recording, the time goes on: ticks
// keep overwriting the elapsed time under the box.
TEST_F(RecorderWindow, TimeCountsOnUnderTheAboutBox)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        Click(dlg, IDC_START);
        std::string underTheBox;
        QTimer::singleShot(100, [&] {
            dlg.SetDlgItemText(IDC_ELAPSED, "mark");
            QTimer::singleShot(150, [&] {
                underTheBox = ItemText(dlg, IDC_ELAPSED);
                HWND about = OtherTopLevel(dlg.m_hWnd);
                ASSERT_NE(about, (HWND)NULL);
                ::SendMessage(about, WM_COMMAND, IDOK, 0);
            });
        });
        dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUT, 0);
        EXPECT_EQ(underTheBox, "0Sec") << "no tick arrived while the About box was open";
    });
}

// Close ends the dialog with IDOK while recording: no stop goes to the
// control, and the control goes with the window.
TEST_F(RecorderWindow, CloseDuringARecordingSendsNoStop)
{
    CRecorderDlg dlg;
    INT_PTR result = RunDialog(dlg, [&] {
        Click(dlg, IDC_START);
        Tick(dlg, 10);
        fake.calls.clear();
        Click(dlg, IDC_CLOSE);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(SameCalls(fake.calls, {}));
    EXPECT_EQ(fake.controlsAlive, 0);
    EXPECT_FALSE(::IsWindow(dlg.m_hWnd));
}

TEST_F(RecorderWindow, EscapeAndSystemCloseEndTheDialog)
{
    {
        CRecorderDlg dlg;
        EXPECT_EQ(RunDialog(dlg, [&] { dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }), IDCANCEL);
    }
    {
        CRecorderDlg dlg;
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
            EXPECT_GE(matches(c.offset), opaque * 98 / 100);
            EXPECT_LT(matches(c.offset - 1), opaque * 9 / 10);
            EXPECT_LT(matches(c.offset + 1), opaque * 9 / 10);
        });
    }
}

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

// A failing control call is reported by the framework in a message box; the
// handler stops there and the window carries on. A Start that the control
// refuses leaves the window as it was: no path shown, the time not counting,
// Start still enabled.
TEST_F(RecorderWindow, FailingStartIsReportedAndTheWindowCarriesOn)
{
    fake.failures[DISPID_START_CAPTURE] = "The capture device is gone.";
    std::vector<std::string> boxes;
    platform::user::setMessageBoxHook([&](HWND, const char* text, const char*, UINT) {
        boxes.push_back(text ? text : "");
        return IDOK;
    });
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        Click(dlg, IDC_START);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("The capture device is gone."), std::string::npos) << boxes[0];
        EXPECT_EQ(ItemText(dlg, IDC_OUTFILE), "");
        EXPECT_TRUE(Enabled(dlg, IDC_START));
        QEventLoop loop;
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "0Sec") << "the elapsed time runs after a failed Start";
        fake.calls.clear();
        Click(dlg, IDC_STOP);
        EXPECT_TRUE(SameCalls(fake.calls, {{Call::Method, DISPID_STOP_CAPTURE}}));
    });
    platform::user::setMessageBoxHook(nullptr);
}

// The control's event that the recording ended by itself is handled at once
// as Stop: the time stops, the buttons swap back, the stop call goes to the
// control, and the cause that the stop call raises is shown in the
// framework's message box.
TEST_F(RecorderWindow, ARecordingThatEndsByItselfStopsTheWindowAndShowsWhy)
{
    std::vector<std::string> boxes;
    platform::user::setMessageBoxHook([&](HWND, const char* text, const char*, UINT) {
        boxes.push_back(text ? text : "");
        return IDOK;
    });
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        Click(dlg, IDC_MP3);
        Click(dlg, IDC_START);
        ASSERT_FALSE(Enabled(dlg, IDC_START));
        Tick(dlg, 250);
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "2Sec");
        fake.calls.clear();
        fake.failures[DISPID_STOP_CAPTURE] = "The disk is full; the recording was ended.";
        HWND host = dlg.GetDlgItem(IDC_CAPTURE)->m_hWnd;
        platform::postControlEvent(host, DISPID_EVENT_RECORDING_ENDED);
        QEventLoop loop;
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_TRUE(SameCalls(fake.calls, {{Call::Method, DISPID_STOP_CAPTURE}}));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("The disk is full"), std::string::npos) << boxes[0];
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "0Sec");
        EXPECT_TRUE(Enabled(dlg, IDC_START));
        EXPECT_FALSE(Enabled(dlg, IDC_STOP));
        EXPECT_EQ(ItemText(dlg, IDC_OUTFILE), "c:\\test1.mp3") << "the path of the recording stays shown";
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "0Sec") << "the time went on counting";
    });
    platform::user::setMessageBoxHook(nullptr);
}

// Without a sound server the device list cannot be read: the window says so
// once, opens centred with the fixed lists and the profiles filled and the
// device and pin boxes empty, and a Start then asks for the default device.
TEST_F(RecorderWindow, OpensWithoutASoundServerAndStartsWithTheDefaultDevice)
{
    fake.failures[DISPID_DEVICE_LIST] = "No sound server is running (cannot connect to it: Connection refused).";
    std::vector<std::string> boxes;
    platform::user::setMessageBoxHook([&](HWND, const char* text, const char*, UINT) {
        boxes.push_back(text ? text : "");
        return IDOK;
    });
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("No sound server is running"), std::string::npos) << boxes[0];
        EXPECT_EQ(dlg.m_cbDevice.GetCount(), 0);
        EXPECT_EQ(dlg.m_cbPin.GetCount(), 0);
        EXPECT_EQ(ComboItems(dlg.m_cbChannel), (std::vector<std::string>{"Mono", "Stereo"}));
        EXPECT_EQ(dlg.m_cbBits.GetCount(), 2);
        EXPECT_EQ(dlg.m_cbSampleRate.GetCount(), 4);
        EXPECT_EQ(dlg.m_cbBitrate.GetCount(), 18);
        EXPECT_EQ(ComboItems(dlg.m_cbProfile), fake.profiles);

        CRect window;
        dlg.GetWindowRect(&window);
        EXPECT_NE(window.left, 0) << "the window was not centred";
        EXPECT_NEAR((window.left + window.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 2);
        EXPECT_NEAR((window.top + window.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 2);

        fake.failures.clear();
        fake.calls.clear();
        Click(dlg, IDC_START);
        EXPECT_TRUE(SameCalls(fake.calls, {
                                              {Call::Put, DISPID_DEVICE_INDEX, I2(-1)},
                                              {Call::Put, DISPID_PIN_INDEX, I2(-1)},
                                              {Call::Put, DISPID_CHANNELS, I2(2)},
                                              {Call::Put, DISPID_BITS_PER_SAMPLE, I2(2)},
                                              {Call::Put, DISPID_SAMPLE_RATE, I4(44100)},
                                              {Call::Put, DISPID_OUTPUT_FORMAT, I4(0)},
                                              {Call::Put, DISPID_FILE_NAME, Bstr("c:\\test1.wav")},
                                              {Call::Method, DISPID_START_CAPTURE},
                                          }));
        EXPECT_FALSE(Enabled(dlg, IDC_START));
    });
    EXPECT_EQ(boxes.size(), 1u);
    platform::user::setMessageBoxHook(nullptr);
}

// The wrapper's other way to the control: made by its run-time class,
// unattached, then created in a window of our choosing by Create.
TEST_F(RecorderWindow, CaptureWrapperCreatesTheControlInAnyWindow)
{
    CRuntimeClass* pClass = RUNTIME_CLASS(CAudioCapture);
    EXPECT_STREQ(pClass->m_lpszClassName, "CAudioCapture");
    EXPECT_EQ(pClass->m_pfnGetBaseClass(), RUNTIME_CLASS(CWnd));

    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        CObject* pObject = pClass->CreateObject();
        ASSERT_NE(pObject, nullptr);
        CAudioCapture* pCapture = static_cast<CAudioCapture*>(pObject);
        EXPECT_EQ(pCapture->m_hWnd, (HWND)NULL);
        ASSERT_EQ(fake.controlsAlive, 1);

        // The class name is not used: the control comes from the CLSID.
        CRect rect(5, 5, 40, 20);
        ASSERT_TRUE(pCapture->Create("no such class", "second", WS_CHILD | WS_VISIBLE, rect, &dlg, 2000));
        EXPECT_EQ(fake.controlsAlive, 2);
        EXPECT_EQ(::GetDlgCtrlID(pCapture->m_hWnd), 2000);
        EXPECT_EQ(::GetParent(pCapture->m_hWnd), dlg.m_hWnd);
        fake.calls.clear();
        pCapture->SetSampleRate(8000);
        EXPECT_TRUE(pCapture->StartCapture());
        EXPECT_TRUE(
            SameCalls(fake.calls, {{Call::Put, DISPID_SAMPLE_RATE, I4(8000)}, {Call::Method, DISPID_START_CAPTURE}}));
        pCapture->DestroyWindow();
        EXPECT_EQ(fake.controlsAlive, 1);
        delete pCapture;
    });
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
