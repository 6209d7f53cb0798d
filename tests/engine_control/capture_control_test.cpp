// The capture control's dispatch interface, on a fake backend: each dispatch
// id with its kind and type reaches the backend, wrong calls are refused as
// automation refuses them, the name lists, failures as DISP_E_EXCEPTION with
// the engine's sentence, the drive-path mapping of the file name, and the
// backend's lifetime. (The control in its container, and real recordings:
// capture_control_host_test.cpp.)
#include "control_testing.h"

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
using namespace controltest;

namespace {
// Drives a capture control through IDispatch::Invoke, by way of the invoke and put helpers, and
// judges it by its answers and by what arrives at a fake backend. SetUp hands that backend to the
// control, which owns it from then on; the fixture keeps a bare pointer to read the settings of
// the last start, change the listed names or make calls fail. The log and the destroyed flag live
// in the fixture, so they can be read after the backend is gone. A test that releases the control
// itself must null the pointer, or TearDown would release it again.
class CaptureControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto b = std::make_unique<FakeBackend>(&log, &destroyed);
        // Taken before the move, which leaves b empty. The pointer is valid only while the control
        // lives.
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
        // A function rather than a ready VARIANT, because invoke clears the arguments it is given;
        // every use builds a fresh one. The lambdas capture nothing, so they convert to plain
        // function pointers.
        VARIANT (*value)();
        const char* setting;
    };
    const Case cases[] = {
        {DISPID_DEVICE_INDEX, [] { return i2(1); }, "device=1"},
        {DISPID_DEVICE_INDEX, [] { return i2(-1); }, "device=-1"},
        {DISPID_PIN_INDEX, [] { return i2(0); }, "pin=0"},
        {DISPID_WMA_PROFILE, [] { return i2(-1); }, "profile=-1"},
        {DISPID_WMA_PROFILE, [] { return i2(5); }, "profile=5"},
        {DISPID_OUTPUT_FORMAT, [] { return i4(2); }, "format=2"},
        {DISPID_OUTPUT_FORMAT, [] { return i4(7); }, "format=7"},  // refused at the start, not here
        {DISPID_CHANNELS, [] { return i2(1); }, "channels=1"},
        {DISPID_SAMPLE_RATE, [] { return i4(22050); }, "rate=22050"},
        // Bytes per sample become bits.
        {DISPID_BITS_PER_SAMPLE, [] { return i2(1); }, "bits=8"},
        {DISPID_BITS_PER_SAMPLE, [] { return i2(2); }, "bits=16"},
        // A bit-rate index becomes the rate; an index off the list, none.
        {DISPID_MP3_BITRATE, [] { return i2(0); }, "mp3=8"},
        {DISPID_MP3_BITRATE, [] { return i2(15); }, "mp3=224"},
        {DISPID_MP3_BITRATE, [] { return i2(17); }, "mp3=320"},
        {DISPID_MP3_BITRATE, [] { return i2(18); }, "mp3=0"},
        // A VT_I4 where VT_I2 is expected converts, as automation does.
        {DISPID_CHANNELS, [] { return i4(1); }, "channels=1"},
        // And a VT_I2 where VT_I4 is expected.
        {DISPID_SAMPLE_RATE, [] { return i2(8000); }, "rate=8000"},
    };
    // One control serves all the cases, so earlier writes stay in force: format 7 is still handed
    // over in the cases after it. The fake's start accepts any settings, and each case looks only
    // at its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        log.clear();
        Outcome o = put(control, c.id, c.value());
        EXPECT_EQ(o.hr, S_OK);
        EXPECT_TRUE(log.empty()) << "a write goes to the backend only with the start";
        ASSERT_EQ(invoke(control, DISPID_START_CAPTURE, DISPATCH_METHOD).hr, S_OK);
        // The spaces on both sides make the match cover a whole "name=value" word. Without them
        // "mp3=8" would also be found in "mp3=80". The added trailing space is needed for mp3,
        // which describe puts last.
        EXPECT_NE((" " + describe(backend->started) + " ").find(std::string(" ") + c.setting + " "), std::string::npos)
            << describe(backend->started);
    }
}

