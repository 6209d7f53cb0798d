// The main window with a fake capture control: the lists it fills, what Start,
// Stop and an output-type change send to the control and show, a failing
// control call, the control's own events, and the wrapper's other way to the
// control.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "afxwin.h"
#include "afxdisp.h"
#include "bridge.h"
#include "capture_calls.h"
#include "capture_ids.h"
#include "recorder_dlg.h"
#include "recorder_window.h"
#include "resource.h"
#include "message_boxes.h"
#include "same_calls.h"
#include "user_internal.h"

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
        {.name = "wav defaults",
         .radio = 0,
         .choose = [](CRecorderDlg&) {},
         .formatWrites = {{Call::Put, DISPID_CHANNELS, I2(2)},
                          {Call::Put, DISPID_BITS_PER_SAMPLE, I2(2)},
                          {Call::Put, DISPID_SAMPLE_RATE, I4(44100)}},
         .path = "c:\\test1.wav",
         .format = 0},
        {.name = "wav mono 8 bit 22050",
         .radio = 0,
         .choose =
             [](CRecorderDlg& d) {
                 Select(d.m_cbChannel, "Mono");
                 Select(d.m_cbBits, "8 bit");
                 Select(d.m_cbSampleRate, "22050");
             },
         .formatWrites = {{Call::Put, DISPID_CHANNELS, I2(1)},
                          {Call::Put, DISPID_BITS_PER_SAMPLE, I2(1)},
                          {Call::Put, DISPID_SAMPLE_RATE, I4(22050)}},
         .path = "c:\\test1.wav",
         .format = 0},
        {.name = "wma",
         .radio = IDC_WMA,
         .choose = [](CRecorderDlg&) {},
         .formatWrites = {{Call::Put, DISPID_WMA_PROFILE, I2(0)}},
         .path = "c:\\test1.wma",
         .format = 1},
        {.name = "mp3 224 bps",
         .radio = IDC_MP3,
         .choose = [](CRecorderDlg&) {},
         .formatWrites = {{Call::Put, DISPID_MP3_BITRATE, I2(15)}},
         .path = "c:\\test1.mp3",
         .format = 2},
        {.name = "mp3 8 bps",
         .radio = IDC_MP3,
         .choose = [](CRecorderDlg& d) { Select(d.m_cbBitrate, "8 bps"); },
         .formatWrites = {{Call::Put, DISPID_MP3_BITRATE, I2(0)}},
         .path = "c:\\test1.mp3",
         .format = 2},
        {.name = "mp3 320 bps",
         .radio = IDC_MP3,
         .choose = [](CRecorderDlg& d) { Select(d.m_cbBitrate, "320 bps"); },
         .formatWrites = {{Call::Put, DISPID_MP3_BITRATE, I2(17)}},
         .path = "c:\\test1.mp3",
         .format = 2},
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

// A failing control call is reported by the framework in a message box; the
// handler stops there and the window carries on. A Start that the control
// refuses leaves the window as it was: no path shown, the time not counting,
// Start still enabled.
TEST_F(RecorderWindow, FailingStartIsReportedAndTheWindowCarriesOn)
{
    fake.failures[DISPID_START_CAPTURE] = "The capture device is gone.";
    MessageBoxes boxes;
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        Click(dlg, IDC_START);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find("The capture device is gone."), std::string::npos) << boxes.texts[0];
        EXPECT_EQ(ItemText(dlg, IDC_OUTFILE), "");
        EXPECT_TRUE(Enabled(dlg, IDC_START));
        WatchFor(200);  // twenty periods of the timer
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "0Sec") << "the elapsed time runs after a failed Start";
        fake.calls.clear();
        Click(dlg, IDC_STOP);
        EXPECT_TRUE(SameCalls(fake.calls, {{Call::Method, DISPID_STOP_CAPTURE}}));
    });
}

// The control's event that the recording ended by itself is handled at once
// as Stop: the time stops, the buttons swap back, the stop call goes to the
// control, and the cause that the stop call raises is shown in the
// framework's message box.
TEST_F(RecorderWindow, ARecordingThatEndsByItselfStopsTheWindowAndShowsWhy)
{
    MessageBoxes boxes;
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
        ASSERT_TRUE(WaitUntil([&] { return !fake.calls.empty(); })) << "the event was not handled";
        EXPECT_TRUE(SameCalls(fake.calls, {{Call::Method, DISPID_STOP_CAPTURE}}));
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find("The disk is full"), std::string::npos) << boxes.texts[0];
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "0Sec");
        EXPECT_TRUE(Enabled(dlg, IDC_START));
        EXPECT_FALSE(Enabled(dlg, IDC_STOP));
        EXPECT_EQ(ItemText(dlg, IDC_OUTFILE), "c:\\test1.mp3") << "the path of the recording stays shown";
        WatchFor(200);  // twenty periods of the timer
        EXPECT_EQ(ItemText(dlg, IDC_ELAPSED), "0Sec") << "the time went on counting";
    });
}

// Without a sound server the device list cannot be read: the window says so
// once, opens centred with the fixed lists and the profiles filled and the
// device and pin boxes empty, and a Start then asks for the default device.
TEST_F(RecorderWindow, OpensWithoutASoundServerAndStartsWithTheDefaultDevice)
{
    fake.failures[DISPID_DEVICE_LIST] = "No sound server is running (cannot connect to it: Connection refused).";
    MessageBoxes boxes;
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find("No sound server is running"), std::string::npos) << boxes.texts[0];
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
    EXPECT_EQ(boxes.texts.size(), 1u);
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
