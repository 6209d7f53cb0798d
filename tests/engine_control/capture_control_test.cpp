// The capture control's dispatch interface: each dispatch id with its kind and
// type reaches the backend, wrong calls are refused as automation refuses
// them, the name lists, failures as DISP_E_EXCEPTION with the engine's
// sentence, the drive-path mapping of the file name, and one real recording
// through the interface against the test sound server.
#include "bridge.h"
#include "capture_ids.h"
#include "capture_control.h"
#include "capture_engine.h"
#include "variants.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace quorvel::control;

namespace {

// A backend that records each call as "name value" and can be told to fail.
// A start records the settings it was given.
struct FakeBackend : CaptureBackend {
    std::vector<std::string>* log;
    bool* destroyed;
    std::vector<std::string> deviceNames{"Sine source", "Monitor of Null Output"};
    std::vector<std::string> pinNames{"Line In"};
    std::vector<std::string> profileNames{"High", "Medium", "Low"};
    std::map<std::string, std::string> failures;  // call name -> message
    quorvel::engine::RecordingSettings started;
    quorvel::engine::CaptureEngine::EndHandler onEnded;
    quorvel::engine::CaptureEngine::ListsChangedHandler onListsChanged;

    FakeBackend(std::vector<std::string>* l, bool* d) : log(l), destroyed(d) {}
    ~FakeBackend() override { *destroyed = true; }

    void record(const std::string& name, const std::string& value = "")
    {
        log->push_back(value.empty() ? name : name + " " + value);
        auto it = failures.find(name);
        if (it != failures.end())
            throw quorvel::engine::Error(it->second);
    }
    std::vector<std::string> devices() override
    {
        record("devices");
        return deviceNames;
    }
    std::vector<std::string> pins(int device) override
    {
        record("pins", std::to_string(device));
        return pinNames;
    }
    std::vector<std::string> wmaProfiles() override
    {
        record("wmaProfiles");
        return profileNames;
    }
    void start(const quorvel::engine::RecordingSettings& settings) override
    {
        record("start");
        started = settings;
    }
    void stop() override { record("stop"); }
    void setEndHandler(quorvel::engine::CaptureEngine::EndHandler handler) override { onEnded = std::move(handler); }
    // The identity of an entry is "id:" and its name.
    std::string deviceId(int index) override
    {
        record("deviceId", std::to_string(index));
        if (index < 0 || size_t(index) >= deviceNames.size())
            throw quorvel::engine::Error("no device " + std::to_string(index));
        return "id:" + deviceNames[size_t(index)];
    }
    std::string pinId(int index) override
    {
        record("pinId", std::to_string(index));
        if (index < 0 || size_t(index) >= pinNames.size())
            throw quorvel::engine::Error("no pin " + std::to_string(index));
        return "id:" + pinNames[size_t(index)];
    }
    void setListsChangedHandler(quorvel::engine::CaptureEngine::ListsChangedHandler handler) override
    {
        onListsChanged = std::move(handler);
    }
};

// The settings as one line, for comparing.
std::string describe(const quorvel::engine::RecordingSettings& s)
{
    return "device=" + std::to_string(s.deviceIndex) + " pin=" + std::to_string(s.pinIndex) + " file=" + s.fileName +
           " format=" + std::to_string(int(s.format)) + " channels=" + std::to_string(s.channels) +
           " rate=" + std::to_string(s.sampleRate) + " bits=" + std::to_string(s.bitsPerSample) +
           " profile=" + std::to_string(s.wmaProfile) + " mp3=" + std::to_string(s.mp3Kbps);
}

using testsupport::i2;
using testsupport::i4;
using testsupport::text;

// The outcome of one Invoke: its result code, result and exception texts.
struct Outcome {
    HRESULT hr = S_OK;
    VARIANT result{};
    std::string description, source;
    SCODE scode = 0;
};

Outcome invoke(IDispatch* d, DISPID id, WORD flags, std::vector<VARIANT> args = {}, bool namePut = true)
{
    // rgvarg holds the last argument first.
    std::vector<VARIANT> rg(args.rbegin(), args.rend());
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS dp = {rg.empty() ? nullptr : rg.data(), nullptr, UINT(rg.size()), 0};
    if ((flags & DISPATCH_PROPERTYPUT) && namePut) {
        dp.rgdispidNamedArgs = &named;
        dp.cNamedArgs = 1;
    }
    Outcome o;
    VariantInit(&o.result);
    EXCEPINFO ei = {};
    UINT argErr = 0;
    o.hr = d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &dp, &o.result, &ei, &argErr);
    if (o.hr == DISP_E_EXCEPTION) {
        o.description = platform::utf8FromBstr(ei.bstrDescription);
        o.source = platform::utf8FromBstr(ei.bstrSource);
        o.scode = ei.scode;
        SysFreeString(ei.bstrDescription);
        SysFreeString(ei.bstrSource);
    }
    for (VARIANT& v : rg)
        VariantClear(&v);
    return o;
}

