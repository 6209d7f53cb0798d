// Encoders: each turns interleaved PCM, as the sound server delivers it, into
// one output format and writes it to its file as soon as it is encoded.
#pragma once

#include "formats.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quorvel::engine {

class Encoder {
public:
    // Checks the parameters against the encoder, then creates the file and
    // writes its header. Throws Error when the encoder refuses the settings
    // (before any file is made) or the file cannot be written. WMA and MP3
    // encoders live in the codec module, which is loaded at their first use,
    // so that a program that only lists devices or records WAV never maps the
    // codec libraries.
    static std::unique_ptr<Encoder> create(const EncodeParams& params, const std::string& path);
    // Loads what create will need for these parameters (the codec module for
    // WMA and MP3), so that create itself is quick. Throws Error when the
    // module cannot be loaded.
    static void prepare(const EncodeParams& params);

    virtual ~Encoder() = default;

    // Encodes and writes; data that do not fill a whole frame yet are kept.
    virtual void write(const void* data, size_t bytes) = 0;
    // Silence of that many input bytes (a hole in the stream).
    virtual void writeSilence(size_t bytes) = 0;
    // Encodes what is left, writes the trailer and closes the file.
    virtual void finish() = 0;
    // Samples (per channel) taken in so far.
    virtual long long samplesWritten() const = 0;
};

// The largest RIFF size a WAV file states before it becomes an RF64 one.
// The field holds 32 bits, but GStreamer (and with it the desktop's players)
// reads it as a signed number and plays only the first 2 GiB of a larger
// RIFF file, while it reads RF64 whole, as FFmpeg, sox and libsndfile do.
constexpr uint64_t kWavRiffLimit = 0x7FFFFFFF;

// The WAV encoder, in the engine itself; riffLimit is the RIFF size it
// switches to RF64 past.
std::unique_ptr<Encoder> openWavEncoder(const EncodeParams& params, const std::string& path,
                                        uint64_t riffLimit = kWavRiffLimit);

}  // namespace quorvel::engine
