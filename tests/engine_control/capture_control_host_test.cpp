// The capture control in its container: the container creates it by its
// CLSID, real recordings through the dispatch interface against the test
// sound server (a short WAV file; a file that the host window's destruction
// finalises), and the events that it fires to its container.
#include "control_testing.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace quorvel::control;
using namespace controltest;

namespace {

// Waits until the file at path holds at least size bytes, ten seconds at most;
// whether it did.
bool waitForFileSize(const std::string& path, std::uintmax_t size)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::error_code error;
    while (!(std::filesystem::file_size(path, error) >= size && !error)) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(CaptureControlRegistration, TheContainerCreatesTheControlByItsClsid)
{
    platform::setControlContainerEnabled(true);
    RegisterCaptureControl();
    HWND parent = makeParent();
    HWND host =
        platform::createControlWindow(AUDIOCAPTURE_CLSID_TEXT, WS_CHILD | WS_TABSTOP, 0, 10, 10, 54, 24, parent, 1015);
    ASSERT_NE(host, nullptr);
    IDispatch* control = platform::controlDispatchOf(host);
    ASSERT_NE(control, nullptr);
    // A stop while idle is accepted, before any sound server is needed.
    EXPECT_EQ(invoke(control, DISPID_STOP_CAPTURE, DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(invoke(control, 13, DISPATCH_METHOD).hr, DISP_E_MEMBERNOTFOUND);
    DestroyWindow(parent);
    EXPECT_EQ(platform::controlDispatchOf(host), nullptr);
    UnregisterControlFactory(CLSID_AudioCapture);
    platform::setControlContainerEnabled(false);
}

// The names of a list object's entries but the pipe sources that other
// tests add to the test server and take away meanwhile.
std::vector<std::string> namesOf(IDispatch* list)
{
    std::vector<std::string> names;
    Outcome count = invoke(list, DISPID_LIST_COUNT, DISPATCH_PROPERTYGET);
    for (short i = 0; count.hr == S_OK && i < count.result.iVal; ++i) {
        Outcome item = invoke(list, DISPID_LIST_ITEM, DISPATCH_METHOD, {i2(i)});
        std::string name = platform::utf8FromBstr(item.result.bstrVal);
        if (name.rfind("Pipe_", 0) != 0)
            names.push_back(name);
        VariantClear(&item.result);
    }
    return names;
}

std::vector<std::string> withoutPipes(std::vector<std::string> names)
{
    std::erase_if(names, [](const std::string& name) { return name.rfind("Pipe_", 0) == 0; });
    return names;
}

// Registration begins connecting to the sound server: the controls the
// container makes afterwards (the first takes that connection, the next
// make their own) list the server's devices as an engine of their own does.
TEST(CaptureControlRegistration, ControlsMadeAfterRegistrationListTheServersDevices)
{
    platform::setControlContainerEnabled(true);
    RegisterCaptureControl();
    HWND parent = makeParent();
    std::vector<std::vector<std::string>> listed;
    std::string failure;
    for (int id : {1015, 1016}) {
        HWND host = platform::createControlWindow(AUDIOCAPTURE_CLSID_TEXT, WS_CHILD, 0, 0, 0, 54, 24, parent, id);
        ASSERT_NE(host, nullptr);
        Outcome devices = invoke(platform::controlDispatchOf(host), DISPID_DEVICE_LIST, DISPATCH_PROPERTYGET);
        if (devices.hr != S_OK) {
            failure = devices.description;
            break;
        }
        listed.push_back(namesOf(devices.result.pdispVal));
        VariantClear(&devices.result);
    }
    if (!failure.empty()) {
        DestroyWindow(parent);
        UnregisterControlFactory(CLSID_AudioCapture);
        platform::setControlContainerEnabled(false);
        GTEST_SKIP() << "no sound server is reachable: " << failure;
    }
    const std::vector<std::string> expected = withoutPipes(quorvel::engine::CaptureEngine().devices());
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(listed, (std::vector<std::vector<std::string>>{expected, expected}));
    DestroyWindow(parent);
    UnregisterControlFactory(CLSID_AudioCapture);
    platform::setControlContainerEnabled(false);
}

// One real recording through the dispatch interface, from the test sound
// server's default source (the 440 Hz sine source that the test script
// starts), to a WAV file under a temporary home folder.
TEST(CaptureControlRecording, RecordsAShortWaveFile)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.path().toUtf8().constData(), 1);

    IDispatch* control = createCaptureControl(makeEngineBackend());
    Outcome devices = invoke(control, DISPID_DEVICE_LIST, DISPATCH_PROPERTYGET);
    if (devices.hr != S_OK) {
        control->Release();
        setenv("HOME", oldHome.c_str(), 1);
        GTEST_SKIP() << "no sound server is reachable: " << devices.description;
    }
    Outcome count = invoke(devices.result.pdispVal, DISPID_LIST_COUNT, DISPATCH_PROPERTYGET);
    EXPECT_GT(count.result.iVal, 0);
    VariantClear(&devices.result);

    ASSERT_EQ(put(control, DISPID_DEVICE_INDEX, i2(-1)).hr, S_OK);
    ASSERT_EQ(put(control, DISPID_PIN_INDEX, i2(-1)).hr, S_OK);
    ASSERT_EQ(put(control, DISPID_CHANNELS, i2(2)).hr, S_OK);
    ASSERT_EQ(put(control, DISPID_BITS_PER_SAMPLE, i2(2)).hr, S_OK);
    ASSERT_EQ(put(control, DISPID_SAMPLE_RATE, i4(44100)).hr, S_OK);
    ASSERT_EQ(put(control, DISPID_OUTPUT_FORMAT, i4(0)).hr, S_OK);
    ASSERT_EQ(put(control, DISPID_FILE_NAME, text("c:\\test1.wav")).hr, S_OK);
    Outcome start = invoke(control, DISPID_START_CAPTURE, DISPATCH_METHOD);
    ASSERT_EQ(start.hr, S_OK) << start.description;
    EXPECT_EQ(start.result.boolVal, VARIANT_TRUE);
    // Until the file holds half a second: 44100 * 4 bytes a second.
    const std::string path = home.path().toStdString() + "/test1.wav";
    EXPECT_TRUE(waitForFileSize(path, 80 + 44100 * 4 / 2)) << "half a second was not recorded in 10 s";
    Outcome stop = invoke(control, DISPID_STOP_CAPTURE, DISPATCH_METHOD);
    ASSERT_EQ(stop.hr, S_OK) << stop.description;
    EXPECT_EQ(invoke(control, DISPID_STOP_CAPTURE, DISPATCH_METHOD).hr, S_OK) << "a second stop is harmless";
    control->Release();

    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "the file was written under the home folder";
    std::vector<unsigned char> wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The header: RIFF, a JUNK chunk (room for RF64's sizes), the format
    // chunk at 48 and the data from 80.
    ASSERT_GE(wav.size(), 80u);
    auto u16 = [&](size_t at) { return unsigned(wav[at] | (wav[at + 1] << 8)); };
    auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
    EXPECT_EQ(std::string(wav.begin() + 48, wav.begin() + 52), "fmt ");
    EXPECT_EQ(u16(58), 2u) << "channels";
    EXPECT_EQ(u32(60), 44100u) << "sample rate";
    EXPECT_EQ(u16(70), 16u) << "bits per sample";
    // At least half a second of audio: 44100 * 4 bytes per second.
    EXPECT_GE(wav.size() - 80, 44100u * 4 / 2);

    setenv("HOME", oldHome.c_str(), 1);
}

}  // namespace

namespace {

// Destroying the window that hosts a recording control ends the recording
// with a complete file: the RIFF and data sizes match what was written.
TEST(CaptureControlRecording, DestroyingTheHostWindowFinalisesTheFile)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.path().toUtf8().constData(), 1);