Outcome put(IDispatch* d, DISPID id, VARIANT value)
{
    return invoke(d, id, DISPATCH_PROPERTYPUT, {value});
}

class CaptureControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto b = std::make_unique<FakeBackend>(&log, &destroyed);
        backend = b.get();
        control = createCaptureControl(std::move(b));
    }
    void TearDown() override
    {
        if (control)
            control->Release();
    }

    std::vector<std::string> log;
    bool destroyed = false;
    FakeBackend* backend = nullptr;
    IDispatch* control = nullptr;
};

// Each property write sets one setting, which the next start hands over.
TEST_F(CaptureControlTest, EachPropertyPutSetsItsSettingForTheStart)
{
    struct Case {
        DISPID id;
        VARIANT (*value)();
        const char* setting;
    };
    const Case cases[] = {
        {2, [] { return i2(1); }, "device=1"},
        {2, [] { return i2(-1); }, "device=-1"},
        {4, [] { return i2(0); }, "pin=0"},
        {7, [] { return i2(-1); }, "profile=-1"},
        {7, [] { return i2(5); }, "profile=5"},
        {8, [] { return i4(2); }, "format=2"},
        {8, [] { return i4(7); }, "format=7"},  // refused at the start, not here
        {9, [] { return i2(1); }, "channels=1"},
        {10, [] { return i4(22050); }, "rate=22050"},
        // Bytes per sample become bits.
        {11, [] { return i2(1); }, "bits=8"},
        {11, [] { return i2(2); }, "bits=16"},
        // A bit-rate index becomes the rate; an index off the list, none.
        {12, [] { return i2(0); }, "mp3=8"},
        {12, [] { return i2(15); }, "mp3=224"},
        {12, [] { return i2(17); }, "mp3=320"},
        {12, [] { return i2(18); }, "mp3=0"},
        // A VT_I4 where VT_I2 is expected converts, as automation does.
        {9, [] { return i4(1); }, "channels=1"},
        // And a VT_I2 where VT_I4 is expected.
        {10, [] { return i2(8000); }, "rate=8000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        log.clear();
        Outcome o = put(control, c.id, c.value());
        EXPECT_EQ(o.hr, S_OK);
        EXPECT_TRUE(log.empty()) << "a write goes to the backend only with the start";
        ASSERT_EQ(invoke(control, 15, DISPATCH_METHOD).hr, S_OK);
        EXPECT_NE((" " + describe(backend->started) + " ").find(std::string(" ") + c.setting + " "), std::string::npos)
            << describe(backend->started);
    }
}

TEST_F(CaptureControlTest, SettingsAreHeldUntilWrittenAgain)
{
    put(control, 8, i4(2));
    put(control, 12, i2(3));
    put(control, 9, i2(1));
    invoke(control, 15, DISPATCH_METHOD);
    put(control, 8, i4(0));
    invoke(control, 15, DISPATCH_METHOD);
    EXPECT_EQ(describe(backend->started),
              "device=-1 pin=-1 file= format=0 channels=1 rate=44100 bits=16 profile=-1 mp3=32");
}

TEST_F(CaptureControlTest, MethodsStopAndStart)
{
    Outcome stop = invoke(control, 14, DISPATCH_METHOD);
    EXPECT_EQ(stop.hr, S_OK);
    EXPECT_EQ(stop.result.vt, VT_EMPTY);

    Outcome start = invoke(control, 15, DISPATCH_METHOD);
    EXPECT_EQ(start.hr, S_OK);
    EXPECT_EQ(start.result.vt, VT_BOOL);
    EXPECT_EQ(start.result.boolVal, VARIANT_TRUE);
    EXPECT_EQ(log, (std::vector<std::string>{"stop", "start"}));
}

TEST_F(CaptureControlTest, RefusesWrongMembersKindsCountsAndTypes)
{
    struct Case {
        const char* what;
        DISPID id;
        WORD flags;
        std::vector<VARIANT> (*args)();
        bool namePut;
        HRESULT hr;
    };
    auto none = [] { return std::vector<VARIANT>{}; };
    const Case cases[] = {
        {"unknown id 0", 0, DISPATCH_METHOD, none, true, DISP_E_MEMBERNOTFOUND},
        {"unknown id 13", 13, DISPATCH_METHOD, none, true, DISP_E_MEMBERNOTFOUND},
        {"unknown id 18", 18, DISPATCH_PROPERTYGET, none, true, DISP_E_MEMBERNOTFOUND},
        {"device identity without an index", 16, DISPATCH_METHOD, none, true, DISP_E_BADPARAMCOUNT},
        {"pin identity as a put", 17, DISPATCH_PROPERTYPUT, [] { return std::vector<VARIANT>{i2(0)}; }, true,
         DISP_E_MEMBERNOTFOUND},
        {"pin identity of a text", 17, DISPATCH_METHOD, [] { return std::vector<VARIANT>{text("x")}; }, true,
         DISP_E_TYPEMISMATCH},
        {"get of a put-only property", 2, DISPATCH_PROPERTYGET, none, true, DISP_E_MEMBERNOTFOUND},
        {"put on a list property", 1, DISPATCH_PROPERTYPUT, [] { return std::vector<VARIANT>{i2(0)}; }, true,
         DISP_E_MEMBERNOTFOUND},
        {"start as a property", 15, DISPATCH_PROPERTYGET, none, true, DISP_E_MEMBERNOTFOUND},
        {"put without a value", 2, DISPATCH_PROPERTYPUT, none, true, DISP_E_BADPARAMCOUNT},
        {"put with two values", 2, DISPATCH_PROPERTYPUT,
         [] {
             return std::vector<VARIANT>{i2(0), i2(1)};
         },
         true, DISP_E_BADPARAMCOUNT},
        {"put whose value is not named", 2, DISPATCH_PROPERTYPUT, [] { return std::vector<VARIANT>{i2(0)}; }, false,
         DISP_E_PARAMNOTFOUND},
        {"method with an argument", 15, DISPATCH_METHOD, [] { return std::vector<VARIANT>{i2(0)}; }, true,
         DISP_E_BADPARAMCOUNT},
        {"text for a number", 2, DISPATCH_PROPERTYPUT, [] { return std::vector<VARIANT>{text("first")}; }, true,
         DISP_E_TYPEMISMATCH},
        {"number too big for VT_I2", 9, DISPATCH_PROPERTYPUT, [] { return std::vector<VARIANT>{i4(70000)}; }, true,
         DISP_E_OVERFLOW},
    };
    for (const Case& c : cases) {
        Outcome o = invoke(control, c.id, c.flags, c.args(), c.namePut);
        EXPECT_EQ(o.hr, c.hr) << c.what;
        VariantClear(&o.result);
    }
    EXPECT_TRUE(log.empty()) << "no refused call reaches the backend";
}

TEST_F(CaptureControlTest, ListsCountAndNameTheirEntries)
{
    struct Case {
        DISPID listId;
        DISPID itemId;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {1, 3, backend->deviceNames},
        {3, 3, backend->pinNames},
        {6, 4, backend->profileNames},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listId);
        Outcome got = invoke(control, c.listId, DISPATCH_PROPERTYGET);
        ASSERT_EQ(got.hr, S_OK);
        ASSERT_EQ(got.result.vt, VT_DISPATCH);
        IDispatch* list = got.result.pdispVal;

        Outcome count = invoke(list, 1, DISPATCH_PROPERTYGET);
        EXPECT_EQ(count.result.vt, VT_I2);
        EXPECT_EQ(count.result.iVal, SHORT(c.names.size()));
        for (size_t i = 0; i < c.names.size(); ++i) {
            Outcome item = invoke(list, c.itemId, DISPATCH_METHOD, {i2(SHORT(i))});
            ASSERT_EQ(item.hr, S_OK);
            ASSERT_EQ(item.result.vt, VT_BSTR);
            EXPECT_EQ(platform::utf8FromBstr(item.result.bstrVal), c.names[i]);
            VariantClear(&item.result);
        }
        // The other list's Item id is not a member of this one.
        DISPID otherItem = c.itemId == 3 ? 4 : 3;
        EXPECT_EQ(invoke(list, otherItem, DISPATCH_METHOD, {i2(0)}).hr, DISP_E_MEMBERNOTFOUND);
        EXPECT_EQ(invoke(list, c.itemId, DISPATCH_METHOD).hr, DISP_E_BADPARAMCOUNT);

        EXPECT_EQ(list->Release(), 0u) << "the caller held the only reference";
    }
    EXPECT_EQ(log, (std::vector<std::string>{"devices", "pins -1", "wmaProfiles"}));
}

