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
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace quorvel::control;
using namespace controltest;

namespace {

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
    EXPECT_EQ(invoke(control, 14, DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(invoke(control, 13, DISPATCH_METHOD).hr, DISP_E_MEMBERNOTFOUND);
    DestroyWindow(parent);
    EXPECT_EQ(platform::controlDispatchOf(host), nullptr);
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
    Outcome devices = invoke(control, 1, DISPATCH_PROPERTYGET);
    if (devices.hr != S_OK) {
        control->Release();
        setenv("HOME", oldHome.c_str(), 1);
        GTEST_SKIP() << "no sound server is reachable: " << devices.description;
    }
    Outcome count = invoke(devices.result.pdispVal, 1, DISPATCH_PROPERTYGET);
    EXPECT_GT(count.result.iVal, 0);
    VariantClear(&devices.result);

    ASSERT_EQ(put(control, 2, i2(-1)).hr, S_OK);
    ASSERT_EQ(put(control, 4, i2(-1)).hr, S_OK);
    ASSERT_EQ(put(control, 9, i2(2)).hr, S_OK);
    ASSERT_EQ(put(control, 11, i2(2)).hr, S_OK);
    ASSERT_EQ(put(control, 10, i4(44100)).hr, S_OK);
    ASSERT_EQ(put(control, 8, i4(0)).hr, S_OK);
    ASSERT_EQ(put(control, 5, text("c:\\test1.wav")).hr, S_OK);
    Outcome start = invoke(control, 15, DISPATCH_METHOD);
    ASSERT_EQ(start.hr, S_OK) << start.description;
    EXPECT_EQ(start.result.boolVal, VARIANT_TRUE);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Outcome stop = invoke(control, 14, DISPATCH_METHOD);
    ASSERT_EQ(stop.hr, S_OK) << stop.description;
    EXPECT_EQ(invoke(control, 14, DISPATCH_METHOD).hr, S_OK) << "a second stop is harmless";
    control->Release();

    std::ifstream in(home.path().toStdString() + "/test1.wav", std::ios::binary);
    ASSERT_TRUE(in.good()) << "the file was written under the home folder";
    std::vector<unsigned char> wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(wav.size(), 44u);
    auto u16 = [&](size_t at) { return unsigned(wav[at] | (wav[at + 1] << 8)); };
    auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
    EXPECT_EQ(u16(22), 2u) << "channels";
    EXPECT_EQ(u32(24), 44100u) << "sample rate";
    EXPECT_EQ(u16(34), 16u) << "bits per sample";
    // At least half a second of audio: 44100 * 4 bytes per second.
    EXPECT_GE(wav.size() - 44, 44100u * 4 / 2);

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
    Outcome devices = invoke(control, 1, DISPATCH_PROPERTYGET);
    if (devices.hr != S_OK) {
        DestroyWindow(parent);
        setenv("HOME", oldHome.c_str(), 1);
        GTEST_SKIP() << "no sound server is reachable: " << devices.description;
    }
    VariantClear(&devices.result);
    ASSERT_EQ(put(control, 8, i4(0)).hr, S_OK);
    ASSERT_EQ(put(control, 9, i2(1)).hr, S_OK);
    ASSERT_EQ(put(control, 11, i2(2)).hr, S_OK);
    ASSERT_EQ(put(control, 10, i4(22050)).hr, S_OK);
    ASSERT_EQ(put(control, 5, text("c:\\closing.wav")).hr, S_OK);
    Outcome start = invoke(control, 15, DISPATCH_METHOD);
    ASSERT_EQ(start.hr, S_OK) << start.description;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    DestroyWindow(parent);  // no stop call
    UnregisterControlFactory(CLSID_AudioCapture);
    platform::setControlContainerEnabled(false);

    std::ifstream in(home.path().toStdString() + "/closing.wav", std::ios::binary);
    ASSERT_TRUE(in.good());
    std::vector<unsigned char> wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(wav.size(), 44u);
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

void pumpFor(int ms)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A recording that ends by itself is told to the container: the host's parent
// gets the event with the control's id, on the window thread, even though the
// engine reports it from a thread of its own. An end that a later start or
// stop has overtaken is not told.
TEST(CaptureControlEvents, ARecordingThatEndsByItselfIsToldToTheContainer)
{
    std::vector<std::string> log;
    bool destroyed = false;
    FakeBackend* backend = nullptr;
    platform::setControlContainerEnabled(true);
    RegisterControlFactory(CLSID_AudioCapture, [&](HWND host) {
        auto b = std::make_unique<FakeBackend>(&log, &destroyed);
        backend = b.get();
        return createCaptureControl(std::move(b), host);
    });
    WNDCLASSA wc = {};
    wc.lpfnWndProc = eventParentProc;
    wc.lpszClassName = "CaptureControlEventParent";
    RegisterClassA(&wc);
    HWND parent = CreateWindowExA(0, wc.lpszClassName, "parent", WS_POPUP, 0, 0, 300, 200, NULL, NULL, NULL, NULL);
    HWND host = platform::createControlWindow(AUDIOCAPTURE_CLSID_TEXT, WS_CHILD, 0, 0, 0, 54, 24, parent, 1015);
    ASSERT_NE(host, nullptr);
    IDispatch* control = platform::controlDispatchOf(host);
    g_events.clear();

    ASSERT_EQ(invoke(control, 15, DISPATCH_METHOD).hr, S_OK);
    ASSERT_TRUE(backend->onEnded) << "the control listens for the end of its recording";
    std::thread([&] { backend->onEnded("The disk is full."); }).join();
    EXPECT_TRUE(g_events.empty()) << "the event waits for the window thread";
    pumpFor(100);
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].first, WPARAM(1015));
    EXPECT_EQ(g_events[0].second, LPARAM(DISPID_EVENT_RECORDING_ENDED));

    // Overtaken by a stop, or by the next start: not told.
    g_events.clear();
    auto ended = backend->onEnded;
    ASSERT_EQ(invoke(control, 14, DISPATCH_METHOD).hr, S_OK);
    ended("late");
    ASSERT_EQ(invoke(control, 15, DISPATCH_METHOD).hr, S_OK);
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

    DestroyWindow(parent);
    UnregisterControlFactory(CLSID_AudioCapture);
    platform::setControlContainerEnabled(false);
}

// Changed lists are told to the container on the window thread, one event for
// all the changes that came while it waited there; a change after it was
// handled is told again; none once the host is gone.
TEST(CaptureControlEvents, ChangedListsAreToldOnceForAllChangesThatCameMeanwhile)
{
    std::vector<std::string> log;
    bool destroyed = false;
    FakeBackend* backend = nullptr;
    platform::setControlContainerEnabled(true);
    RegisterControlFactory(CLSID_AudioCapture, [&](HWND host) {
        auto b = std::make_unique<FakeBackend>(&log, &destroyed);
        backend = b.get();
        return createCaptureControl(std::move(b), host);
    });
    WNDCLASSA wc = {};
    wc.lpfnWndProc = eventParentProc;
    wc.lpszClassName = "CaptureControlListsParent";
    RegisterClassA(&wc);
    HWND parent = CreateWindowExA(0, wc.lpszClassName, "parent", WS_POPUP, 0, 0, 300, 200, NULL, NULL, NULL, NULL);
    HWND host = platform::createControlWindow(AUDIOCAPTURE_CLSID_TEXT, WS_CHILD, 0, 0, 0, 54, 24, parent, 1016);
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(backend->onListsChanged) << "a hosted control follows the lists from its creation";
    g_events.clear();

    auto changed = backend->onListsChanged;
    std::thread([&] {
        for (int i = 0; i < 20; i++)
            changed();
    }).join();
    EXPECT_TRUE(g_events.empty()) << "the event waits for the window thread";
    pumpFor(100);
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].first, WPARAM(1016));
    EXPECT_EQ(g_events[0].second, LPARAM(DISPID_EVENT_LISTS_CHANGED));

    std::thread([&] { changed(); }).join();
    pumpFor(100);
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[1].second, LPARAM(DISPID_EVENT_LISTS_CHANGED));

    changed();
    DestroyWindow(host);
    pumpFor(100);
    EXPECT_EQ(g_events.size(), 2u) << "told after the host was gone";

    DestroyWindow(parent);
    UnregisterControlFactory(CLSID_AudioCapture);
    platform::setControlContainerEnabled(false);
}

}  // namespace
