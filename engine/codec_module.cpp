// The codec module's side of its C interface (codec_module.h): the table of
// functions the engine looks up when it loads the module, over the module's
// C++ encoders. Nothing thrown inside gets out: every failure becomes a
// status of -1 and a text that the handle keeps.
#include "codec_module.h"

#include "av_encoder.h"
#include "error.h"

#include <memory>
#include <new>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

struct quorvel_codecs_encoder {
    std::unique_ptr<quorvel::engine::Encoder> encoder;
    bool failed = false;  // the last call failed
    std::string error;    // and why (empty: no memory was left to say so)
};

namespace {

using quorvel::engine::EncodeParams;
using quorvel::engine::Error;
using quorvel::engine::OutputFormat;

void remember(quorvel_codecs_encoder* handle, const char* text) noexcept
{
    handle->failed = true;
    try {
        handle->error = text;
    } catch (...) {
        handle->error.clear();
    }
}

// Runs one call on the handle's encoder: 0 when it did its work, -1 with the
// reason kept in the handle when it failed.
template <class Call>
int guarded(quorvel_codecs_encoder* handle, Call&& call) noexcept
{
    if (!handle)
        return -1;
    handle->failed = false;
    handle->error.clear();
    try {
        call();
        return 0;
    } catch (const std::bad_alloc&) {
        remember(handle, "Out of memory.");
    } catch (const std::exception& e) {
        remember(handle, e.what());
    } catch (...) {
        remember(handle, "The encoder failed for an unknown reason.");
    }
    return -1;
}

quorvel::engine::Encoder& opened(quorvel_codecs_encoder* handle)
{
    if (!handle->encoder)
        throw Error("The encoder is not open.");
    return *handle->encoder;
}

quorvel_codecs_encoder* encoderCreate() noexcept
{
    return new (std::nothrow) quorvel_codecs_encoder;
}

int encoderOpen(quorvel_codecs_encoder* handle, const quorvel_codecs_params* params, const char* path) noexcept
{
    return guarded(handle, [&] {
        if (handle->encoder)
            throw Error("The encoder is already open.");
        if (!params || !path)
            throw Error("The encoder was given no settings or no file.");
        EncodeParams p;
        p.sampleRate = params->sample_rate;
        p.channels = params->channels;
        p.bitRate = params->bit_rate;
        // Failures come back as errors; the libraries' own warnings (such as
        // LAME's frames left unflushed after a write error) are not printed.
        av_log_set_level(AV_LOG_ERROR);
        switch (params->format) {
        case QUORVEL_CODECS_WMA:
            p.format = OutputFormat::Wma;
            handle->encoder = quorvel::engine::openWmaEncoder(p, path);
            break;
        case QUORVEL_CODECS_MP3:
            p.format = OutputFormat::Mp3;
            handle->encoder = quorvel::engine::openMp3Encoder(p, path);
            break;
        default:
            throw Error("The codec module writes no such format.");
        }
    });
}

int encoderWrite(quorvel_codecs_encoder* handle, const void* data, size_t bytes) noexcept
{
    return guarded(handle, [&] { opened(handle).write(data, bytes); });
}

int encoderWriteSilence(quorvel_codecs_encoder* handle, size_t bytes) noexcept
{
    return guarded(handle, [&] { opened(handle).writeSilence(bytes); });
}

int encoderFinish(quorvel_codecs_encoder* handle) noexcept
{
    return guarded(handle, [&] { opened(handle).finish(); });
}

long long encoderSamplesWritten(const quorvel_codecs_encoder* handle) noexcept
{
    return handle && handle->encoder ? handle->encoder->samplesWritten() : 0;
}

const char* encoderError(const quorvel_codecs_encoder* handle) noexcept
{
    if (!handle)
        return "No encoder.";
    if (handle->failed && handle->error.empty())
        return "Out of memory.";
    return handle->error.c_str();
}

void encoderDestroy(quorvel_codecs_encoder* handle) noexcept
{
    delete handle;
}

constexpr quorvel_codecs kInterface = {
    .version = QUORVEL_CODECS_VERSION,
    .create = encoderCreate,
    .open = encoderOpen,
    .write = encoderWrite,
    .write_silence = encoderWriteSilence,
    .finish = encoderFinish,
    .samples_written = encoderSamplesWritten,
    .error = encoderError,
    .destroy = encoderDestroy,
};

}  // namespace

// The module's entry, which the engine looks up by name when it loads the
// module (see encoder_loader.cpp).
extern "C" __attribute__((visibility("default"))) const quorvel_codecs* quorvel_codecs_interface(void)
{
    return &kInterface;
}
