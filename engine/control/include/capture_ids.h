// The audio-capture control's identity and automation interface: its CLSID,
// the dispatch ids of its properties and methods, those of the name lists it
// hands out, and those of the events it fires to its container. The wrapper
// that the main window calls, the control itself and the dialog template all
// take them from here.
#pragma once

#include "oleauto.h"

// The class id, as the dialog template names the control.
#define AUDIOCAPTURE_CLSID_TEXT "{25B6AD70-DD2A-4DCE-ACF4-8D837AB2A939}"

namespace capture_ids_detail {

constexpr unsigned long HexValue(const char* psz, int nDigits)
{
    unsigned long nValue = 0;
    for (int i = 0; i < nDigits; i++) {
        char c = psz[i];
        int nDigit = c >= '0' && c <= '9'   ? c - '0'
                     : c >= 'a' && c <= 'f' ? c - 'a' + 10
                     : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                            : throw "not a hexadecimal digit";
        nValue = nValue * 16 + unsigned(nDigit);
    }
    return nValue;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" read at compile time.
constexpr GUID GuidFromText(const char* psz)
{
    GUID guid = {};
    guid.Data1 = DWORD(HexValue(psz + 1, 8));
    guid.Data2 = WORD(HexValue(psz + 10, 4));
    guid.Data3 = WORD(HexValue(psz + 15, 4));
    guid.Data4[0] = BYTE(HexValue(psz + 20, 2));
    guid.Data4[1] = BYTE(HexValue(psz + 22, 2));
    for (int i = 0; i < 6; i++)
        guid.Data4[2 + i] = BYTE(HexValue(psz + 25 + 2 * i, 2));
    return guid;
}

}  // namespace capture_ids_detail

inline constexpr CLSID CLSID_AudioCapture = capture_ids_detail::GuidFromText(AUDIOCAPTURE_CLSID_TEXT);

// Properties and methods of the control.
enum : DISPID {
    DISPID_DEVICE_LIST = 1,       // get, VT_DISPATCH: the capture devices
    DISPID_DEVICE_INDEX = 2,      // put, VT_I2: index in the device list; -1 the default device
    DISPID_PIN_LIST = 3,          // get, VT_DISPATCH: the input pins of the current device
    DISPID_PIN_INDEX = 4,         // put, VT_I2: index in the pin list
    DISPID_FILE_NAME = 5,         // put, VT_BSTR: the file the next recording writes
    DISPID_WMA_PROFILE_LIST = 6,  // get, VT_DISPATCH: the WMA encoding profiles
    DISPID_WMA_PROFILE = 7,       // put, VT_I2: index in the profile list
    DISPID_OUTPUT_FORMAT = 8,     // put, VT_I4: 0 WAV, 1 WMA, 2 MP3
    DISPID_CHANNELS = 9,          // put, VT_I2: 1 mono, 2 stereo
    DISPID_SAMPLE_RATE = 10,      // put, VT_I4: hertz
    DISPID_BITS_PER_SAMPLE = 11,  // put, VT_I2: bytes per sample, 1 or 2
    DISPID_MP3_BITRATE = 12,      // put, VT_I2: index in the MP3 bit-rate list, 0 to 17
    DISPID_STOP_CAPTURE = 14,     // method: end the recording and close its file
    DISPID_START_CAPTURE = 15,    // method, VT_BOOL: begin recording
    // method (VT_I2 index), VT_BSTR: the identity of the device at an index
    // of the device list last read; it stays the same while the device is
    // there, whatever its place in later lists
    DISPID_DEVICE_ID = 16,
    // method (VT_I2 index), VT_BSTR: the same for the pin list last read
    DISPID_PIN_ID = 17,
};

// Members of the three name lists.
enum : DISPID {
    DISPID_LIST_COUNT = 1,         // get, VT_I2: the number of names
    DISPID_LIST_ITEM = 3,          // method (VT_I2 index), VT_BSTR: device and pin lists
    DISPID_PROFILE_LIST_ITEM = 4,  // method (VT_I2 index), VT_BSTR: the WMA profile list
};

// Events that the control fires to its container.
enum : DISPID {
    // The recording ended by itself (the device or the sound server went
    // away, the file could not be written): what was recorded is in the
    // file, and the next call on the control raises the cause.
    DISPID_EVENT_RECORDING_ENDED = 1,
    // The devices, or the inputs of a device, changed (a device came or
    // went, a jack was plugged in, a sound server came up): the lists read
    // from now on differ from the last ones. One event stands for a burst
    // of changes.
    DISPID_EVENT_LISTS_CHANGED = 2,
};