TEST_F(CaptureControlTest, SettingsAreHeldUntilWrittenAgain)
{
    put(control, DISPID_OUTPUT_FORMAT, i4(2));
    put(control, DISPID_MP3_BITRATE, i2(3));
    put(control, DISPID_CHANNELS, i2(1));
    invoke(control, DISPID_START_CAPTURE, DISPATCH_METHOD);
    // Only the format is written between the two starts, so channels=1 and the MP3 rate can reach
    // the second start only if the control kept them after the first.
    put(control, DISPID_OUTPUT_FORMAT, i4(0));
    invoke(control, DISPID_START_CAPTURE, DISPATCH_METHOD);
    // The full line also pins the values of settings that were never written: device, pin and
    // profile -1, no file name, 44100 Hz and 16 bits. The rate mp3=32 is what index 3 selects.
    EXPECT_EQ(describe(backend->started),
              "device=-1 pin=-1 file= format=0 channels=1 rate=44100 bits=16 profile=-1 mp3=32");
}

TEST_F(CaptureControlTest, MethodsStopAndStart)
{
    // Nothing has been started yet, and the stop still goes through to the backend, as the log at
    // the end shows. It gives no value, so the result stays as VariantInit left it.
    Outcome stop = invoke(control, DISPID_STOP_CAPTURE, DISPATCH_METHOD);
    EXPECT_EQ(stop.hr, S_OK);
    EXPECT_EQ(stop.result.vt, VT_EMPTY);

    Outcome start = invoke(control, DISPID_START_CAPTURE, DISPATCH_METHOD);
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
        // Builds the arguments anew for the call, since invoke frees them afterwards, including
        // the string inside a text argument.
        std::vector<VARIANT> (*args)();
        // Whether invoke names the value DISPID_PROPERTYPUT, as automation requires of a property
        // put. It has an effect only with the DISPATCH_PROPERTYPUT flag, so the true in the method
        // and get cases changes nothing.
        bool namePut;
        HRESULT hr;
    };
    auto none = [] { return std::vector<VARIANT>{}; };
    // Most rows break one rule, so the code tells which check refused the call. The last two
    // differ in the conversion: "first" is no number at all, while 70000 is a number but lies
    // above 32767, the largest a VT_I2 holds.
    const Case cases[] = {
        {"unknown id 0", 0, DISPATCH_METHOD, none, true, DISP_E_MEMBERNOTFOUND},
        {"unknown id 13", 13, DISPATCH_METHOD, none, true, DISP_E_MEMBERNOTFOUND},
        {"unknown id 18", 18, DISPATCH_PROPERTYGET, none, true, DISP_E_MEMBERNOTFOUND},
        {"device identity without an index", DISPID_DEVICE_ID, DISPATCH_METHOD, none, true, DISP_E_BADPARAMCOUNT},
        {"pin identity as a put", DISPID_PIN_ID, DISPATCH_PROPERTYPUT, [] { return std::vector<VARIANT>{i2(0)}; }, true,
         DISP_E_MEMBERNOTFOUND},
        {"pin identity of a text", DISPID_PIN_ID, DISPATCH_METHOD, [] { return std::vector<VARIANT>{text("x")}; }, true,
         DISP_E_TYPEMISMATCH},
        {"get of a put-only property", DISPID_DEVICE_INDEX, DISPATCH_PROPERTYGET, none, true, DISP_E_MEMBERNOTFOUND},
        {"put on a list property", DISPID_DEVICE_LIST, DISPATCH_PROPERTYPUT, [] { return std::vector<VARIANT>{i2(0)}; },
         true, DISP_E_MEMBERNOTFOUND},
        {"start as a property", DISPID_START_CAPTURE, DISPATCH_PROPERTYGET, none, true, DISP_E_MEMBERNOTFOUND},
        {"put without a value", DISPID_DEVICE_INDEX, DISPATCH_PROPERTYPUT, none, true, DISP_E_BADPARAMCOUNT},
        {"put with two values", DISPID_DEVICE_INDEX, DISPATCH_PROPERTYPUT,
         [] {
             return std::vector<VARIANT>{i2(0), i2(1)};
         },
         true, DISP_E_BADPARAMCOUNT},
        {"put whose value is not named", DISPID_DEVICE_INDEX, DISPATCH_PROPERTYPUT,
         [] { return std::vector<VARIANT>{i2(0)}; }, false, DISP_E_PARAMNOTFOUND},
        {"method with an argument", DISPID_START_CAPTURE, DISPATCH_METHOD, [] { return std::vector<VARIANT>{i2(0)}; },
         true, DISP_E_BADPARAMCOUNT},
        {"text for a number", DISPID_DEVICE_INDEX, DISPATCH_PROPERTYPUT,
         [] { return std::vector<VARIANT>{text("first")}; }, true, DISP_E_TYPEMISMATCH},
        {"number too big for VT_I2", DISPID_CHANNELS, DISPATCH_PROPERTYPUT,
         [] { return std::vector<VARIANT>{i4(70000)}; }, true, DISP_E_OVERFLOW},
    };
    for (const Case& c : cases) {
        Outcome o = invoke(control, c.id, c.flags, c.args(), c.namePut);
        EXPECT_EQ(o.hr, c.hr) << c.what;
        VariantClear(&o.result);
    }
    // The log is not cleared between the cases, so this one look covers them all.
    EXPECT_TRUE(log.empty()) << "no refused call reaches the backend";
}