    platform::setControlContainerEnabled(true);
    RegisterCaptureControl();
    HWND parent = makeParent();
    HWND host = platform::createControlWindow(AUDIOCAPTURE_CLSID_TEXT, WS_CHILD, 0, 0, 0, 54, 24, parent, 1015);
    ASSERT_NE(host, nullptr);
    IDispatch* control = platform::controlDispatchOf(host);
    Outcome devices = invoke(control, DISPID_DEVICE_LIST, DISPATCH_PROPERTYGET);
    if (devices.hr != S_OK) {
        DestroyWindow(parent);
        setenv("HOME", oldHome.c_str(), 1);
        GTEST_SKIP() << "no sound server is reachable: " << devices.description;
    }
    VariantClear(&devices.result);
    ASSERT_EQ(put(control, DISPID_OUTPUT_FORMAT, i4(0)).hr, S_OK);
    ASSERT_EQ(put(control, DISPID_CHANNELS, i2(1)).hr, S_OK);
    ASSERT_EQ(put(control, DISPID_BITS_PER_SAMPLE, i2(2)).hr, S_OK);
    ASSERT_EQ(put(control, DISPID_SAMPLE_RATE, i4(22050)).hr, S_OK);
    ASSERT_EQ(put(control, DISPID_FILE_NAME, text("c:\\closing.wav")).hr, S_OK);
    Outcome start = invoke(control, DISPID_START_CAPTURE, DISPATCH_METHOD);
    ASSERT_EQ(start.hr, S_OK) << start.description;
    // Until the file holds a tenth of a second (22050 * 2 bytes a second) past
    // its header, with room for a longer header than the plain 44 bytes.
    const std::string path = home.path().toStdString() + "/closing.wav";
    EXPECT_TRUE(waitForFileSize(path, 80 + 22050 * 2 / 10 + 4096)) << "a tenth of a second was not recorded in 10 s";
    DestroyWindow(parent);  // no stop call
    UnregisterControlFactory(CLSID_AudioCapture);
    platform::setControlContainerEnabled(false);

    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good());
    std::vector<unsigned char> wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(wav.size(), 80u);
    auto u32 = [&](size_t at) {
        return uint32_t(wav[at]) | uint32_t(wav[at + 1]) << 8 | uint32_t(wav[at + 2]) << 16 |
               uint32_t(wav[at + 3]) << 24;
    };
    EXPECT_EQ(u32(4), wav.size() - 8) << "RIFF size";
    // Find the data chunk and check that its size covers the rest.
    size_t at = 12;
    while (at + 8 <= wav.size() && std::string(wav.begin() + long(at), wav.begin() + long(at) + 4) != "data")
        at += 8 + u32(at + 4);
    ASSERT_LE(at + 8, wav.size()) << "a data chunk";
    EXPECT_EQ(u32(at + 4), wav.size() - at - 8);
    EXPECT_GT(u32(at + 4), 22050u * 2 / 10) << "at least a tenth of a second was recorded";

    setenv("HOME", oldHome.c_str(), 1);
}

}  // namespace

