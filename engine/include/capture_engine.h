// The capture control's engine: a typed API over the sound server (devices,
// their ports) and the encoders (WAV, WMA, MP3). It holds the recording
// settings between calls, and records on threads of its own between start()
// and stop(). No automation here; the adapter in control/ serves it.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel::engine {

// Every failure of the engine. what() says what failed and why, in a sentence
// fit to show to the user.
struct Error : std::runtime_error {
    using runtime_error::runtime_error;
};

enum OutputFormat { kFormatWav = 0, kFormatWma = 1, kFormatMp3 = 2 };

// The MP3 bit rates in kbit/s, by the index that setMp3BitrateIndex takes.
inline constexpr int kMp3Bitrates[18] = {8,  16,  24,  32,  40,  48,  56,  64,  80,
                                         96, 112, 128, 144, 160, 192, 224, 256, 320};

class CaptureEngine {
public:
    CaptureEngine();
    // Finalises a running recording as stop() does.
    ~CaptureEngine();

    CaptureEngine(const CaptureEngine&) = delete;
    CaptureEngine& operator=(const CaptureEngine&) = delete;

    // The sound server's sources (monitors included) by description, the
    // default source first. Throws Error when no sound server is running.
    std::vector<std::string> devices();
    // The ports of the current device (the one setDeviceIndex chose, or the
    // default source) by description; empty for a device without ports.
    std::vector<std::string> pins();
    // The fixed table of WMA encoder settings, from high to low quality.
    std::vector<std::string> wmaProfiles();

    // Settings, held until written again. They are checked at start(), where
    // an index out of range or a value the encoder refuses is an Error.
    // -1 means: the default source / the source's active port / the first
    // profile. A pin index beyond the device's ports keeps the active port.
    void setDeviceIndex(int index);
    void setPinIndex(int index);
    void setFileName(const std::string& nativePath);
    void setOutputFormat(int format);  // 0 WAV, 1 WMA, 2 MP3
    void setChannels(int channels);    // 1 or 2
    void setSampleRate(int hertz);     // WAV's rate (WMA and MP3 use their own)
    void setBitsPerSample(int bytes);  // 1: 8-bit unsigned, 2: 16-bit signed
    void setWmaProfile(int index);
    void setMp3BitrateIndex(int index);  // 0..17, see kMp3Bitrates

    // Opens the file and the record stream and returns while recording goes
    // on. Throws Error when the recording cannot begin; returns true when it
    // began. A start while recording first finishes the running recording.
    bool start();
    // Drains the stream, finalises and closes the file. Does nothing when idle.
    void stop();
    bool recording() const;

    // Errors that happen on the engine's threads (write error, disk full,
    // file removed, source or server vanished) end the recording cleanly,
    // keep what was written, and are thrown once by the next call of any of
    // the methods above (recording() excepted).

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvel::engine