TEST_F(CaptureControlTest, ListsCountAndNameTheirEntries)
{
    struct Case {
        DISPID listId;
        DISPID itemId;
        std::vector<std::string> names;
    };
    // The names are copied from the fake here, before any list is fetched, and serve as the
    // expected entries.
    const Case cases[] = {
        {DISPID_DEVICE_LIST, DISPID_LIST_ITEM, backend->deviceNames},
        {DISPID_PIN_LIST, DISPID_LIST_ITEM, backend->pinNames},
        {DISPID_WMA_PROFILE_LIST, DISPID_PROFILE_LIST_ITEM, backend->profileNames},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listId);
        Outcome got = invoke(control, c.listId, DISPATCH_PROPERTYGET);
        ASSERT_EQ(got.hr, S_OK);
        ASSERT_EQ(got.result.vt, VT_DISPATCH);
        // The reference that came with the result passes to this pointer. The VARIANT is therefore
        // not cleared, which would release the list a second time; the Release at the end of the
        // loop is the matching one.
        IDispatch* list = got.result.pdispVal;

        Outcome count = invoke(list, DISPID_LIST_COUNT, DISPATCH_PROPERTYGET);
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
        // Index 0 exists in all three lists, so the refusal can only be due to the id.
        EXPECT_EQ(invoke(list, otherItem, DISPATCH_METHOD, {i2(0)}).hr, DISP_E_MEMBERNOTFOUND);
        EXPECT_EQ(invoke(list, c.itemId, DISPATCH_METHOD).hr, DISP_E_BADPARAMCOUNT);

        EXPECT_EQ(list->Release(), 0u) << "the caller held the only reference";
    }
    // One read per list and nothing more: counting and naming the entries did not go back to the
    // backend. The pins are asked for device -1, as no device index was written.
    EXPECT_EQ(log, (std::vector<std::string>{"devices", "pins -1", "wmaProfiles"}));
}

// The identity of a device or a pin comes from the backend's list last read,
// by index; one it does not have is an exception with its sentence.
TEST_F(CaptureControlTest, IdentitiesOfTheEntriesOfTheListsLastRead)
{
    struct Case {
        DISPID id;
        short index;
        // The refused rows sit just outside the lists: the fake has two devices, so index 2 is the
        // first past the end, and -1 lies below the start.
        const char* expected;  // nullptr: refused
    };
    const Case cases[] = {
        {DISPID_DEVICE_ID, 1, "id:Monitor of Null Output"},
        {DISPID_DEVICE_ID, 0, "id:Sine source"},
        {DISPID_PIN_ID, 0, "id:Line In"},
        {DISPID_DEVICE_ID, 2, nullptr},
        {DISPID_PIN_ID, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.index));
        log.clear();
        Outcome o = invoke(control, c.id, DISPATCH_METHOD, {i2(c.index)});
        // The fake records a call before it checks the range, so refused indexes are logged too:
        // device 2 gives "deviceId 2" here and "no device 2" as the description below.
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
    // The fake stores whatever handler it is given, so an empty one shows that none was installed.
    EXPECT_FALSE(backend->onListsChanged) << "a control without a host window follows nothing";
}

