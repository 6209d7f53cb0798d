// The main window follows the capture control's lists: on the control's event
// that they changed, the Audio Device and Input Pin boxes are filled again,
// the chosen device and input kept by their identity, a gone device replaced
// by the first (the server's default); what Start then sends is the index of
// what is shown. The control is the tests' stand-in.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "afxwin.h"
#include "capture_ids.h"
#include "capture_calls.h"
#include "fake_capture.h"
#include "recorder_window.h"
#include "message_boxes.h"
#include "same_calls.h"
#include "dialog_items.h"
#include "run_dialog.h"
#include "resource.h"
#include "recorder_dlg.h"
#include "user_internal.h"

namespace {

// Fires the control's event as the control does, and lets the window thread
// handle it.
void ListsChanged(CRecorderDlg& dlg, FakeCapture& fake)
{
    // The count is taken before the event goes out. The event is posted, not sent, so the window
    // sees it only once events are processed below.
    size_t before = fake.calls.size();
    platform::postControlEvent(dlg.GetDlgItem(IDC_CAPTURE)->m_hWnd, DISPID_EVENT_LISTS_CHANGED);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The window's first call back to the control is the sign that it handled the event. The
    // handler runs inside processEvents, so the count is looked at again only after it has
    // returned. Five seconds is the limit for a window that never answers.
    while (fake.calls.size() == before && std::chrono::steady_clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // A failed ASSERT leaves only this helper. The calling test goes on with its own checks.
    ASSERT_NE(fake.calls.size(), before) << "the window did not handle the event";
}

}  // namespace

// Adds nothing to the fixture but a suite name of its own. Each test still gets a fresh fake.
class RecorderLists : public RecorderWindow {};

TEST_F(RecorderLists, RefillKeepsTheChosenDeviceAndInputByIdentity)
{
    // One change of the lists: what is shown and chosen before it, the lists after it, and the
    // places expected then. Names and identities are parallel, entry by entry, and -1 means
    // nothing is chosen.
    struct Case {
        const char* what;
        Names devices, deviceIds;
        int chosenDevice;
        Names pins, pinIds;
        int chosenPin;
        Names newDevices, newDeviceIds, newPins, newPinIds;
        // Places in the new lists, not the old. In the first case "Line" goes from place 1 to 2
        // because "Headset" came in front of it.
        int expectDevice, expectPin;
    };
    const Case cases[] = {
        {.what = "the chosen device moved and a port came",
         .devices = {"A", "B", "C"},
         .deviceIds = {"a", "b", "c"},
         .chosenDevice = 1,
         .pins = {"Mic", "Line"},
         .pinIds = {"mic", "line"},
         .chosenPin = 1,
         .newDevices = {"X", "B", "A"},
         .newDeviceIds = {"x", "b", "a"},
         .newPins = {"Headset", "Mic", "Line"},
         .newPinIds = {"headset", "mic", "line"},
         .expectDevice = 1,
         .expectPin = 2},
        {.what = "two devices of one name: found by identity, not by name or place",
         .devices = {"Mic", "Mic"},
         .deviceIds = {"m1", "m2"},
         .chosenDevice = 1,
         .pins = {},
         .pinIds = {},
         .chosenPin = -1,
         .newDevices = {"Mic", "Mic"},
         .newDeviceIds = {"m2", "m3"},
         .newPins = {},
         .newPinIds = {},
         .expectDevice = 0,
         .expectPin = -1},
        {.what = "the chosen device went: the first, the default, is chosen; its first input",
         .devices = {"A", "B"},
         .deviceIds = {"a", "b"},
         .chosenDevice = 1,
         .pins = {"P", "Q"},
         .pinIds = {"p", "q"},
         .chosenPin = 1,
         .newDevices = {"A", "C"},
         .newDeviceIds = {"a", "c"},
         .newPins = {"Q", "P"},
         .newPinIds = {"q", "p"},
         .expectDevice = 0,
         .expectPin = 0},
        {.what = "every device went",
         .devices = {"A"},
         .deviceIds = {"a"},
         .chosenDevice = 0,
         .pins = {"P"},
         .pinIds = {"p"},
         .chosenPin = 0,
         .newDevices = {},
         .newDeviceIds = {},
         .newPins = {},
         .newPinIds = {},
         .expectDevice = -1,
         .expectPin = -1},
        {.what = "devices came to an empty list",
         .devices = {},
         .deviceIds = {},
         .chosenDevice = -1,
         .pins = {},
         .pinIds = {},
         .chosenPin = -1,
         .newDevices = {"A", "B"},
         .newDeviceIds = {"a", "b"},
         .newPins = {"P"},
         .newPinIds = {"p"},
         .expectDevice = 0,
         .expectPin = 0},
        {.what = "the chosen input went, the device stayed",
         .devices = {"A"},
         .deviceIds = {"a"},
         .chosenDevice = 0,
         .pins = {"P", "Q"},
         .pinIds = {"p", "q"},
         .chosenPin = 1,
         .newDevices = {"A"},
         .newDeviceIds = {"a"},
         .newPins = {"P"},
         .newPinIds = {"p"},
         .expectDevice = 0,
         .expectPin = 0},
    };
    // Every case opens a dialog of its own, while the fake is shared by all of them, so each case
    // sets all four lists anew.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake.devices = c.devices;
        fake.deviceIds = c.deviceIds;
        fake.pins = c.pins;
        fake.pinIds = c.pinIds;
        CRecorderDlg dlg;
        RunDialog(dlg, [&] {
            dlg.m_cbDevice.SetCurSel(c.chosenDevice);
            dlg.m_cbPin.SetCurSel(c.chosenPin);
            // The new lists are in the fake before the window hears of them, yet the chosen place
            // must still be answered from the lists shown. In the case of two devices named "Mic",
            // place 1 has to give "m2", now found at 0; answered from the new lists it would give
            // "m3" and place 1.
            fake.devices = c.newDevices;
            fake.deviceIds = c.newDeviceIds;
            fake.pins = c.newPins;
            fake.pinIds = c.newPinIds;
            // Drops the calls made while the dialog opened, so that the search below sees those of
            // the refill alone.
            fake.calls.clear();
            ListsChanged(dlg, fake);
            EXPECT_EQ(ComboItems(dlg.m_cbDevice), c.newDevices);
            EXPECT_EQ(ComboItems(dlg.m_cbPin), c.newPins);
            EXPECT_EQ(dlg.m_cbDevice.GetCurSel(), c.expectDevice);
            EXPECT_EQ(dlg.m_cbPin.GetCurSel(), c.expectPin);
            // The pins are read for the device now chosen.
            Calls control = fake.controlCalls();
            // The index is written even when no device is left: the case where every device went
            // expects a Put of -1.
            auto put =
                std::find(control.begin(), control.end(), Call{Call::Put, DISPID_DEVICE_INDEX, I2(c.expectDevice)});
            auto pins = std::find(control.begin(), control.end(), Call{Call::Get, DISPID_PIN_LIST});
            EXPECT_TRUE(put != control.end() && put < pins) << "the device index was not written before the pins";

            // Start sends the places of what is shown.
            fake.calls.clear();
            // SendMessage returns after the handler has run, so the calls can be read at once,
            // without the waiting ListsChanged needs.
            dlg.SendMessage(WM_COMMAND, IDC_START, 0);
            Calls start = fake.controlCalls();
            // Guards the two indexed reads below; a failure here leaves the lambda only.
            ASSERT_GE(start.size(), 2u);
            // The order counts: device first, then pin. The first case sends 1 and then 2.
            EXPECT_EQ(start[0], (Call{Call::Put, DISPID_DEVICE_INDEX, I2(c.expectDevice)}));
            EXPECT_EQ(start[1], (Call{Call::Put, DISPID_PIN_INDEX, I2(c.expectPin)}));
        });
        // Looked at after the dialog has ended, so a hold left open by its closing would show too.
        EXPECT_EQ(fake.listsHeld, 0);
        EXPECT_FALSE(fake.listReadWhileHeld);
    }
}

