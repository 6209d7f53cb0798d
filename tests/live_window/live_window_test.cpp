// The main window with the real capture control against a sound server of the
// test's own: devices that come and go while the window is open show in the
// Audio Device box, the chosen device stays chosen and is the one recorded,
// a chosen device that goes gives way to the default, a burst of changes
// leaves the right list, a window opened before any server fills its list
// once one comes up, and a recording outlives a server that restarts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "afxwin.h"
#include "afxdisp.h"
#include "capture_ids.h"
#include "capture_control.h"
#include "dialog_items.h"
#include "engine_support.h"
#include "message_boxes.h"
#include "process.h"
#include "resource.h"
#include "recorder_dlg.h"
#include "run_dialog.h"
#include "user_internal.h"

using namespace enginetest;
using Clock = std::chrono::steady_clock;

namespace {

class CLiveApp : public CWinApp {
public:
    CLiveApp() : CWinApp("test_live_window") {}
};
CLiveApp theLiveApp;

bool Has(const Names& items, const std::string& name)
{
    return std::find(items.begin(), items.end(), name) != items.end();
}

// Runs the window thread until done() holds; the seconds it took, or a
// negative number when it did not hold within the timeout.
double PumpUntil(const std::function<bool()>& done, double timeout)
{
    auto began = Clock::now();
    auto until = began + std::chrono::duration<double>(timeout);
    while (!done()) {
        if (Clock::now() > until)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::chrono::duration<double>(Clock::now() - began).count();
}

void PumpFor(double seconds)
{
    auto until = Clock::now() + std::chrono::duration<double>(seconds);
    PumpUntil([&] { return Clock::now() >= until; }, seconds + 1);
}

// Records for at least `seconds` of sound: on a starved machine a new stream
// on a test sink's monitor can first get nothing but silence from the server
// (kept as silence by the clock), so the recording goes on until the file
// holds sound (up to 10 s) and then for `seconds` more. Which tone the sound
// is, the caller checks.
void RecordUntilSound(CRecorderDlg& dlg, const std::string& file, double seconds)
{
    dlg.SendMessage(WM_COMMAND, IDC_START, 0);
    auto lastLook = Clock::now();
    PumpUntil(
        [&] {
            if (Clock::now() - lastLook < std::chrono::milliseconds(250))
                return false;
            lastLook = Clock::now();
            std::vector<float> pcm = decodeMono(file);
            return std::any_of(pcm.begin(), pcm.end(), [](float v) { return std::abs(v) > 0.05f; });
        },
        10);
    PumpFor(seconds);
    dlg.SendMessage(WM_COMMAND, IDC_STOP, 0);
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && isspace((unsigned char)text.back()))
        text.pop_back();
    return text;
}

// A null sink with a tone of its own playing into it; unloaded with unload().
// The tone is a client of the server (PipeWire has no tone module).
struct ToneSink {
    OwnServer& server;
    std::string sink;
    pid_t tone = -1;

    ToneSink(OwnServer& s, const std::string& name, int hertz) : server(s)
    {
        sink = Trimmed(server.pactl("load-module module-null-sink sink_name=" + name +
                                    " sink_properties=device.description=" + name));
        int out = -1;
        tone = testsupport::spawn({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                   "sine=frequency=" + std::to_string(hertz) + ":sample_rate=44100", "-f", "pulse",
                                   "-device", name, "tone"},
                                  &out, {"PULSE_SERVER=" + server.address()});
        if (out >= 0)
            close(out);
    }
    ~ToneSink()
    {
        if (tone > 0) {
            kill(tone, SIGTERM);
            waitpid(tone, nullptr, 0);
        }
    }
    ToneSink(const ToneSink&) = delete;
    ToneSink& operator=(const ToneSink&) = delete;
    void unload()
    {
        if (tone > 0) {
            kill(tone, SIGTERM);
            waitpid(tone, nullptr, 0);
            tone = -1;
        }
        server.pactl("unload-module " + sink);
    }
};

// The events of the lists changing that reach the window.
int g_listEvents = 0;
WNDPROC g_dialogProc = NULL;

LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == platform::kControlEventMessage && lParam == DISPID_EVENT_LISTS_CHANGED)
        g_listEvents++;
    return CallWindowProc(g_dialogProc, hwnd, msg, wParam, lParam);
}

}  // namespace

class LiveWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // c:\ is the home folder: the recordings go to the scratch folder.
        setenv("HOME", dir.path().c_str(), 1);
        quorvel::control::RegisterCaptureControl();
        AfxEnableControlContainer();
    }
    void TearDown() override { UnregisterControlFactory(CLSID_AudioCapture); }

    // Runs the window; body runs once it is open.
    void Run(const std::function<void(CRecorderDlg&)>& body)
    {
        CRecorderDlg dlg;
        RunDialog(dlg, [&] { body(dlg); });
    }

    ScratchDir dir;
    MessageBoxes boxes;
};

TEST_F(LiveWindow, DevicesComeAndGoAndTheChosenOneStaysAndIsRecorded)
{
    OwnServer server(dir.path());
    ASSERT_TRUE(server.ready());
    Run([&](CRecorderDlg& dlg) {
        EXPECT_EQ(ComboItems(dlg.m_cbDevice), (Names{"Monitor of Low", "Monitor of High"}));

        // A device plugged in while the window is open.
        ToneSink hot(server, "Hot", 660);
        double appeared = PumpUntil([&] { return Has(ComboItems(dlg.m_cbDevice), "Monitor of Hot"); }, 5);
        std::printf("a new device showed after %.3f s\n", appeared);
        ASSERT_GE(appeared, 0) << "the new device did not show";
        EXPECT_LT(appeared, 1.0);

        // Chosen, it stays chosen while others come and go around it.
        Select(dlg.m_cbDevice, "Monitor of High");
        ToneSink other(server, "Other", 330);
        ASSERT_GE(PumpUntil([&] { return Has(ComboItems(dlg.m_cbDevice), "Monitor of Other"); }, 5), 0);
        EXPECT_EQ(SelectedText(dlg.m_cbDevice), "Monitor of High");
        server.pactl("set-default-source Hot.monitor");
        ASSERT_GE(PumpUntil([&] { return ComboItems(dlg.m_cbDevice).front() == "Monitor of Hot"; }, 5), 0)
            << "the new default device is not first";
        EXPECT_EQ(SelectedText(dlg.m_cbDevice), "Monitor of High");

        // What is recorded is the chosen device: its 1000 Hz tone.
        RecordUntilSound(dlg, dir.file("test1.wav"), 1.5);
        ASSERT_TRUE(boxes.texts.empty()) << boxes.texts.front();
        std::vector<float> pcm = decodeMono(dir.file("test1.wav"));
        ASSERT_GT(pcm.size(), 44100u / 2) << "too little was recorded";
        EXPECT_NEAR(toneFrequency(pcm, 44100), 1000.0, 10.0);

        // A device unplugged goes from the list.
        other.unload();
        double gone = PumpUntil([&] { return !Has(ComboItems(dlg.m_cbDevice), "Monitor of Other"); }, 5);
        std::printf("a device that went left the list after %.3f s\n", gone);
        ASSERT_GE(gone, 0) << "the device that went is still listed";
        EXPECT_LT(gone, 1.0);
        EXPECT_EQ(SelectedText(dlg.m_cbDevice), "Monitor of High");

        // The chosen device unplugged: the default is chosen, and recorded.
        Select(dlg.m_cbDevice, "Monitor of Hot");
        server.pactl("set-default-source own_low.monitor");
        hot.unload();
        ASSERT_GE(PumpUntil([&] { return !Has(ComboItems(dlg.m_cbDevice), "Monitor of Hot"); }, 5), 0);
        EXPECT_EQ(ComboItems(dlg.m_cbDevice), (Names{"Monitor of Low", "Monitor of High"}));
        EXPECT_EQ(SelectedText(dlg.m_cbDevice), "Monitor of Low");
        RecordUntilSound(dlg, dir.file("test1.wav"), 1.0);
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
        EXPECT_NEAR(toneFrequency(decodeMono(dir.file("test1.wav")), 44100), 440.0, 10.0);
    });
}