TEST_F(CaptureControlTest, ListIsASnapshotThatOutlivesTheControl)
{
    Outcome got = invoke(control, DISPID_DEVICE_LIST, DISPATCH_PROPERTYGET);
    IDispatch* list = got.result.pdispVal;
    list->AddRef();
    // A count of one after the paired AddRef and Release shows that the control keeps no reference
    // to the list it gave out.
    EXPECT_EQ(list->Release(), 1u);

    // Changed before the control goes, because the backend dies with it and the pointer then
    // dangles. The list must still report the two names it was made with, not this one.
    backend->deviceNames = {"Another"};
    control->Release();
    control = nullptr;
    EXPECT_TRUE(destroyed);

    Outcome count = invoke(list, DISPID_LIST_COUNT, DISPATCH_PROPERTYGET);
    EXPECT_EQ(count.result.iVal, 2);
    Outcome item = invoke(list, DISPID_LIST_ITEM, DISPATCH_METHOD, {i2(1)});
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
    // An empty list has no valid range to quote, so its message ends after the number of entries.
    // This must come before the pin list is fetched, as a list keeps the names it was made with.
    backend->pinNames.clear();
    const Case cases[] = {
        {DISPID_DEVICE_LIST, DISPID_LIST_ITEM, 2,
         "There is no device 2: the device list has 2 entries, numbered 0 to 1."},
        {DISPID_DEVICE_LIST, DISPID_LIST_ITEM, -1,
         "There is no device -1: the device list has 2 entries, numbered 0 to 1."},
        {DISPID_PIN_LIST, DISPID_LIST_ITEM, 0, "There is no input pin 0: the input pin list has 0 entries."},
        {DISPID_WMA_PROFILE_LIST, DISPID_PROFILE_LIST_ITEM, 3,
         "There is no WMA profile 3: the WMA profile list has 3 entries, numbered 0 to 2."},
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
    // The fake throws an engine error with this text when its start is called. The sentence is
    // canned: no profile index was written, and only its unchanged passage to the caller matters.
    backend->failures["start"] = why;
    Outcome o = invoke(control, DISPID_START_CAPTURE, DISPATCH_METHOD);
    EXPECT_EQ(o.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(o.description, why);
    EXPECT_EQ(o.source, kCaptureControlSource);
    // The return code says only that an exception was raised; the error's own code travels in
    // scode.
    EXPECT_NE(o.scode, 0);

    backend->failures["devices"] = "No sound server is running.";
    Outcome list = invoke(control, DISPID_DEVICE_LIST, DISPATCH_PROPERTYGET);
    EXPECT_EQ(list.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(list.description, "No sound server is running.");
    EXPECT_EQ(list.result.vt, VT_EMPTY);

    backend->failures["stop"] = "Writing c:/x.wav failed: the disk is full.";
    EXPECT_EQ(invoke(control, DISPID_STOP_CAPTURE, DISPATCH_METHOD).description,
              "Writing c:/x.wav failed: the disk is full.");
}

TEST_F(CaptureControlTest, StartCaptureRaisesRatherThanReturningFalse)
{
    backend->failures["start"] = "Cannot open /nowhere/test1.wav: no such folder.";
    Outcome failed = invoke(control, DISPID_START_CAPTURE, DISPATCH_METHOD);
    EXPECT_EQ(failed.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(failed.description, "Cannot open /nowhere/test1.wav: no such folder.");
    // An empty result means no VARIANT_FALSE was returned beside the exception, so a caller learns
    // of the failure from the exception alone.
    EXPECT_EQ(failed.result.vt, VT_EMPTY);
}

TEST_F(CaptureControlTest, FileNameMapsDrivePathsToTheHomeFolder)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Copied into a string before HOME is changed, since the pointer from getenv may not survive
    // setenv.
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.path().toUtf8().constData(), 1);

    // The mapped name can be seen only in the settings of a start, so every check of it starts a
    // capture first.
    auto startedFile = [&] {
        invoke(control, DISPID_START_CAPTURE, DISPATCH_METHOD);
        return backend->started.fileName;
    };
    EXPECT_EQ(put(control, DISPID_FILE_NAME, text("c:\\test1.wav")).hr, S_OK);
    EXPECT_EQ(startedFile(), home.path().toStdString() + "/test1.wav");
    // Covers the capital drive letter, a folder below the root, whose backslash becomes a slash,
    // and a space, which is kept.
    EXPECT_EQ(put(control, DISPID_FILE_NAME, text("C:\\rec\\take 2.mp3")).hr, S_OK);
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
             // The length is passed explicitly because the text runs on past the NUL at offset 8;
             // measured as a C string it would end at "c:\a.wav" and hold nothing to refuse.
             x.bstrVal = platform::bstrFromUtf8("c:\\a.wav\0.mp3", 12);
             return x;
         },
         "NUL character"},
    };
    for (const Refused& r : refused) {
        Outcome o = put(control, DISPID_FILE_NAME, r.value());
        EXPECT_EQ(o.hr, DISP_E_EXCEPTION);
        EXPECT_NE(o.description.find(r.expect), std::string::npos) << o.description;
        EXPECT_EQ(startedFile(), home.path().toStdString() + "/rec/take 2.mp3");
    }

    setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(CaptureControlTest, ReleasingTheLastReferenceDestroysTheBackend)
{
    // With a second reference held, the first Release must leave the backend alive; only the one
    // that brings the count to zero may destroy it.
    control->AddRef();
    EXPECT_EQ(control->Release(), 1u);
    EXPECT_FALSE(destroyed);
    control->Release();
    control = nullptr;
    EXPECT_TRUE(destroyed);
}

}  // namespace