// The identity of a device or a pin comes from the backend's list last read,
// by index; one it does not have is an exception with its sentence.
TEST_F(CaptureControlTest, IdentitiesOfTheEntriesOfTheListsLastRead)
{
    struct Case {
        DISPID id;
        short index;
        const char* expected;  // nullptr: refused
    };
    const Case cases[] = {
        {16, 1, "id:Monitor of Null Output"},
        {16, 0, "id:Sine source"},
        {17, 0, "id:Line In"},
        {16, 2, nullptr},
        {17, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.index));
        log.clear();
        Outcome o = invoke(control, c.id, DISPATCH_METHOD, {i2(c.index)});
        EXPECT_EQ(log, (std::vector<std::string>{std::string(c.id == 16 ? "deviceId " : "pinId ") +
                                                 std::to_string(c.index)}));
        if (c.expected) {
            ASSERT_EQ(o.hr, S_OK);
            ASSERT_EQ(o.result.vt, VT_BSTR);
            EXPECT_EQ(platform::utf8FromBstr(o.result.bstrVal), c.expected);
        } else {
            EXPECT_EQ(o.hr, DISP_E_EXCEPTION);
            EXPECT_EQ(o.description, std::string(c.id == 16 ? "no device " : "no pin ") + std::to_string(c.index));
            EXPECT_EQ(o.source, kCaptureControlSource);
        }
        VariantClear(&o.result);
    }
    EXPECT_FALSE(backend->onListsChanged) << "a control without a host window follows nothing";
}

