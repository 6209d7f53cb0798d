/*
 * Measures one audio file by running external tools through the shell and turning what they print
 * into seconds. playerLengths asks ffprobe first, because the sample rate it reports is what
 * decodedSeconds divides by for the other tools. Stated lengths are parsed from printed text,
 * while decoded ones come from counting the raw bytes a decoder emits. A figure that cannot be
 * obtained is left at -1, so one missing tool does not stop the rest.
 */
#include "players.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace testsupport {

std::string shellQuote(const std::string& text)
{
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so each one closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string shellOutput(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

namespace {

// A number printed alone by a command, or -1.
double number(const std::string& command)
{
    std::string out = shellOutput(command);
    char* end = nullptr;
    double v = std::strtod(out.c_str(), &end);
    // strtod leaves end at the start when it finds no number, as with empty output.
    return end == out.c_str() ? -1 : v;
}

bool have(const char* tool)
{
    return !shellOutput(std::string("command -v ") + tool + " 2>/dev/null").empty();
}

// Seconds of mono 16-bit sound at the rate that a decoding command writes to
// its standard output.
double decodedSeconds(const std::string& command, int rate)
{
    double bytes = number(command + " 2>/dev/null | wc -c");
    // wc prints 0 when the decoder writes nothing, so zero bytes count as failure, as does a rate
    // of 0 when ffprobe gave none. A sample takes two bytes: 88200 bytes at 44100 Hz are 1 second.
    return bytes <= 0 || rate <= 0 ? -1 : bytes / 2 / rate;
}

}  // namespace

PlayerLengths playerLengths(const std::string& path, bool mp3)
{
    PlayerLengths p;
    const std::string file = shellQuote(path);
    std::istringstream probe(shellOutput(
        "ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate:format=duration,start_time -of "
        "default=noprint_wrappers=1 " +
        file));
    std::string line;
    double duration = -1, start = 0;
    while (std::getline(probe, line)) {
        auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "sample_rate")
            p.sampleRate = std::atoi(value.c_str());
        else if (key == "duration" && value != "N/A")
            duration = std::atof(value.c_str());
        else if (key == "start_time" && value != "N/A")
            start = std::atof(value.c_str());
    }
    if (duration >= 0)
        p.ffprobeStated = duration - start;
    p.ffmpegDecoded = decodedSeconds("ffmpeg -v error -i " + file + " -ac 1 -f s16le -", p.sampleRate);

    if (have("gst-discoverer-1.0")) {
        // "Duration: 0:00:01.071020408"
        std::string out = shellOutput("gst-discoverer-1.0 " + file + " 2>/dev/null");
        auto at = out.find("Duration: ");
        int h = 0, m = 0;
        double s = 0;
        // All three fields must parse, or gstStated stays -1; 0:01:02.5 gives 60 + 2.5 = 62.5
        // seconds.
        if (at != std::string::npos && std::sscanf(out.c_str() + at, "Duration: %d:%d:%lf", &h, &m, &s) == 3)
            p.gstStated = h * 3600 + m * 60 + s;
    }
    if (have("gst-launch-1.0"))
        p.gstDecoded = decodedSeconds("gst-launch-1.0 -q filesrc location=" + file +
                                          " ! decodebin ! audioconvert ! audio/x-raw,format=S16LE,channels=1 ! "
                                          "fdsink fd=1",
                                      p.sampleRate);
    if (mp3 && have("mpg123"))
        p.mpg123Decoded = decodedSeconds("mpg123 -q -m -s " + file, p.sampleRate);
    if (!mp3 && have("sox")) {
        p.soxStated = number("soxi -D " + file + " 2>/dev/null");
        p.soxDecoded = decodedSeconds("sox " + file + " -t s16 -e signed -b 16 -c 1 -", p.sampleRate);
    }
    if (have("mediainfo")) {
        // This figure is in milliseconds: 1071 becomes 1.071 seconds.
        double ms = number("mediainfo --Inform='Audio;%Duration%' " + file + " 2>/dev/null");
        if (ms >= 0)
            p.mediainfoStated = ms / 1000;
    }
    return p;
}

}  // namespace testsupport
