// The capture control's IDispatch and its name lists. Each call is checked
// for its kind, argument count and type the way automation does, then goes
// to the backend; a backend exception becomes DISP_E_EXCEPTION carrying the
// exception's sentence.
#include "capture_control.h"

#include "capture_ids.h"
#include "winshell.h"
#include "winuser.h"

#include <atomic>
#include <climits>
#include <exception>
#include <functional>
#include <stdexcept>
#include <utility>

namespace quorvel::control {

using engine::OutputFormat;
using engine::RecordingSettings;

const char* const kCaptureControlSource = "Quorvel capture control";

namespace {

bool isGet(WORD flags)
{
    return (flags & DISPATCH_PROPERTYGET) != 0;
}
bool isPut(WORD flags)
{
    return (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
}
bool isMethod(WORD flags)
{
    return (flags & DISPATCH_METHOD) != 0;
}

// Runs a backend call, turning its exception into DISP_E_EXCEPTION.
HRESULT guarded(EXCEPINFO* excep, const std::function<void()>& call)
{
    try {
        call();
        return S_OK;
    } catch (const std::exception& e) {
        return platform::setDispatchException(excep, kCaptureControlSource, e.what());
    } catch (...) {
        return platform::setDispatchException(excep, kCaptureControlSource,
                                              "The capture control failed for an unknown reason.");
    }
}

// The one argument of a call, of type vt: DISP_E_MEMBERNOTFOUND for a call
// of a kind the member does not take (kindTaken false), otherwise the
// argument checks of automation (count and named arguments as for
// checkFlags, then the type).
HRESULT oneArgument(bool kindTaken, WORD checkFlags, DISPPARAMS* params, VARTYPE vt, VARIANT* value, UINT* argErr)
{
    if (!kindTaken)
        return DISP_E_MEMBERNOTFOUND;
    if (HRESULT hr = platform::checkDispParams(params, checkFlags, 1); FAILED(hr))
        return hr;
    VariantInit(value);
    return platform::dispArgument(params, 0, vt, value, argErr);
}

// ---- the name lists ----

// The one index argument of an item call (called as a method or read as an
// indexed property).
HRESULT indexArgument(WORD flags, DISPPARAMS* params, UINT* argErr, int* index)
{
    VARIANT value;
    if (HRESULT hr = oneArgument(isMethod(flags) || isGet(flags), DISPATCH_METHOD, params, VT_I2, &value, argErr);
        FAILED(hr))
        return hr;
    *index = value.iVal;
    return S_OK;
}

class NameList final : public platform::DispatchObject {
public:
    NameList(std::vector<std::string> names, DISPID itemId, std::string kind)
        : names_(std::move(names)), itemId_(itemId), kind_(std::move(kind))
    {}

    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                   UINT* argErr) override
    {
        if (id == DISPID_LIST_COUNT) {
            if (!isGet(flags))
                return DISP_E_MEMBERNOTFOUND;
            if (HRESULT hr = platform::checkDispParams(params, DISPATCH_PROPERTYGET, 0); FAILED(hr))
                return hr;
            if (result) {
                VariantClear(result);
                result->vt = VT_I2;
                result->iVal = SHORT(names_.size() > size_t(SHRT_MAX) ? SHRT_MAX : names_.size());
            }
            return S_OK;
        }
        if (id == itemId_) {
            int i = 0;
            if (HRESULT hr = indexArgument(flags, params, argErr, &i); FAILED(hr))
                return hr;
            if (i < 0 || size_t(i) >= names_.size()) {
                std::string description = "There is no " + kind_ + " " + std::to_string(i) + ": the " + kind_ +
                                          " list has " + std::to_string(names_.size()) +
                                          (names_.size() == 1 ? " entry" : " entries");
                if (!names_.empty())
                    description += ", numbered 0 to " + std::to_string(names_.size() - 1);
                description += ".";
                return platform::setDispatchException(excep, kCaptureControlSource, description, DISP_E_BADINDEX);
            }
            if (result) {
                VariantClear(result);
                result->vt = VT_BSTR;
                result->bstrVal = platform::bstrFromUtf8(names_[size_t(i)].c_str());
            }
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    const std::vector<std::string> names_;
    const DISPID itemId_;
    const std::string kind_;
};

// ---- the control ----

// The numeric properties: each dispatch id with its type and the setting it
// writes.
struct NumberProperty {
    DISPID id;
    VARTYPE vt;
    void (*apply)(RecordingSettings& settings, int value);
};

const NumberProperty kNumberProperties[] = {
    {DISPID_DEVICE_INDEX, VT_I2, [](RecordingSettings& s, int v) { s.deviceIndex = v; }},
    {DISPID_PIN_INDEX, VT_I2, [](RecordingSettings& s, int v) { s.pinIndex = v; }},
    {DISPID_WMA_PROFILE, VT_I2, [](RecordingSettings& s, int v) { s.wmaProfile = v; }},
    {DISPID_OUTPUT_FORMAT, VT_I4, [](RecordingSettings& s, int v) { s.format = OutputFormat(v); }},
    {DISPID_CHANNELS, VT_I2, [](RecordingSettings& s, int v) { s.channels = v; }},
    {DISPID_SAMPLE_RATE, VT_I4, [](RecordingSettings& s, int v) { s.sampleRate = v; }},
    // The property counts bytes per sample.
    {DISPID_BITS_PER_SAMPLE, VT_I2, [](RecordingSettings& s, int v) { s.bitsPerSample = 8 * v; }},
    // The property is an index in the list of MP3 bit rates.
    {DISPID_MP3_BITRATE, VT_I2, [](RecordingSettings& s, int v) { s.mp3Kbps = engine::mp3KbpsAt(v); }},
};

class CaptureControl final : public platform::DispatchObject {
public:
    CaptureControl(std::unique_ptr<CaptureBackend> backend, HWND host)
        : backend_(std::move(backend)), host_(host), recording_(std::make_shared<std::atomic<unsigned>>(0))
    {
        if (host_)
            followLists();
    }

    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                   UINT* argErr) override
    {
        for (const NumberProperty& property : kNumberProperties)
            if (property.id == id)
                return putNumber(flags, params, argErr, property);

        switch (id) {
        case DISPID_DEVICE_LIST:
            return getList(flags, params, result, excep, DISPID_LIST_ITEM, "device",
                           [this] { return backend_->devices(); });
        case DISPID_PIN_LIST:
            return getList(flags, params, result, excep, DISPID_LIST_ITEM, "input pin",
                           [this] { return backend_->pins(settings_.deviceIndex); });
        case DISPID_WMA_PROFILE_LIST:
            return getList(flags, params, result, excep, DISPID_PROFILE_LIST_ITEM, "WMA profile",
                           [this] { return backend_->wmaProfiles(); });

        case DISPID_DEVICE_ID:
            return getId(flags, params, result, excep, argErr, [this](int i) { return backend_->deviceId(i); });
        case DISPID_PIN_ID:
            return getId(flags, params, result, excep, argErr, [this](int i) { return backend_->pinId(i); });

        case DISPID_FILE_NAME:
            return putFileName(flags, params, excep, argErr);

        case DISPID_STOP_CAPTURE:
            if (!isMethod(flags))
                return DISP_E_MEMBERNOTFOUND;
            if (HRESULT hr = platform::checkDispParams(params, DISPATCH_METHOD, 0); FAILED(hr))
                return hr;
            ++*recording_;  // an end event still queued no longer matters
            return guarded(excep, [this] { backend_->stop(); });

        case DISPID_START_CAPTURE: {
            if (!isMethod(flags))
                return DISP_E_MEMBERNOTFOUND;
            if (HRESULT hr = platform::checkDispParams(params, DISPATCH_METHOD, 0); FAILED(hr))
                return hr;
            HRESULT hr = guarded(excep, [this] { start(); });
            if (SUCCEEDED(hr) && result) {
                VariantClear(result);
                result->vt = VT_BOOL;
                result->boolVal = VARIANT_TRUE;
            }
            return hr;
        }

        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

private:
    // A start that does not begin is a failure with a reason, never a quiet
    // FALSE. The end of this recording, if it ends by itself, is told to the
    // container, unless a later start or stop has made it old news.
    void start()
    {
        unsigned recording = ++*recording_;
        if (host_) {
            HWND host = host_;
            std::shared_ptr<std::atomic<unsigned>> current = recording_;
            backend_->setEndHandler([host, current, recording](const std::string&) {
                platform::postControlEvent(host, DISPID_EVENT_RECORDING_ENDED,
                                           [current, recording] { return *current == recording; });
            });
        }
        backend_->start(settings_);
    }

    // The container hears of changed lists through one event at a time: while
    // an event waits in the window thread's queue, further changes are
    // covered by it (the lists are read when it is handled, not when it was
    // sent).
    void followLists()
    {
        HWND host = host_;
        auto waiting = std::make_shared<std::atomic<bool>>(false);
        try {
            backend_->setListsChangedHandler([host, waiting] {
                if (waiting->exchange(true))
                    return;
                platform::postControlEvent(host, DISPID_EVENT_LISTS_CHANGED, [waiting] {
                    waiting->store(false);
                    return true;
                });
            });
        } catch (const std::exception&) {
            // Without a thread to follow the server, the lists stay as read;
            // everything else works as before.
        }
    }

    HRESULT getId(WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep, UINT* argErr,
                  const std::function<std::string(int)>& read)
    {
        int index = 0;
        if (HRESULT hr = indexArgument(flags, params, argErr, &index); FAILED(hr))
            return hr;
        std::string id;
        if (HRESULT hr = guarded(excep, [&] { id = read(index); }); FAILED(hr))
            return hr;
        if (result) {
            VariantClear(result);
            result->vt = VT_BSTR;
            result->bstrVal = platform::bstrFromUtf8(id.c_str());
        }
        return S_OK;
    }

    HRESULT getList(WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep, DISPID itemId, const char* kind,
                    const std::function<std::vector<std::string>()>& read)
    {
        if (!isGet(flags))
            return DISP_E_MEMBERNOTFOUND;
        if (HRESULT hr = platform::checkDispParams(params, DISPATCH_PROPERTYGET, 0); FAILED(hr))
            return hr;
        std::vector<std::string> names;
        if (HRESULT hr = guarded(excep, [&] { names = read(); }); FAILED(hr))
            return hr;
        if (result) {
            VariantClear(result);
            result->vt = VT_DISPATCH;
            result->pdispVal = createNameList(std::move(names), itemId, kind);
        }
        return S_OK;
    }

    // A property write only records the value: the settings are checked
    // together when a recording starts.
    HRESULT putNumber(WORD flags, DISPPARAMS* params, UINT* argErr, const NumberProperty& property)
    {
        VARIANT v;
        if (HRESULT hr = oneArgument(isPut(flags), flags, params, property.vt, &v, argErr); FAILED(hr))
            return hr;
        property.apply(settings_, property.vt == VT_I2 ? int(v.iVal) : int(v.lVal));
        return S_OK;
    }

    HRESULT putFileName(WORD flags, DISPPARAMS* params, EXCEPINFO* excep, UINT* argErr)
    {
        VARIANT v;
        if (HRESULT hr = oneArgument(isPut(flags), flags, params, VT_BSTR, &v, argErr); FAILED(hr))
            return hr;
        std::string path = platform::utf8FromBstr(v.bstrVal);
        VariantClear(&v);
        return guarded(excep, [&] {
            // A BSTR carries its length: a NUL inside it would cut the name
            // short at the file system, and the recording would go to
            // another file.
            if (size_t nul = path.find('\0'); nul != std::string::npos)
                throw std::runtime_error("The file name \"" + path.substr(0, nul) +
                                         "...\" cannot be used: it has a NUL character inside it.");
            std::string native = platform::nativePath(path);
            if (native.empty() && !path.empty())
                throw std::runtime_error("The file name \"" + path +
                                         "\" cannot be used: only drive C: (the home folder) exists.");
            settings_.fileName = native;
        });
    }

    std::unique_ptr<CaptureBackend> backend_;
    const HWND host_;
    RecordingSettings settings_;
    // Counts the starts and stops; an end event carries the count of its
    // start and is dropped when the count has moved on.
    std::shared_ptr<std::atomic<unsigned>> recording_;
};

// ---- the engine behind the backend interface ----

class EngineBackend final : public CaptureBackend {
public:
    std::vector<std::string> devices() override { return engine().devices(); }
    std::vector<std::string> pins(int deviceIndex) override { return engine().pins(deviceIndex); }
    std::vector<std::string> wmaProfiles() override { return engine().wmaProfiles(); }
    void start(const RecordingSettings& settings) override { engine().start(settings); }
    void stop() override
    {
        if (engine_)  // nothing to stop before the engine exists
            engine_->stop();
    }
    void setEndHandler(engine::CaptureEngine::EndHandler handler) override
    {
        engine().setEndHandler(std::move(handler));
    }
    std::string deviceId(int index) override { return engine().deviceId(index); }
    std::string pinId(int index) override { return engine().pinId(index); }
    void setListsChangedHandler(engine::CaptureEngine::ListsChangedHandler handler) override
    {
        engine().setListsChangedHandler(std::move(handler));
    }

private:
    engine::CaptureEngine& engine()
    {
        if (!engine_)
            engine_ = std::make_unique<engine::CaptureEngine>();
        return *engine_;
    }

    std::unique_ptr<engine::CaptureEngine> engine_;
};

}  // namespace

std::unique_ptr<CaptureBackend> makeEngineBackend()
{
    return std::make_unique<EngineBackend>();
}

IDispatch* createCaptureControl(std::unique_ptr<CaptureBackend> backend, HWND host)
{
    return new CaptureControl(std::move(backend), host);
}

IDispatch* createNameList(std::vector<std::string> names, DISPID itemId, const std::string& kind)
{
    return new NameList(std::move(names), itemId, kind);
}

void RegisterCaptureControl()
{
    // The sound server is connected to, and its devices read, while the
    // program makes its windows: the control made then finds them ready.
    engine::CaptureEngine::connectAhead();
    // The control has nothing to show: it is invisible at run time, so its
    // container keeps its host window hidden and out of the Tab order.
    RegisterControlFactory(
        CLSID_AudioCapture, [](HWND host) { return createCaptureControl(makeEngineBackend(), host); },
        OLEMISC_INVISIBLEATRUNTIME);
}

}  // namespace quorvel::control