TEST_F(CaptureControlTest, ListIsASnapshotThatOutlivesTheControl)
{
    Outcome got = invoke(control, 1, DISPATCH_PROPERTYGET);
    IDispatch* list = got.result.pdispVal;
    list->AddRef();
    EXPECT_EQ(list->Release(), 1u);

    backend->deviceNames = {"Another"};
    control->Release();
    control = nullptr;
    EXPECT_TRUE(destroyed);

    Outcome count = invoke(list, 1, DISPATCH_PROPERTYGET);
    EXPECT_EQ(count.result.iVal, 2);
    Outcome item = invoke(list, 3, DISPATCH_METHOD, {i2(1)});
    EXPECT_EQ(platform::utf8FromBstr(item.result.bstrVal), "Monitor of Null Output");
    VariantClear(&item.result);
    list->Release();
}

TEST_F(CaptureControlTest, ItemOutOfRangeNamesTheIndexAndTheLength)
{
    struct Case {
        DISPID listId;
        DISPID itemId;
        SHORT index;
        const char* description;
    };
    backend->pinNames.clear();
    const Case cases[] = {
        {1, 3, 2, "There is no device 2: the device list has 2 entries, numbered 0 to 1."},
        {1, 3, -1, "There is no device -1: the device list has 2 entries, numbered 0 to 1."},
        {3, 3, 0, "There is no input pin 0: the input pin list has 0 entries."},
        {6, 4, 3, "There is no WMA profile 3: the WMA profile list has 3 entries, numbered 0 to 2."},
    };
    for (const Case& c : cases) {
        Outcome got = invoke(control, c.listId, DISPATCH_PROPERTYGET);
        IDispatch* list = got.result.pdispVal;
        Outcome item = invoke(list, c.itemId, DISPATCH_METHOD, {i2(c.index)});
        EXPECT_EQ(item.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(item.description, c.description);
        EXPECT_EQ(item.source, kCaptureControlSource);
        EXPECT_EQ(item.result.vt, VT_EMPTY);
        list->Release();
    }
}

TEST_F(CaptureControlTest, EngineErrorsBecomeDispatchExceptionsWithTheEngineSentence)
{
    const char* why = "The WMA profile index 9 is out of range: there are 3 profiles.";
    backend->failures["start"] = why;
    Outcome o = invoke(control, 15, DISPATCH_METHOD);
    EXPECT_EQ(o.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(o.description, why);
    EXPECT_EQ(o.source, kCaptureControlSource);
    EXPECT_NE(o.scode, 0);

    backend->failures["devices"] = "No sound server is running.";
    Outcome list = invoke(control, 1, DISPATCH_PROPERTYGET);
    EXPECT_EQ(list.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(list.description, "No sound server is running.");
    EXPECT_EQ(list.result.vt, VT_EMPTY);

    backend->failures["stop"] = "Writing c:/x.wav failed: the disk is full.";
    EXPECT_EQ(invoke(control, 14, DISPATCH_METHOD).description, "Writing c:/x.wav failed: the disk is full.");
}

TEST_F(CaptureControlTest, StartCaptureRaisesRatherThanReturningFalse)
{
    backend->failures["start"] = "Cannot open /nowhere/test1.wav: no such folder.";
    Outcome failed = invoke(control, 15, DISPATCH_METHOD);
    EXPECT_EQ(failed.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(failed.description, "Cannot open /nowhere/test1.wav: no such folder.");
    EXPECT_EQ(failed.result.vt, VT_EMPTY);
}

TEST_F(CaptureControlTest, FileNameMapsDrivePathsToTheHomeFolder)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.path().toUtf8().constData(), 1);

    auto startedFile = [&] {
        invoke(control, 15, DISPATCH_METHOD);
        return backend->started.fileName;
    };
    EXPECT_EQ(put(control, 5, text("c:\\test1.wav")).hr, S_OK);
    EXPECT_EQ(startedFile(), home.path().toStdString() + "/test1.wav");
    EXPECT_EQ(put(control, 5, text("C:\\rec\\take 2.mp3")).hr, S_OK);
    EXPECT_EQ(startedFile(), home.path().toStdString() + "/rec/take 2.mp3");

    // Refused names leave the last good one in force.
    struct Refused {
        VARIANT (*value)();
        const char* expect;
    };
    const Refused refused[] = {
        {[] { return text("d:\\test1.wav"); }, "d:\\test1.wav"},
        // A NUL inside the string would shorten the name at the file system.
        {[] {
             VARIANT x;
             VariantInit(&x);
             x.vt = VT_BSTR;
             x.bstrVal = platform::bstrFromUtf8("c:\\a.wav\0.mp3", 12);
             return x;
         },
         "NUL character"},
    };
    for (const Refused& r : refused) {
        Outcome o = put(control, 5, r.value());
        EXPECT_EQ(o.hr, DISP_E_EXCEPTION);
        EXPECT_NE(o.description.find(r.expect), std::string::npos) << o.description;
        EXPECT_EQ(startedFile(), home.path().toStdString() + "/rec/take 2.mp3");
    }

    setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(CaptureControlTest, ReleasingTheLastReferenceDestroysTheBackend)
{
    control->AddRef();
    EXPECT_EQ(control->Release(), 1u);
    EXPECT_FALSE(destroyed);
    control->Release();
    control = nullptr;
    EXPECT_TRUE(destroyed);
}

// A child window of a plain top-level window, for hosting the control.
HWND makeParent()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "CaptureControlTestParent";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "CaptureControlTestParent", "parent", WS_POPUP, 0, 0, 300, 200, NULL, NULL, NULL, NULL);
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