// A chosen device that goes and comes back (a device that resets, a sound
// server that restarts; a recording goes on from it meanwhile) is chosen
// again, with the input it had, wherever it now is in the list, unless the
// user chose another device while it was away.
TEST_F(RecorderLists, AChosenDeviceThatComesBackIsChosenAgain)
{
    struct Step {
        Names devices, deviceIds, pins, pinIds;
        int userChoice;  // the device the user then picks in the box, or -1
        bool start;      // then a recording is started and stopped
        int expectDevice, expectPin;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // Before every case: devices A and B with inputs P and Q, B and Q chosen.
    const Names pq = {"P", "Q"}, pqIds = {"p", "q"};
    const Case cases[] = {
        {"gone, then back in its place: chosen again with its input",
         {{{"A"}, {"a"}, {"P"}, {"p"}, -1, false, 0, 0}, {{"A", "B"}, {"a", "b"}, pq, pqIds, -1, false, 1, 1}}},
        {"back at another place",
         {{{"A"}, {"a"}, {"P"}, {"p"}, -1, false, 0, 0}, {{"B", "A"}, {"b", "a"}, pq, pqIds, -1, false, 0, 1}}},
        {"the device shown in its place went too",
         {{{"A"}, {"a"}, {"P"}, {"p"}, -1, false, 0, 0},
          {{"D"}, {"d"}, {"P"}, {"p"}, -1, false, 0, 0},
          {{"D", "B"}, {"d", "b"}, pq, pqIds, -1, false, 1, 1}}},
        {"the user chose another device while it was away: that one stays",
         {{{"A", "C"}, {"a", "c"}, {"P"}, {"p"}, 1, false, 0, 0},
          {{"A", "C", "B"}, {"a", "c", "b"}, pq, pqIds, -1, false, 1, 0}}},
        {"a recording from the device shown while it was away: that one stays",
         {{{"A"}, {"a"}, {"P"}, {"p"}, -1, true, 0, 0}, {{"A", "B"}, {"a", "b"}, pq, pqIds, -1, false, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake.devices = {"A", "B"};
        fake.deviceIds = {"a", "b"};
        fake.pins = pq;
        fake.pinIds = pqIds;
        CRecorderDlg dlg;
        RunDialog(dlg, [&] {
            dlg.m_cbDevice.SetCurSel(1);
            dlg.m_cbPin.SetCurSel(1);
            for (size_t i = 0; i < c.steps.size(); i++) {
                SCOPED_TRACE("step " + std::to_string(i + 1));
                const Step& step = c.steps[i];
                fake.devices = step.devices;
                fake.deviceIds = step.deviceIds;
                fake.pins = step.pins;
                fake.pinIds = step.pinIds;
                ListsChanged(dlg, fake);
                if (step.userChoice >= 0) {
                    dlg.m_cbDevice.SetCurSel(step.userChoice);
                    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DEVICE, CBN_SELCHANGE), (LPARAM)dlg.m_cbDevice.m_hWnd);
                }
                if (step.start) {
                    dlg.SendMessage(WM_COMMAND, IDC_START, 0);
                    dlg.SendMessage(WM_COMMAND, IDC_STOP, 0);
                }
                EXPECT_EQ(ComboItems(dlg.m_cbDevice), step.devices);
                EXPECT_EQ(dlg.m_cbDevice.GetCurSel(), step.userChoice >= 0 ? step.userChoice : step.expectDevice);
                EXPECT_EQ(dlg.m_cbPin.GetCurSel(), step.expectPin);
            }
            // Start sends the places of what is shown.
            fake.calls.clear();
            dlg.SendMessage(WM_COMMAND, IDC_START, 0);
            Calls start = fake.controlCalls();
            ASSERT_GE(start.size(), 2u);
            EXPECT_EQ(start[0], (Call{Call::Put, DISPID_DEVICE_INDEX, I2(c.steps.back().expectDevice)}));
            EXPECT_EQ(start[1], (Call{Call::Put, DISPID_PIN_INDEX, I2(c.steps.back().expectPin)}));
        });
    }
}

// The chosen entries are asked for by their place in the lists shown, before
// the lists are read again; the new entries are then asked for in order.
TEST_F(RecorderLists, IdentitiesAreReadFromTheListsShownThenFromTheNewOnes)
{
    fake.devices = {"A", "B"};
    fake.pins = {"P"};
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        // Place 1 rather than 0, so the identity asked for first can be told from that of a first
        // entry.
        dlg.m_cbDevice.SetCurSel(1);
        fake.calls.clear();
        ListsChanged(dlg, fake);
        // Two devices take three reads of their list and one pin takes two, one read more than
        // there are entries. The device index is written between the two lists, since the pins
        // depend on the device.
        EXPECT_TRUE(SameCalls(fake.controlCalls(), {
                                                       {Call::Method, DISPID_DEVICE_ID, I2(1)},
                                                       {Call::Method, DISPID_PIN_ID, I2(0)},
                                                       {Call::Get, DISPID_DEVICE_LIST},
                                                       {Call::Get, DISPID_DEVICE_LIST},
                                                       {Call::Get, DISPID_DEVICE_LIST},
                                                       {Call::Method, DISPID_DEVICE_ID, I2(0)},
                                                       {Call::Method, DISPID_DEVICE_ID, I2(1)},
                                                       {Call::Put, DISPID_DEVICE_INDEX, I2(1)},
                                                       {Call::Get, DISPID_PIN_LIST},
                                                       {Call::Get, DISPID_PIN_LIST},
                                                       {Call::Method, DISPID_PIN_ID, I2(0)},
                                                   }));
    });
}

