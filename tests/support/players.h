// The length of a recording as the players and libraries people open audio
// files with state it (from the file's header) and decode it: FFmpeg
// (ffprobe, ffmpeg), GStreamer (gst-discoverer, a decoding pipeline, as the
// desktop's players use it), mpg123 for MP3, sox for WAV and mediainfo. Each figure is in
// seconds, -1 where the tool is missing, fails or does not read the format.
#pragma once

#include <string>

namespace testsupport {

struct PlayerLengths {
    int sampleRate = 0;         // ffprobe's
    double ffprobeStated = -1;  // its duration less its start time (an MP3's encoder delay)
    double ffmpegDecoded = -1;
    double gstStated = -1;  // gst-discoverer's duration
    double gstDecoded = -1;
    double mpg123Decoded = -1;  // MP3 only
    double soxStated = -1;      // WAV only (soxi)
    double soxDecoded = -1;     // WAV only
    double mediainfoStated = -1;
};

PlayerLengths playerLengths(const std::string& path, bool mp3);

// Output of a shell command.
std::string shellOutput(const std::string& command);
std::string shellQuote(const std::string& text);

}  // namespace testsupport