namespace {

// Messages a plain parent window received from the control it hosts.
std::vector<std::pair<WPARAM, LPARAM>> g_events;

LRESULT CALLBACK eventParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == platform::kControlEventMessage)
        g_events.emplace_back(wParam, lParam);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Runs the window thread until done() holds, five seconds at most; whether it
// held.
bool pumpUntil(const std::function<bool()>& done)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Runs the window thread for ms milliseconds, for a check that no event comes
// (a second one, or one that must not be told at all).
void pumpFor(int ms)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    pumpUntil([&] { return std::chrono::steady_clock::now() >= until; });
}

// A control on a fake backend, hosted by a plain parent window that writes
// down the control's events in g_events.
class CaptureControlEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setControlContainerEnabled(true);
        RegisterControlFactory(CLSID_AudioCapture, [this](HWND host) {
            auto b = std::make_unique<FakeBackend>(&log, &destroyed);
            backend = b.get();
            return createCaptureControl(std::move(b), host);
        });
        WNDCLASSA wc = {};
        wc.lpfnWndProc = eventParentProc;
        wc.lpszClassName = "CaptureControlEventParent";
        RegisterClassA(&wc);
        parent = CreateWindowExA(0, wc.lpszClassName, "parent", WS_POPUP, 0, 0, 300, 200, NULL, NULL, NULL, NULL);
    }
    void TearDown() override
    {
        DestroyWindow(parent);
        UnregisterControlFactory(CLSID_AudioCapture);
        platform::setControlContainerEnabled(false);
    }

    // The control's host window, a child of parent with this id.
    HWND hostControl(int id)
    {
        return platform::createControlWindow(AUDIOCAPTURE_CLSID_TEXT, WS_CHILD, 0, 0, 0, 54, 24, parent, id);
    }

    std::vector<std::string> log;
    bool destroyed = false;
    FakeBackend* backend = nullptr;
    HWND parent = NULL;
};