// A recording goes on through a change of the lists: nothing is stopped, the
// time runs on, and Start stays disabled.
TEST_F(RecorderLists, ARecordingGoesOnThroughAChange)
{
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        dlg.SendMessage(WM_COMMAND, IDC_START, 0);
        // Start being disabled shows that the recording began; without that the rest would prove
        // nothing.
        ASSERT_FALSE(dlg.GetDlgItem(IDC_START)->IsWindowEnabled());
        // At 100 ticks to a second, 150 is a second and a half. With the tick sent at the end that
        // makes 151, so up to 48 ticks of the running timer may come in between and the text is
        // still "1Sec".
        for (int i = 0; i < 150; i++)
            dlg.SendMessage(WM_TIMER, 1, 0);
        fake.devices = {"New", "Microphone"};
        fake.calls.clear();
        ListsChanged(dlg, fake);
        EXPECT_FALSE(Contains(fake.controlCalls(), {Call::Method, DISPID_STOP_CAPTURE})) << "the recording was stopped";
        EXPECT_EQ(ComboItems(dlg.m_cbDevice), (Names{"New", "Microphone"}));
        // "Microphone" is followed to its new place behind "New"; staying at place 0 would have
        // switched the device.
        EXPECT_EQ(dlg.m_cbDevice.GetCurSel(), 1);
        EXPECT_FALSE(dlg.GetDlgItem(IDC_START)->IsWindowEnabled());
        EXPECT_TRUE(dlg.GetDlgItem(IDC_STOP)->IsWindowEnabled());
        // A tick writes the time again, so the text shows the count after the change. A count
        // started afresh by the refill would give "0Sec".
        dlg.SendMessage(WM_TIMER, 1, 0);
        CString elapsed;
        dlg.GetDlgItemText(IDC_ELAPSED, elapsed);
        EXPECT_EQ(elapsed.str(), "1Sec");
    });
}