// Fifty devices loaded and all but five unloaded as fast as the server takes
// them, while the window runs: a bounded number of refills, and the list
// then holds the five.
TEST_F(LiveWindow, ABurstOfChangesGivesAFewRefillsAndTheRightList)
{
    OwnServer server(dir.path());
    ASSERT_TRUE(server.ready());
    Run([&](CRecorderDlg& dlg) {
        g_dialogProc = (WNDPROC)SetWindowLongPtr(dlg.m_hWnd, GWLP_WNDPROC, (LONG_PTR)CountingProc);
        // The first reading of the devices is told as well, unless it was
        // before the count began: a fixed time, as there is no telling which.
        PumpFor(0.5);
        g_listEvents = 0;
        Select(dlg.m_cbDevice, "Monitor of High");

        std::string script = "m=''; for i in $(seq 1 50); do m=\"$m $(pactl load-module module-null-sink "
                             "sink_name=burst$i sink_properties=device.description=Burst$i)\"; done; "
                             "n=0; for id in $m; do n=$((n+1)); [ $n -le 45 ] && pactl unload-module $id; done; true";
        std::atomic<bool> done{false};  // read by the window thread while the changer runs
        double burst = 0;
        std::thread changer([&] {
            auto began = Clock::now();
            run("PULSE_SERVER=" + quote(server.address()) + " sh -c " + quote(script));
            burst = std::chrono::duration<double>(Clock::now() - began).count();
            done = true;
        });
        Names expected = {"Monitor of Low", "Monitor of High"};
        for (int i = 46; i <= 50; i++)
            expected.push_back("Monitor of Burst" + std::to_string(i));
        double settled = PumpUntil([&] { return done && ComboItems(dlg.m_cbDevice) == expected; }, 30);
        changer.join();
        EXPECT_GE(settled, 0) << "the list did not come right";
        PumpFor(1.0);  // a watch for any refill still to come, which would count
        std::printf("100 changes in %.2f s gave %d refills\n", burst, g_listEvents);
        EXPECT_EQ(ComboItems(dlg.m_cbDevice), expected);
        EXPECT_EQ(SelectedText(dlg.m_cbDevice), "Monitor of High");
        EXPECT_GE(g_listEvents, 1);
        EXPECT_LE(g_listEvents, int(4 * (burst + 1.5)) + 1) << "more than a few refills a second";
        SetWindowLongPtr(dlg.m_hWnd, GWLP_WNDPROC, (LONG_PTR)g_dialogProc);
    });
}

// Opened without a sound server, the window says so once and its device list
// stays empty; a server that comes up fills it, the default chosen, within
// two seconds, with no second message.
TEST_F(LiveWindow, AWindowOpenedWithoutAServerFillsItsListWhenOneComesUp)
{
    setenv("PULSE_SERVER", ("unix:" + dir.path() + "/own-server/native").c_str(), 1);
    Run([&](CRecorderDlg& dlg) {
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find("No sound server is running"), std::string::npos) << boxes.texts[0];
        EXPECT_EQ(dlg.m_cbDevice.GetCount(), 0);

        // The server comes up while the window runs.
        std::unique_ptr<OwnServer> server;
        bool started = false;
        std::thread starter([&] {
            server = std::make_unique<OwnServer>(dir.path());
            started = true;
        });
        bool filled = PumpUntil([&] { return dlg.m_cbDevice.GetCount() > 0; }, 15) >= 0;
        auto filledAt = Clock::now();
        PumpUntil([&] { return started; }, 15);
        starter.join();
        ASSERT_TRUE(server && server->ready());
        ASSERT_TRUE(filled) << "the list did not fill";
        double late = std::chrono::duration<double>(filledAt - server->answeredAt()).count();
        std::printf("the list filled %.3f s after the server first answered\n", late);
        EXPECT_LT(late, 2.0);
        // The default is set once the server is up: it comes first, chosen.
        PumpUntil([&] { return ComboItems(dlg.m_cbDevice).front() == "Monitor of Low"; }, 5);
        EXPECT_EQ(ComboItems(dlg.m_cbDevice), (Names{"Monitor of Low", "Monitor of High"}));
        EXPECT_EQ(SelectedText(dlg.m_cbDevice), "Monitor of Low");
        EXPECT_EQ(boxes.texts.size(), 1u);
    });
}

