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

void putLe64(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// ---------------------------------------------------------------------------
// WAV: an 80-byte header, then the PCM exactly as the server delivers it.
// The header's sizes are rewritten while recording, so the file is valid up
// to the last refresh whenever the process dies.
//
// The header is a RIFF one with a JUNK chunk of 28 bytes before the format
// chunk: the room that an RF64 file (EBU Tech 3306) needs for its ds64 chunk
// of 64-bit sizes. Every WAV reader skips the JUNK chunk. When the file grows
// past what the RIFF sizes may say (see kWavRiffLimit), the header is
// rewritten in place as an RF64 one: "RF64" for "RIFF", "ds64" for "JUNK",
// the RIFF size all ones and the true sizes in ds64. So a recording has no
// length limit but the disk, and one below the limit stays a plain WAV file.
constexpr size_t kHeaderBytes = 80;
constexpr size_t kDs64 = 12;  // the JUNK / ds64 chunk
constexpr size_t kFmt = 48;   // the format chunk
constexpr size_t kData = 72;  // the data chunk's header
constexpr uint32_t kUnstated = 0xFFFFFFFF;

class WavEncoder final : public Encoder {
public:
    WavEncoder(const EncodeParams& p, const std::string& path, uint64_t riffLimit)
        : params_(p), sink_(path), frameBytes_(p.channels * p.bitsPerSample / 8), riffLimit_(riffLimit)
    {
        uint8_t* h = header_;
        std::memcpy(h, "RIFF", 4);
        std::memcpy(h + 8, "WAVE", 4);
        std::memcpy(h + kDs64, "JUNK", 4);
        putLe32(h + kDs64 + 4, 28);
        std::memcpy(h + kFmt, "fmt ", 4);
        putLe32(h + kFmt + 4, 16);
        putLe16(h + kFmt + 8, 1);  // PCM
        putLe16(h + kFmt + 10, static_cast<uint32_t>(p.channels));
        putLe32(h + kFmt + 12, static_cast<uint32_t>(p.sampleRate));
        putLe32(h + kFmt + 16, static_cast<uint32_t>(p.sampleRate * frameBytes_));
        putLe16(h + kFmt + 20, static_cast<uint32_t>(frameBytes_));
        putLe16(h + kFmt + 22, static_cast<uint32_t>(p.bitsPerSample));
        std::memcpy(h + kData, "data", 4);
        setSizes();
        try {
            sink_.write(h, kHeaderBytes);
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

    // The header as it stands for the data in the file. Their size is
    // always even (see append), so the data chunk needs no pad byte.
    void setSizes()
    {
        uint8_t* h = header_;
        const uint64_t riff = kHeaderBytes - 8 + dataBytes_;
        if (riff <= riffLimit_) {
            putLe32(h + 4, static_cast<uint32_t>(riff));
            putLe32(h + kData + 4, static_cast<uint32_t>(dataBytes_));
            return;
        }
        std::memcpy(h, "RF64", 4);
        putLe32(h + 4, kUnstated);
        std::memcpy(h + kDs64, "ds64", 4);
        putLe64(h + kDs64 + 8, riff);
        putLe64(h + kDs64 + 16, dataBytes_);
        putLe64(h + kDs64 + 24, dataBytes_ / static_cast<uint64_t>(frameBytes_));
        putLe32(h + kDs64 + 32, 0);  // no table of other chunks' sizes
        // The data chunk's own size is 0, "up to the end of the file",
        // rather than all ones: GStreamer (1.22) takes all ones for 2 GiB,
        // then reads the sound after them as chunks and aborts, while it
        // reads a size of 0 as the rest of the file. FFmpeg, libsndfile and
        // mediainfo take the size from ds64 either way.
        putLe32(h + kData + 4, 0);
    }

    // The whole header in one write: whether RIFF or RF64, a file cut short
    // has one of the two, never a mixture.
    void writeSizes()
    {
        setSizes();
        sink_.writeAt(0, header_, kHeaderBytes);
    }

    EncodeParams params_;
    FileSink sink_;
    int frameBytes_;
    const uint64_t riffLimit_;
    uint8_t header_[kHeaderBytes] = {};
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

std::unique_ptr<Encoder> openWavEncoder(const EncodeParams& params, const std::string& path, uint64_t riffLimit)
{
    return std::make_unique<WavEncoder>(params, path, riffLimit);
}

}  // namespace quorvel::engine
