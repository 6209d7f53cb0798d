// The settings of one recording, as the control holds them between its
// property writes and hands them to CaptureEngine::start.
#pragma once

#include "formats.h"

#include <string>

namespace quorvel::engine {

struct RecordingSettings {
    // Index in the device list last read (CaptureEngine::devices); -1 is the
    // server's default source at the time of the start.
    int deviceIndex = -1;
    // Index in the pin list last read (CaptureEngine::pins); -1, or an index
    // past the device's ports, keeps the port that is active.
    int pinIndex = -1;
    std::string fileName;  // a native path
    OutputFormat format = OutputFormat::Wav;
    int channels = 2;        // WAV and MP3: 1 or 2
    int sampleRate = 44100;  // WAV (WMA and MP3 use their own)
    int bitsPerSample = 16;  // WAV: 8 (unsigned) or 16 (signed)
    int wmaProfile = -1;     // index in the WMA profile table; -1 the first
    int mp3Kbps = 224;       // one of kMp3Bitrates
};

// What the encoder writes for these settings. Throws Error, with a sentence
// that names the setting, when one is out of range or the file name is empty.
EncodeParams encodeParamsFor(const RecordingSettings& settings);

// The bit rate at an index of kMp3Bitrates; 0 for an index outside it.
int mp3KbpsAt(int index);

}  // namespace quorvel::engine