// The chosen device goes during a recording and comes back within the wait:
// the recording goes on with no message, the box shows the device again once
// it is back (not the default it gave way to), and the next Start records
// from it.
TEST_F(LiveWindow, AChosenDeviceBackDuringARecordingIsChosenAgainAndRecorded)
{
    OwnServer server(dir.path());
    ASSERT_TRUE(server.ready());
    Run([&](CRecorderDlg& dlg) {
        ToneSink hot(server, "Hot", 660);
        ASSERT_GE(PumpUntil([&] { return Has(ComboItems(dlg.m_cbDevice), "Monitor of Hot"); }, 5), 0);
        Select(dlg.m_cbDevice, "Monitor of Hot");
        dlg.SendMessage(WM_COMMAND, IDC_START, 0);
        PumpFor(1.5);

        hot.unload();
        ASSERT_GE(PumpUntil([&] { return !Has(ComboItems(dlg.m_cbDevice), "Monitor of Hot"); }, 5), 0);
        EXPECT_EQ(SelectedText(dlg.m_cbDevice), "Monitor of Low");
        ToneSink back(server, "Hot", 660);
        ASSERT_GE(PumpUntil([&] { return Has(ComboItems(dlg.m_cbDevice), "Monitor of Hot"); }, 5), 0);
        EXPECT_EQ(SelectedText(dlg.m_cbDevice), "Monitor of Hot");
        PumpFor(1.0);
        EXPECT_TRUE(dlg.m_btnStop.IsWindowEnabled()) << "the window stopped recording";
        dlg.SendMessage(WM_COMMAND, IDC_STOP, 0);
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();

        RecordUntilSound(dlg, dir.file("test1.wav"), 1.0);
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
        EXPECT_NEAR(toneFrequency(decodeMono(dir.file("test1.wav")), 44100), 660.0, 10.0);
    });
}

// A sound server that restarts during a recording: the window keeps
// recording and counting, shows no message, and the file is as long as the
// time shown. One that stays away ends the recording after the wait: the
// window goes back to idle and says what stayed away for how long.
TEST_F(LiveWindow, ARecordingOutlivesAServerRestartAndEndsWhenItStaysAway)
{
    OwnServer server(dir.path());
    ASSERT_TRUE(server.ready());
    Run([&](CRecorderDlg& dlg) {
        for (bool comesBack : {true, false}) {
            SCOPED_TRACE(comesBack ? "back after a second" : "gone for good");
            dlg.SendMessage(WM_COMMAND, IDC_START, 0);
            auto started = Clock::now();
            PumpFor(1.5);
            std::atomic<bool> restarted{false};
            std::thread restart([&] {
                server.kill();
                if (comesBack) {
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                    server.start();
                }
                restarted = true;
            });
            PumpUntil([&] { return restarted.load(); }, 10);
            restart.join();
            if (comesBack) {
                PumpFor(2.0);
                EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
                EXPECT_TRUE(dlg.m_btnStop.IsWindowEnabled()) << "the window stopped recording";
                CString elapsed;
                dlg.GetDlgItemText(IDC_ELAPSED, elapsed);
                double shown = std::chrono::duration<double>(Clock::now() - started).count();
                // Still counting: the seconds shown are those that passed
                // (the last one may not have been shown yet).
                int counted = std::atoi(elapsed);
                EXPECT_LE(counted, static_cast<int>(shown)) << elapsed;
                EXPECT_GE(counted, static_cast<int>(shown) - 1) << elapsed;
                dlg.SendMessage(WM_COMMAND, IDC_STOP, 0);
                double recorded = std::chrono::duration<double>(Clock::now() - started).count();
                EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
                EXPECT_NEAR(static_cast<double>(decodeMono(dir.file("test1.wav")).size()) / 44100, recorded, 0.2);
                continue;
            }
            double ended = PumpUntil([&] { return dlg.m_btnStart.IsWindowEnabled() == TRUE; }, 12);
            std::printf("the window went back to idle %.3f s after the server went\n", ended);
            EXPECT_GE(ended, 9.5);
            EXPECT_LT(ended, 10.6);
            PumpUntil([&] { return !boxes.texts.empty(); }, 2);
            ASSERT_EQ(boxes.texts.size(), 1u);
            EXPECT_NE(boxes.texts[0].find("The connection to the sound server was lost and no server came back "
                                          "within 10 seconds"),
                      std::string::npos)
                << boxes.texts[0];
        }
    });
}