// A list that cannot be read is shown in the message box once, and the boxes
// keep what they showed; the next change fills them.
TEST_F(RecorderLists, AListThatCannotBeReadIsShownAndTheBoxesStay)
{
    // Gathers the text of each message box over the whole test. Declared before the dialog, so it
    // outlives it.
    MessageBoxes boxes;
    fake.devices = {"A", "B"};
    CRecorderDlg dlg;
    RunDialog(dlg, [&] {
        dlg.m_cbDevice.SetCurSel(1);
        fake.devices = {"C"};
        // Only reads of the device list fail. The identities are asked for earlier, so
        // ListsChanged still sees a new call and does not time out.
        fake.failures[DISPID_DEVICE_LIST] = "The audio device \"B\" is no longer available; the recording was ended.";
        ListsChanged(dlg, fake);
        // Must hold before the first text is read below.
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find("is no longer available"), std::string::npos) << boxes.texts[0];
        EXPECT_EQ(ComboItems(dlg.m_cbDevice), (Names{"A", "B"}));
        EXPECT_EQ(dlg.m_cbDevice.GetCurSel(), 1);

        // With the failure gone, the same change is read in full: "B" is not in the new list, so
        // the choice falls to "C" at place 0. The count of texts stays at 1, as a good refill
        // shows no message.
        fake.failures.clear();
        ListsChanged(dlg, fake);
        EXPECT_EQ(ComboItems(dlg.m_cbDevice), (Names{"C"}));
        EXPECT_EQ(dlg.m_cbDevice.GetCurSel(), 0);
        EXPECT_EQ(boxes.texts.size(), 1u);
    });
}
