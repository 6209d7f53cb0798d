// Encoder::create on the engine's side: WAV is written by the engine itself;
// for WMA and MP3 it loads the codec module (those encoders and the FFmpeg
// libraries behind them) the first time one is needed, so that a program
// which sits idle or records WAV never maps them.
// Where the module lies is reckoned from the program's own location, so that
// the build tree and an installation under any prefix both work: beside the
// program (the build tree), or in the private library folder of an
// installation (the build gives its path from the program's folder). No
// other folder is tried: a module is code that runs with the recorder's
// rights, and a folder such as the program's parent may be one that anybody
// can write to (a program unpacked into /tmp/x would otherwise run
// /tmp/libquorvel-codecs.so).
#include "encoder.h"
#include "error.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>
#include <string>
#include <vector>

namespace quorvel::engine {

namespace {

using OpenEncoderFn = bool (*)(const EncodeParams*, const std::string*, Encoder**, std::string*);

constexpr char kModuleFile[] = "libquorvel-codecs.so";
constexpr char kEntry[] = "quorvel_codecs_open_encoder";

// The installed module's folder relative to the installed program's folder.
#ifndef QUORVEL_CODEC_MODULE_FROM_PROGRAM
#define QUORVEL_CODEC_MODULE_FROM_PROGRAM "../lib/quorvel-recorder"
#endif

std::string programDirectory()
{
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    std::string path(buffer, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/'));
}

// The places the module is looked for, in order, for a program in `dir`.
std::vector<std::string> codecModulePaths(const std::string& dir)
{
    return {
        dir + "/" + kModuleFile,
        dir + "/" + QUORVEL_CODEC_MODULE_FROM_PROGRAM + "/" + kModuleFile,
    };
}

OpenEncoderFn openEncoderEntry()
{
    static std::once_flag once;
    static OpenEncoderFn entry = nullptr;
    static std::string failure;
    std::call_once(once, [] {
        for (const std::string& path : codecModulePaths(programDirectory())) {
            void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!module) {
                if (failure.empty())
                    failure = dlerror();
                continue;
            }
            // The module stays loaded for the life of the process: encoders
            // made by it may outlive any one recording.
            entry = reinterpret_cast<OpenEncoderFn>(dlsym(module, kEntry));
            if (entry)
                return;
            failure = path + " has no encoder entry.";
        }
    });
    if (!entry)
        throw Error("The encoders cannot be loaded: " + failure);
    return entry;
}

}  // namespace

void Encoder::prepare(const EncodeParams& params)
{
    if (params.format != OutputFormat::Wav)
        openEncoderEntry();
}

std::unique_ptr<Encoder> Encoder::create(const EncodeParams& params, const std::string& path)
{
    if (params.format == OutputFormat::Wav)
        return openWavEncoder(params, path);
    Encoder* encoder = nullptr;
    std::string error;
    if (!openEncoderEntry()(&params, &path, &encoder, &error))
        throw Error(error);
    return std::unique_ptr<Encoder>(encoder);
}

}  // namespace quorvel::engine
