// What the tests of the capture control share: a backend that records each
// call and can be told to fail, one Invoke on a dispatch interface with its
// outcome, and a plain window to host the control in.
#pragma once

#include "bridge.h"
#include "capture_control.h"
#include "capture_engine.h"
#include "capture_ids.h"
#include "user_hooks.h"
#include "variants.h"
#include "winuser.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace controltest {

using namespace quorvel::control;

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
inline std::string describe(const quorvel::engine::RecordingSettings& s)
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

inline Outcome invoke(IDispatch* d, DISPID id, WORD flags, std::vector<VARIANT> args = {}, bool namePut = true)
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

inline Outcome put(IDispatch* d, DISPID id, VARIANT value)
{
    return invoke(d, id, DISPATCH_PROPERTYPUT, {value});
}

// A child window of a plain top-level window, for hosting the control.
inline HWND makeParent()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "CaptureControlTestParent";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "CaptureControlTestParent", "parent", WS_POPUP, 0, 0, 300, 200, NULL, NULL, NULL, NULL);
}

}  // namespace controltest