// A recording that ends by itself is told to the container: the host's parent
// gets the event with the control's id, on the window thread, even though the
// engine reports it from a thread of its own. An end that a later start or
// stop has overtaken is not told.
TEST_F(CaptureControlEvents, ARecordingThatEndsByItselfIsToldToTheContainer)
{
    HWND host = hostControl(1015);
    ASSERT_NE(host, nullptr);
    IDispatch* control = platform::controlDispatchOf(host);
    g_events.clear();

    ASSERT_EQ(invoke(control, DISPID_START_CAPTURE, DISPATCH_METHOD).hr, S_OK);
    ASSERT_TRUE(backend->onEnded) << "the control listens for the end of its recording";
    std::thread([&] { backend->onEnded("The disk is full."); }).join();
    EXPECT_TRUE(g_events.empty()) << "the event waits for the window thread";
    ASSERT_TRUE(pumpUntil([] { return !g_events.empty(); })) << "the event was not told";
    pumpFor(100);  // and no second one
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].first, WPARAM(1015));
    EXPECT_EQ(g_events[0].second, LPARAM(DISPID_EVENT_RECORDING_ENDED));

    // Overtaken by a stop, or by the next start: not told.
    g_events.clear();
    auto ended = backend->onEnded;
    ASSERT_EQ(invoke(control, DISPID_STOP_CAPTURE, DISPATCH_METHOD).hr, S_OK);
    ended("late");
    ASSERT_EQ(invoke(control, DISPID_START_CAPTURE, DISPATCH_METHOD).hr, S_OK);
    ended("late");
    pumpFor(100);
    EXPECT_TRUE(g_events.empty());

    // Nor once the host window is gone.
    ended = backend->onEnded;
    ended("after the window");
    DestroyWindow(host);
    pumpFor(100);
    EXPECT_TRUE(g_events.empty());
    EXPECT_TRUE(destroyed);
}

// Changed lists are told to the container on the window thread, one event for
// all the changes that came while it waited there; a change after it was
// handled is told again; none once the host is gone.
TEST_F(CaptureControlEvents, ChangedListsAreToldOnceForAllChangesThatCameMeanwhile)
{
    HWND host = hostControl(1016);
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(backend->onListsChanged) << "a hosted control follows the lists from its creation";
    g_events.clear();

    auto changed = backend->onListsChanged;
    std::thread([&] {
        for (int i = 0; i < 20; i++)
            changed();
    }).join();
    EXPECT_TRUE(g_events.empty()) << "the event waits for the window thread";
    ASSERT_TRUE(pumpUntil([] { return !g_events.empty(); })) << "the event was not told";
    pumpFor(100);  // and no second one for the same burst
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].first, WPARAM(1016));
    EXPECT_EQ(g_events[0].second, LPARAM(DISPID_EVENT_LISTS_CHANGED));

    std::thread([&] { changed(); }).join();
    ASSERT_TRUE(pumpUntil([] { return g_events.size() >= 2; })) << "the second change was not told";
    pumpFor(100);  // and told once
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[1].second, LPARAM(DISPID_EVENT_LISTS_CHANGED));

    changed();
    DestroyWindow(host);
    pumpFor(100);
    EXPECT_EQ(g_events.size(), 2u) << "told after the host was gone";
}

}  // namespace
