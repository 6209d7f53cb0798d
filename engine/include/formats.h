// The output formats' fixed tables: the WMA profiles and the sample rate at
// which each MP3 bit rate is encoded, and the parameters an encoder is built
// from.
#pragma once

#include <string>
#include <vector>

namespace quorvel::engine {

struct WmaProfile {
    int bitRate;     // bits per second
    int sampleRate;  // hertz
    int channels;    // 1 or 2
};

// The WMA profiles, from high to low quality. Every entry is one the wmav2
// encoder accepts.
const std::vector<WmaProfile>& wmaProfileTable();
// "128 kbit/s, 44.1 kHz, stereo"
std::string wmaProfileName(const WmaProfile& profile);

// The sample rate at which MPEG audio layer III allows the bit rate (kbit/s)
// exactly: MPEG-2 at 22050 Hz for 8 to 64 kbit/s, MPEG-1 at 32000 Hz for 80,
// MPEG-2 at 24000 Hz for 144 (which only MPEG-2 has), and MPEG-1 at 44100 Hz
// for 96 to 128 and 160 to 320 (192 and up only MPEG-1 has). 22050 rather
// than 16000 for the lowest rates keeps LAME's frames, and so the time to the
// first sample in the file, short. 0 for a bit rate layer III lacks.
int mp3SampleRateFor(int kbps);

// Whether MPEG audio layer III has that bit rate (kbit/s) at that sample
// rate: MPEG-1 at 32000, 44100 and 48000 Hz, MPEG-2 and 2.5 below.
bool mp3Allows(int kbps, int sampleRate);

// The output file's format; the numbers are those of the control's
// output-format property.
enum class OutputFormat { Wav = 0, Wma = 1, Mp3 = 2 };

// The layout of the samples an encoder takes in, interleaved: 8-bit
// unsigned, 16-bit signed little-endian, or 32-bit float in the machine's
// order.
enum class SampleType { U8, S16, Float32 };

// The MP3 bit rates in kbit/s: layer III's rates of MPEG-1 and MPEG-2 taken
// together, in rising order. The control's bit-rate property is an index
// into this list.
inline constexpr int kMp3Bitrates[18] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 192, 224, 256, 320};

// What an encoder writes.
struct EncodeParams {
    OutputFormat format = OutputFormat::Wav;
    int sampleRate = 44100;  // hertz
    int channels = 2;
    int bitsPerSample = 16;  // WAV only: 8 (unsigned) or 16 (signed)
    int bitRate = 0;         // WMA and MP3: bits per second
};

// The sample layout an encoder for these parameters takes in.
SampleType inputSampleType(const EncodeParams& params);

// The bytes a second of the recording takes in its file (WAV: the PCM;
// WMA and MP3: the bit rate).
long long fileBytesPerSecond(const EncodeParams& params);

}  // namespace quorvel::engine
