// Encoder::create on the engine's side: WAV is written by the engine itself;
// for WMA and MP3 it loads the codec module (those encoders and the FFmpeg
// libraries behind them) the first time one is needed, so that a program
// which sits idle or records WAV never maps them, and talks to it through the
// module's C interface (codec_module.h).
// Where the module lies is reckoned from the program's own location, so that
// the build tree and an installation under any prefix both work: beside the
// program (the build tree), or in the private library folder of an
// installation (the build gives its path from the program's folder). No
// other folder is tried: a module is code that runs with the recorder's
// rights, and a folder such as the program's parent may be one that anybody
// can write to (a program unpacked into /tmp/x would otherwise run
// /tmp/libquorvel-codecs.so).
#include "codec_module.h"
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

constexpr char kModuleFile[] = "libquorvel-codecs.so";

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

const quorvel_codecs& codecModule()
{
    static std::once_flag once;
    static const quorvel_codecs* table = nullptr;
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
            auto entry = reinterpret_cast<quorvel_codecs_entry>(dlsym(module, QUORVEL_CODECS_ENTRY));
            if (!entry) {
                failure = path + " has no encoder entry.";
                continue;
            }
            const quorvel_codecs* found = entry();
            if (!found || found->version != QUORVEL_CODECS_VERSION) {
                failure = path + " is of another version than the program.";
                continue;
            }
            table = found;
            return;
        }
    });
    if (!table)
        throw Error("The encoders cannot be loaded: " + failure);
    return *table;
}

// A WMA or MP3 encoder of the module, through its C interface: a status of
// -1 becomes an Error with the text that the module gives.
class ModuleEncoder final : public Encoder {
public:
    ModuleEncoder(const quorvel_codecs& module, const EncodeParams& params, const std::string& path)
        : module_(module), handle_(module.create())
    {
        if (!handle_)
            throw Error("Out of memory.");
        const quorvel_codecs_params p = {
            params.format == OutputFormat::Mp3 ? QUORVEL_CODECS_MP3 : QUORVEL_CODECS_WMA,
            params.sampleRate,
            params.channels,
            params.bitRate,
        };
        if (module_.open(handle_, &p, path.c_str()) != 0) {
            std::string error = module_.error(handle_);
            module_.destroy(handle_);
            throw Error(error);
        }
    }
    ~ModuleEncoder() override { module_.destroy(handle_); }
    ModuleEncoder(const ModuleEncoder&) = delete;
    ModuleEncoder& operator=(const ModuleEncoder&) = delete;

    void write(const void* data, size_t bytes) override { check(module_.write(handle_, data, bytes)); }
    void writeSilence(size_t bytes) override { check(module_.write_silence(handle_, bytes)); }
    void finish() override { check(module_.finish(handle_)); }
    long long samplesWritten() const override { return module_.samples_written(handle_); }

private:
    void check(int status)
    {
        if (status != 0)
            throw Error(module_.error(handle_));
    }

    const quorvel_codecs& module_;
    quorvel_codecs_encoder* const handle_;
};

}  // namespace

void Encoder::prepare(const EncodeParams& params)
{
    if (params.format != OutputFormat::Wav)
        codecModule();
}

std::unique_ptr<Encoder> Encoder::create(const EncodeParams& params, const std::string& path)
{
    if (params.format == OutputFormat::Wav)
        return openWavEncoder(params, path);
    return std::make_unique<ModuleEncoder>(codecModule(), params, path);
}

}  // namespace quorvel::engine
