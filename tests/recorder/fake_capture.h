// A stand-in for the audio-capture control: registered under the control's
// CLSID with the control container, it records every dispatch call made on it
// and on the name lists it hands out, and serves the lists a test chooses.
#pragma once

#include "capture_calls.h"
#include "oleauto.h"

#include <map>
#include <string>
#include <vector>

class FakeCapture {
public:
    // The lists the control hands out.
    std::vector<std::string> devices{"Microphone"};
    std::vector<std::string> pins{"Line In"};
    std::vector<std::string> profiles{"64 kbit/s, 44 kHz, stereo"};
    // The identities of the devices and pins (by index, as the control's
    // DISPID_DEVICE_ID and DISPID_PIN_ID give them); empty: each entry's name.
    std::vector<std::string> deviceIds;
    std::vector<std::string> pinIds;
    // The identities of the lists as last read, which those two calls serve.
    std::vector<std::string> listedDeviceIds;
    std::vector<std::string> listedPinIds;

    // Every call on the control and on the list objects, in order, with the
    // release of each list object.
    Calls calls;

    // Dispatch ids of the control that fail with DISP_E_EXCEPTION and this
    // description.
    std::map<DISPID, std::string> failures;

    // A list object was read while another one was still held.
    bool listReadWhileHeld = false;
    // References to list objects not yet released.
    int listsHeld = 0;
    // Controls the container created and not yet released.
    int controlsAlive = 0;

    // Registers this fake under the capture control's CLSID and enables the
    // control container; the destructor unregisters it.
    FakeCapture();
    ~FakeCapture();

    // The calls made on the control itself (without the list calls).
    Calls controlCalls() const;
};
