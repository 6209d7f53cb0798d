// The capture control's IDispatch and its name lists. Each call is checked
// for its kind, argument count and type the way automation does, then goes
// to the backend; a backend exception becomes DISP_E_EXCEPTION carrying the
// exception's sentence.
#include "capture_control.h"

#include "capture_engine.h"
#include "winshell.h"

#include <climits>
#include <exception>
#include <functional>
#include <stdexcept>
#include <utility>

namespace quorvel::control {

const CLSID kCaptureControlClsid = {0x25B6AD70, 0xDD2A, 0x4DCE, {0xAC, 0xF4, 0x8D, 0x83, 0x7A, 0xB2, 0xA9, 0x39}};
const char* const kCaptureControlSource = "Quorvel capture control";

namespace {

bool isGet(WORD flags) { return (flags & DISPATCH_PROPERTYGET) != 0; }
bool isPut(WORD flags) { return (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0; }
bool isMethod(WORD flags) { return (flags & DISPATCH_METHOD) != 0; }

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

// ---- the name lists ----

class NameList final : public platform::DispatchObject {
public:
    NameList(std::vector<std::string> names, DISPID itemId, std::string kind)
        : names_(std::move(names)), itemId_(itemId), kind_(std::move(kind))
    {
    }

    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                   UINT* argErr) override
    {
        if (id == kDispListCount) {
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
            if (!isMethod(flags) && !isGet(flags))
                return DISP_E_MEMBERNOTFOUND;
            if (HRESULT hr = platform::checkDispParams(params, DISPATCH_METHOD, 1); FAILED(hr))
                return hr;
            VARIANT index;
            VariantInit(&index);
            if (HRESULT hr = platform::dispArgument(params, 0, VT_I2, &index, argErr); FAILED(hr))
                return hr;
            int i = index.iVal;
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

class CaptureControl final : public platform::DispatchObject {
public:
    explicit CaptureControl(std::unique_ptr<CaptureBackend> backend) : backend_(std::move(backend)) {}

    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                   UINT* argErr) override
    {
        switch (id) {
        case kDispDeviceList:
            return getList(flags, params, result, excep, kDispListItem, "device",
                           [this] { return backend_->devices(); });
        case kDispPinList:
            return getList(flags, params, result, excep, kDispListItem, "input pin",
                           [this] { return backend_->pins(); });
        case kDispWmaProfileList:
            return getList(flags, params, result, excep, kDispProfileListItem, "WMA profile",
                           [this] { return backend_->wmaProfiles(); });

        case kDispDeviceIndex:
            return putNumber(flags, params, excep, argErr, VT_I2, [this](int v) { backend_->setDeviceIndex(v); });
        case kDispPinIndex:
            return putNumber(flags, params, excep, argErr, VT_I2, [this](int v) { backend_->setPinIndex(v); });
        case kDispWmaProfile:
            return putNumber(flags, params, excep, argErr, VT_I2, [this](int v) { backend_->setWmaProfile(v); });
        case kDispOutputFormat:
            return putNumber(flags, params, excep, argErr, VT_I4, [this](int v) { backend_->setOutputFormat(v); });
        case kDispChannels:
            return putNumber(flags, params, excep, argErr, VT_I2, [this](int v) { backend_->setChannels(v); });
        case kDispSampleRate:
            return putNumber(flags, params, excep, argErr, VT_I4, [this](int v) { backend_->setSampleRate(v); });
        case kDispBitsPerSample:
            return putNumber(flags, params, excep, argErr, VT_I2, [this](int v) { backend_->setBitsPerSample(v); });
        case kDispMp3Bitrate:
            return putNumber(flags, params, excep, argErr, VT_I2,
                             [this](int v) { backend_->setMp3BitrateIndex(v); });

        case kDispFileName: {
            if (!isPut(flags))
                return DISP_E_MEMBERNOTFOUND;
            if (HRESULT hr = platform::checkDispParams(params, flags, 1); FAILED(hr))
                return hr;
            VARIANT v;
            VariantInit(&v);
            if (HRESULT hr = platform::dispArgument(params, 0, VT_BSTR, &v, argErr); FAILED(hr))
                return hr;
            std::string path = platform::utf8FromBstr(v.bstrVal);
            VariantClear(&v);
            return guarded(excep, [&] {
                std::string native = platform::nativePath(path);
                if (native.empty() && !path.empty())
                    throw std::runtime_error("The file name \"" + path +
                                             "\" cannot be used: only drive C: (the home folder) exists.");
                backend_->setFileName(native);
            });
        }

        case kDispStopCapture:
            if (!isMethod(flags))
                return DISP_E_MEMBERNOTFOUND;
            if (HRESULT hr = platform::checkDispParams(params, DISPATCH_METHOD, 0); FAILED(hr))
                return hr;
            return guarded(excep, [this] { backend_->stop(); });

        case kDispStartCapture: {
            if (!isMethod(flags))
                return DISP_E_MEMBERNOTFOUND;
            if (HRESULT hr = platform::checkDispParams(params, DISPATCH_METHOD, 0); FAILED(hr))
                return hr;
            HRESULT hr = guarded(excep, [this] {
                // A start that does not begin is a failure with a reason,
                // never a quiet FALSE.
                if (!backend_->start())
                    throw std::runtime_error("The recording did not begin.");
            });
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
    HRESULT getList(WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep, DISPID itemId,
                    const char* kind, const std::function<std::vector<std::string>()>& read)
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

    HRESULT putNumber(WORD flags, DISPPARAMS* params, EXCEPINFO* excep, UINT* argErr, VARTYPE vt,
                      const std::function<void(int)>& set)
    {
        if (!isPut(flags))
            return DISP_E_MEMBERNOTFOUND;
        if (HRESULT hr = platform::checkDispParams(params, flags, 1); FAILED(hr))
            return hr;
        VARIANT v;
        VariantInit(&v);
        if (HRESULT hr = platform::dispArgument(params, 0, vt, &v, argErr); FAILED(hr))
            return hr;
        int value = vt == VT_I2 ? int(v.iVal) : int(v.lVal);
        return guarded(excep, [&] { set(value); });
    }

    std::unique_ptr<CaptureBackend> backend_;
};

// ---- the engine behind the backend interface ----

class EngineBackend final : public CaptureBackend {
public:
    std::vector<std::string> devices() override { return engine().devices(); }
    std::vector<std::string> pins() override { return engine().pins(); }
    std::vector<std::string> wmaProfiles() override { return engine().wmaProfiles(); }
    void setDeviceIndex(int index) override { engine().setDeviceIndex(index); }
    void setPinIndex(int index) override { engine().setPinIndex(index); }
    void setFileName(const std::string& nativePath) override { engine().setFileName(nativePath); }
    void setOutputFormat(int format) override { engine().setOutputFormat(format); }
    void setChannels(int channels) override { engine().setChannels(channels); }
    void setSampleRate(int hertz) override { engine().setSampleRate(hertz); }
    void setBitsPerSample(int bytes) override { engine().setBitsPerSample(bytes); }
    void setWmaProfile(int index) override { engine().setWmaProfile(index); }
    void setMp3BitrateIndex(int index) override { engine().setMp3BitrateIndex(index); }
    bool start() override { return engine().start(); }
    void stop() override
    {
        if (engine_)  // nothing to stop before the engine exists
            engine_->stop();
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

std::unique_ptr<CaptureBackend> makeEngineBackend() { return std::make_unique<EngineBackend>(); }

IDispatch* createCaptureControl(std::unique_ptr<CaptureBackend> backend)
{
    return new CaptureControl(std::move(backend));
}

IDispatch* createNameList(std::vector<std::string> names, DISPID itemId, const std::string& kind)
{
    return new NameList(std::move(names), itemId, kind);
}

void RegisterCaptureControl()
{
    // The control has nothing to show: it is invisible at run time, so its
    // container keeps its host window hidden and out of the Tab order.
    RegisterControlFactory(
        kCaptureControlClsid, [](HWND) { return createCaptureControl(makeEngineBackend()); },
        OLEMISC_INVISIBLEATRUNTIME);
}

}  // namespace quorvel::control
