// The capture control's automation face: an IDispatch that serves the
// control's dispatch ids on top of the capture engine, the name-list objects
// it hands out, and its registration with the control container under the
// control's CLSID.
//
// Dispatch ids of the control:
//   1 get  VT_DISPATCH  device list          2 put  VT_I2    device index
//   3 get  VT_DISPATCH  pin list             4 put  VT_I2    pin index
//   5 put  VT_BSTR      file name (drive paths map to native paths)
//   6 get  VT_DISPATCH  WMA profile list     7 put  VT_I2    WMA profile
//   8 put  VT_I4        output format        9 put  VT_I2    channels
//  10 put  VT_I4        sample rate         11 put  VT_I2    bytes per sample
//  12 put  VT_I2        MP3 bit-rate index
//  14 method            stop                15 method VT_BOOL start
// Lists: 1 get VT_I2 count; Item (3 on devices and pins, 4 on profiles), a
// method with one VT_I2 index returning VT_BSTR.
// Every engine failure is DISP_E_EXCEPTION with the engine's sentence as the
// description and kCaptureControlSource as the source.
#pragma once

#include "oleauto.h"

#include <memory>
#include <string>
#include <vector>

namespace quorvel::control {

// {25B6AD70-DD2A-4DCE-ACF4-8D837AB2A939}
extern const CLSID kCaptureControlClsid;
extern const char* const kCaptureControlSource;

// Dispatch ids.
enum : DISPID {
    kDispDeviceList = 1,
    kDispDeviceIndex = 2,
    kDispPinList = 3,
    kDispPinIndex = 4,
    kDispFileName = 5,
    kDispWmaProfileList = 6,
    kDispWmaProfile = 7,
    kDispOutputFormat = 8,
    kDispChannels = 9,
    kDispSampleRate = 10,
    kDispBitsPerSample = 11,
    kDispMp3Bitrate = 12,
    kDispStopCapture = 14,
    kDispStartCapture = 15,
};
enum : DISPID {
    kDispListCount = 1,
    kDispListItem = 3,         // device and pin lists
    kDispProfileListItem = 4,  // WMA profile list
};

// What the control drives: the capture engine's typed API. Failures are
// thrown as exceptions whose what() says what failed and why.
class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;
    virtual std::vector<std::string> devices() = 0;
    virtual std::vector<std::string> pins() = 0;
    virtual std::vector<std::string> wmaProfiles() = 0;
    virtual void setDeviceIndex(int index) = 0;
    virtual void setPinIndex(int index) = 0;
    virtual void setFileName(const std::string& nativePath) = 0;
    virtual void setOutputFormat(int format) = 0;
    virtual void setChannels(int channels) = 0;
    virtual void setSampleRate(int hertz) = 0;
    virtual void setBitsPerSample(int bytes) = 0;
    virtual void setWmaProfile(int index) = 0;
    virtual void setMp3BitrateIndex(int index) = 0;
    virtual bool start() = 0;
    virtual void stop() = 0;
};

// The capture engine behind the backend interface. The engine is made at
// the first call, so a control can be created without a sound server.
std::unique_ptr<CaptureBackend> makeEngineBackend();

// A new control over a backend, with one reference. Releasing the last
// reference destroys the backend (the engine finalises a running recording).
IDispatch* createCaptureControl(std::unique_ptr<CaptureBackend> backend);

// A list object holding a copy of names, with one reference. itemId is the
// dispatch id of its Item method; kind names the entries in error messages
// ("device", "input pin", "WMA profile").
IDispatch* createNameList(std::vector<std::string> names, DISPID itemId, const std::string& kind);

// Registers the control's factory (over the capture engine) with the control
// container. The program calls it once before creating its dialogs.
void RegisterCaptureControl();

}  // namespace quorvel::control
