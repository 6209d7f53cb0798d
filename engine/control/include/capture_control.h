// The capture control's automation face: an IDispatch that serves the
// control's dispatch ids (capture_ids.h) on top of the capture
// engine, the name-list objects it hands out, the events it fires to its
// container (a recording ended by itself, the device lists changed), and its
// registration with the control container under the control's CLSID.
//
// The control holds the recording settings that the property writes set, and
// hands them to the engine at StartCapture, where they are checked. Every
// engine failure is DISP_E_EXCEPTION with the engine's sentence as the
// description and kCaptureControlSource as the source.
#pragma once

#include "capture_engine.h"
#include "oleauto.h"

#include <memory>
#include <string>
#include <vector>

namespace quorvel::control {

extern const char* const kCaptureControlSource;

// What the control drives: the capture engine's typed API. Failures are
// thrown as exceptions whose what() says what failed and why.
class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;
    virtual std::vector<std::string> devices() = 0;
    virtual std::vector<std::string> pins(int deviceIndex) = 0;
    virtual std::vector<std::string> wmaProfiles() = 0;
    virtual void start(const engine::RecordingSettings& settings) = 0;
    virtual void stop() = 0;
    // The handler is called on another thread when a recording ends by itself.
    virtual void setEndHandler(engine::CaptureEngine::EndHandler handler) = 0;
    // The identity of an entry of the device or pin list last read.
    virtual std::string deviceId(int index) = 0;
    virtual std::string pinId(int index) = 0;
    // The handler is called on another thread when the lists may have
    // changed; the backend follows the devices from then on.
    virtual void setListsChangedHandler(engine::CaptureEngine::ListsChangedHandler handler) = 0;
};

// The capture engine behind the backend interface. The engine is made at
// the first call, so a control can be created without a sound server.
std::unique_ptr<CaptureBackend> makeEngineBackend();

// A new control over a backend, with one reference, living in the host
// window (to whose parent its events go; NULL for none). Releasing the last
// reference destroys the backend (the engine finalises a running recording).
IDispatch* createCaptureControl(std::unique_ptr<CaptureBackend> backend, HWND host = NULL);

// A list object holding a copy of names, with one reference. itemId is the
// dispatch id of its Item method; kind names the entries in error messages
// ("device", "input pin", "WMA profile").
IDispatch* createNameList(std::vector<std::string> names, DISPID itemId, const std::string& kind);

// Registers the control's factory (over the capture engine) with the control
// container, and begins connecting to the sound server for the first control
// made (CaptureEngine::connectAhead). The program calls it once before
// creating its dialogs.
void RegisterCaptureControl();

}  // namespace quorvel::control
