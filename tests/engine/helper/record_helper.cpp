// Records with the engine until it is stopped or killed, for the tests that
// look at what a killed recording leaves behind.
//   engine_record_helper PATH FORMAT [name=value ...]
// names: device, pin, channels, rate, bytes, profile, mp3, seconds (record
// that long and stop; without it, record until killed).
// Prints "started" once recording and "stopped" after a clean stop; an error
// goes to stderr with exit status 1.
#include "capture_engine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PATH FORMAT [name=value ...]\n", argv[0]);
        return 2;
    }
    try {
        quorvel::engine::CaptureEngine engine;
        quorvel::engine::RecordingSettings settings;
        settings.fileName = argv[1];
        settings.format = quorvel::engine::OutputFormat(std::atoi(argv[2]));
        double seconds = -1;
        for (int i = 3; i < argc; ++i) {
            const char* eq = std::strchr(argv[i], '=');
            if (!eq)
                continue;
            std::string name(argv[i], static_cast<size_t>(eq - argv[i]));
            const char* value = eq + 1;
            int v = std::atoi(value);
            if (name == "device") {
                engine.devices();  // the list the index refers to
                settings.deviceIndex = v;
            } else if (name == "pin") {
                settings.pinIndex = v;
            } else if (name == "channels") {
                settings.channels = v;
            } else if (name == "rate") {
                settings.sampleRate = v;
            } else if (name == "bytes") {
                settings.bitsPerSample = 8 * v;
            } else if (name == "profile") {
                settings.wmaProfile = v;
            } else if (name == "mp3") {
                settings.mp3Kbps = quorvel::engine::mp3KbpsAt(v);
            } else if (name == "seconds") {
                seconds = std::atof(value);
            }
        }
        engine.start(settings);
        std::printf("started\n");
        std::fflush(stdout);
        if (seconds < 0) {
            for (;;)
                std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        engine.stop();
        std::printf("stopped\n");
        std::fflush(stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
