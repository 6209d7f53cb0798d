// The recorder's wrapper of the capture control (CAudioCapture and the list
// classes) against the real control, with a fake engine behind it: every
// wrapper call must reach the control member it means, by the ids that the
// control serves, and the control's event must reach the window's event sink
// map. This ties the two sides of the interface together.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "afxdisp.h"
#include "afxwin.h"
#include "audio_capture.h"
#include "capture_ids.h"
#include "capture_control.h"

using quorvel::engine::OutputFormat;
using quorvel::engine::RecordingSettings;

namespace {

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("test_capture_binding") {}
};
CTestApp theTestApp;

// An engine that serves fixed lists and keeps what it was asked to do.
struct FakeEngine : quorvel::control::CaptureBackend {
    std::vector<std::string> calls;
    RecordingSettings started;
    quorvel::engine::CaptureEngine::EndHandler onEnded;
    quorvel::engine::CaptureEngine::ListsChangedHandler onListsChanged;

    std::vector<std::string> devices() override
    {
        calls.push_back("devices");
        return {"Microphone", "Monitor of Speakers", "USB headset"};
    }
    std::vector<std::string> pins(int device) override
    {
        calls.push_back("pins " + std::to_string(device));
        return {"Front microphone", "Line in"};
    }
    std::vector<std::string> wmaProfiles() override
    {
        calls.push_back("wmaProfiles");
        return {"High", "Low"};
    }
    void start(const RecordingSettings& settings) override
    {
        calls.push_back("start");
        started = settings;
    }
    void stop() override { calls.push_back("stop"); }
    void setEndHandler(quorvel::engine::CaptureEngine::EndHandler handler) override { onEnded = std::move(handler); }
    std::string deviceId(int index) override { return "device-" + std::to_string(index); }
    std::string pinId(int index) override { return "pin-" + std::to_string(index); }
    void setListsChangedHandler(quorvel::engine::CaptureEngine::ListsChangedHandler handler) override
    {
        onListsChanged = std::move(handler);
    }
};

// A window that hosts the control and counts its end events.
class CHostWnd : public CWnd {
public:
    int m_nEnded = 0;
    int m_nListsChanged = 0;

protected:
    afx_msg void OnRecordingEnded() { m_nEnded++; }
    afx_msg void OnListsChanged() { m_nListsChanged++; }
    DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CHostWnd, CWnd)
ON_EVENT(CHostWnd, 1015, DISPID_EVENT_RECORDING_ENDED, OnRecordingEnded, VTS_NONE)
ON_EVENT(CHostWnd, 1015, DISPID_EVENT_LISTS_CHANGED, OnListsChanged, VTS_NONE)
END_EVENTSINK_MAP()

void Pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

TEST(CaptureBinding, TheWrapperDrivesTheRealControl)
{
    FakeEngine* engine = nullptr;
    RegisterControlFactory(CAudioCapture::clsid, [&](HWND host) {
        auto fake = std::make_unique<FakeEngine>();
        engine = fake.get();
        return quorvel::control::createCaptureControl(std::move(fake), host);
    });
    AfxEnableControlContainer();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ::DefWindowProcA;
    wc.lpszClassName = "CaptureBindingHost";
    ::RegisterClassA(&wc);
    CHostWnd host;
    ASSERT_TRUE(host.CreateEx(0, "CaptureBindingHost", "host", WS_POPUP, CRect(0, 0, 300, 200), NULL, 0));
    CAudioCapture capture;
    ASSERT_TRUE(capture.Create(NULL, "", WS_CHILD, CRect(0, 0, 40, 20), &host, 1015));
    ASSERT_NE(engine, nullptr);

    // The three lists, each read the way the window reads them.
    std::vector<std::string> devices, pins, profiles;
    ReadCaptureList(capture, &CAudioCapture::GetDeviceList, [&](const CString& s) { devices.push_back(s.str()); });
    ReadCaptureList(capture, &CAudioCapture::GetPinList, [&](const CString& s) { pins.push_back(s.str()); });
    ReadCaptureList(capture, &CAudioCapture::GetWmaProfileList, [&](const CString& s) { profiles.push_back(s.str()); });
    EXPECT_EQ(devices, (std::vector<std::string>{"Microphone", "Monitor of Speakers", "USB headset"}));
    EXPECT_EQ(pins, (std::vector<std::string>{"Front microphone", "Line in"}));
    EXPECT_EQ(profiles, (std::vector<std::string>{"High", "Low"}));

    // Every property write lands in its own setting.
    capture.SetDeviceIndex(2);
    capture.SetPinIndex(1);
    capture.SetWmaProfile(1);
    capture.SetChannels(1);
    capture.SetSampleRate(22050);
    capture.SetBitsPerSample(1);
    capture.SetMp3Bitrate(3);
    capture.SetOutputFormat(2);
    capture.SetFileName("c:\\binding.mp3");
    engine->calls.clear();
    EXPECT_TRUE(capture.StartCapture());
    capture.StopCapture();
    EXPECT_EQ(engine->calls, (std::vector<std::string>{"start", "stop"}));
    const RecordingSettings& s = engine->started;
    EXPECT_EQ(s.deviceIndex, 2);
    EXPECT_EQ(s.pinIndex, 1);
    EXPECT_EQ(s.wmaProfile, 1);
    EXPECT_EQ(s.channels, 1);
    EXPECT_EQ(s.sampleRate, 22050);
    EXPECT_EQ(s.bitsPerSample, 8);
    EXPECT_EQ(s.mp3Kbps, 32);
    EXPECT_EQ(s.format, OutputFormat::Mp3);
    EXPECT_EQ(s.fileName.substr(s.fileName.size() - 12), "/binding.mp3");

    // The pin list is that of the device last chosen.
    engine->calls.clear();
    ReadCaptureList(capture, &CAudioCapture::GetPinList, [](const CString&) {});
    EXPECT_EQ(engine->calls.front(), "pins 2");

    // The end of a recording reaches the host's event sink map.
    capture.StartCapture();
    engine->onEnded("The audio device is gone.");
    Pump(100);
    EXPECT_EQ(host.m_nEnded, 1);

    // The identities come back through the wrapper, and a change of the
    // lists reaches the host's event sink map as an event of its own.
    EXPECT_EQ(capture.GetDeviceId(2).str(), "device-2");
    EXPECT_EQ(capture.GetPinId(1).str(), "pin-1");
    ASSERT_TRUE(engine->onListsChanged) << "the control does not follow the lists";
    engine->onListsChanged();
    Pump(100);
    EXPECT_EQ(host.m_nListsChanged, 1);
    EXPECT_EQ(host.m_nEnded, 1);

    host.DestroyWindow();
    UnregisterControlFactory(CAudioCapture::clsid);
}
