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

// What an encoder writes.
struct EncodeParams {
    int format = 0;          // 0 WAV, 1 WMA, 2 MP3
    int sampleRate = 44100;  // hertz
    int channels = 2;
    int bytesPerSample = 2;  // WAV only: 1 (8-bit unsigned) or 2 (16-bit signed)
    int bitRate = 0;         // WMA and MP3: bits per second
};

}  // namespace quorvel::engine
