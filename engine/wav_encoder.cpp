// The WAV encoder. It needs no codec library, so it lives in the engine
// itself: a WAV recording never loads the codec module.
#include "encoder.h"

#include "error.h"
#include "file_sink.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace quorvel::engine {
namespace {

void putLe16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void putLe32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// ---------------------------------------------------------------------------
// WAV: a canonical 44-byte RIFF header, then the PCM exactly as the server
// delivers it. The header's two sizes are rewritten while recording, so the
// file is valid up to the last refresh whenever the process dies.

class WavEncoder final : public Encoder {
public:
    WavEncoder(const EncodeParams& p, const std::string& path)
        : params_(p), sink_(path), frameBytes_(p.channels * p.bitsPerSample / 8)
    {
        uint8_t h[44] = {};
        std::memcpy(h, "RIFF", 4);
        putLe32(h + 4, 36);
        std::memcpy(h + 8, "WAVEfmt ", 8);
        putLe32(h + 16, 16);
        putLe16(h + 20, 1);  // PCM
        putLe16(h + 22, static_cast<uint32_t>(p.channels));
        putLe32(h + 24, static_cast<uint32_t>(p.sampleRate));
        putLe32(h + 28, static_cast<uint32_t>(p.sampleRate * frameBytes_));
        putLe16(h + 32, static_cast<uint32_t>(frameBytes_));
        putLe16(h + 34, static_cast<uint32_t>(p.bitsPerSample));
        std::memcpy(h + 36, "data", 4);
        putLe32(h + 40, 0);
        try {
            sink_.write(h, sizeof h);
        } catch (...) {
            sink_.discard();
            throw;
        }
    }

    void write(const void* data, size_t bytes) override
    {
        append(data, bytes);
        refreshIfDue();
    }

    void writeSilence(size_t bytes) override
    {
        uint8_t fill = params_.bitsPerSample == 8 ? 0x80 : 0;
        if (silence_.size() < 4096)
            silence_.assign(4096, fill);
        while (bytes > 0) {
            size_t n = std::min(bytes, silence_.size());
            append(silence_.data(), n);
            bytes -= n;
        }
        refreshIfDue();
    }

    void finish() override
    {
        if (finished_)
            return;
        finished_ = true;
        if (holding_) {
            // Only 8-bit mono can end on an odd sample count. Rather than a
            // RIFF pad byte after an odd-sized data chunk, which several
            // players misread (they play nothing at all), the recording ends
            // on an even count: one more sample of silence. On a full disk,
            // where it does not fit, the last sample is left out.
            try {
                const uint8_t last[2] = {held_, 0x80};
                sink_.write(last, 2);
                dataBytes_ += 2;
            } catch (const Error&) {
            }
            holding_ = false;
        }
        writeSizes();
        sink_.close();
    }

    long long samplesWritten() const override
    {
        return static_cast<long long>((dataBytes_ + (holding_ ? 1 : 0)) / static_cast<uint64_t>(frameBytes_));
    }

private:
    // The data chunk's size is a 32-bit field; stop short of overflowing it
    // (at an even size).
    static constexpr uint64_t kMaxData = 0xFFFFFFFFull - 44 - 3;

    // The file only ever holds an even number of data bytes (only 8-bit
    // mono has odd counts): a file cut short at any moment then has no odd
    // byte after its data chunk, which some players take for a broken file.
    // An odd last byte waits for the next one.
    void append(const void* data, size_t bytes)
    {
        auto p = static_cast<const uint8_t*>(data);
        if (holding_ && bytes > 0) {
            const uint8_t pair[2] = {held_, p[0]};
            holding_ = false;
            appendEven(pair, 2);
            ++p;
            --bytes;
        }
        if (bytes % 2 != 0) {
            held_ = p[bytes - 1];
            holding_ = true;
            --bytes;
        }
        appendEven(p, bytes);
    }

    void appendEven(const void* data, size_t bytes)
    {
        if (dataBytes_ + bytes > kMaxData) {
            size_t fits = static_cast<size_t>(kMaxData - dataBytes_);
            fits -= fits % static_cast<size_t>(frameBytes_ == 1 ? 2 : frameBytes_);
            sink_.write(data, fits);
            dataBytes_ += fits;
            throw Error("The file \"" + sink_.path() +
                        "\" reached the 4 GB size limit of a WAV file; the recording was ended there.");
        }
        sink_.write(data, bytes);
        dataBytes_ += bytes;
    }

    // The header's sizes are rewritten with every refresh, so a killed
    // process leaves a file that plays up to the last one. A refresh comes
    // by the clock (which also checks that the file is still there) and by
    // the sound taken in, whichever is first.
    void refreshIfDue()
    {
        const bool timely = sink_.refreshDue();
        if (timely || dataBytes_ - refreshedBytes_ >= refreshBytes_) {
            refreshedBytes_ = dataBytes_;
            writeSizes();
        }
    }

    // The data in the file are always of an even size (see append), so the
    // data chunk needs no pad byte.
    void writeSizes()
    {
        uint8_t riff[4], data[4];
        putLe32(riff, static_cast<uint32_t>(36 + dataBytes_));
        putLe32(data, static_cast<uint32_t>(dataBytes_));
        sink_.writeAt(4, riff, 4);
        sink_.writeAt(40, data, 4);
    }

    EncodeParams params_;
    FileSink sink_;
    int frameBytes_;
    uint64_t dataBytes_ = 0;  // in the file
    uint8_t held_ = 0;        // an odd last byte not yet in the file
    bool holding_ = false;
    uint64_t refreshedBytes_ = 0;
    const uint64_t refreshBytes_ =
        static_cast<uint64_t>(params_.sampleRate) * static_cast<uint64_t>(frameBytes_) * FileSink::kRefreshMs / 1000;
    std::vector<uint8_t> silence_;
    bool finished_ = false;
};

}  // namespace

std::unique_ptr<Encoder> openWavEncoder(const EncodeParams& params, const std::string& path)
{
    return std::make_unique<WavEncoder>(params, path);
}

}  // namespace quorvel::engine
