// MP3: LAME through FFmpeg, in a file that starts with an Info frame (no ID3
// tags). The Info frame carries the frame and byte counts, a table of
// contents and the LAME tag with the encoder's delay, padding and length, so
// that decoders get the exact duration. The muxer fills it in only at the
// end; here it is rewritten after every frame, so that a file cut short (a
// killed program, a full disk) still states its true length. Past 4 GiB the
// frame states no byte count (see mp3_info_tag.h).
#include "av_encoder.h"

#include "error.h"
#include "mp3_info_tag.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/crc.h>
#include <libavutil/dict.h>
}

namespace quorvel::engine {
namespace {

void putBe32(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

class Mp3Encoder final : public AvEncoder {
public:
    Mp3Encoder(const EncodeParams& p, const std::string& path) : AvEncoder(p, "MP3")
    {
        open(path, "libmp3lame", "mp3");
    }

private:
    void configureCodec(AVCodecContext& codec, AVDictionary** options) override
    {
        const EncodeParams& p = params();
        if (p.bitRate % 1000 != 0 || !mp3Allows(p.bitRate / 1000, p.sampleRate))
            // LAME would quietly take the nearest rate it has; a file at
            // another bit rate than the one asked for is not made.
            throw Error("The MP3 encoder refuses " + std::to_string(p.bitRate / 1000) + " kbit/s at " +
                        std::to_string(p.sampleRate) +
                        " Hz: MPEG audio layer III has no such bit rate at that sample rate.");
        // LAME's quality 5 of 0 (best) to 9: its noise shaping and
        // psychoacoustics at well under LAME's default cost, which matters
        // while recording live; at a fixed bit rate the file's size and rate
        // do not change.
        codec.compression_level = 5;
        // No bit reservoir: with one, LAME keeps up to half a second of
        // frames back (more, the lower the bit rate) until later frames
        // settle how many bits they lend, and a program killed meanwhile
        // loses them. Without it every frame goes out once encoded.
        av_dict_set(options, "reservoir", "0", 0);
    }

    void configureMuxer(const AVCodecContext&, AVDictionary** options) override
    {
        // No ID3 tags: the file starts with the Info frame.
        av_dict_set(options, "id3v2_version", "0", 0);
        av_dict_set(options, "write_id3v1", "0", 0);
        av_dict_set(options, "write_xing", "1", 0);
    }

    void headerWritten() override
    {
        // Nothing but the Info frame is in the file yet.
        infoFrameBytes_ = static_cast<size_t>(std::min<int64_t>(sink().size(), 1024));
        infoFrame_.assign(std::max<size_t>(infoFrameBytes_, kInfoCrcBytes), 0);
        sink().readAt(0, infoFrame_.data(), infoFrameBytes_);
        for (size_t i = 0; i + 4 <= infoFrameBytes_ && infoTag_ == std::string::npos; ++i)
            if (std::memcmp(&infoFrame_[i], "Info", 4) == 0 || std::memcmp(&infoFrame_[i], "Xing", 4) == 0)
                infoTag_ = i;
        if (infoTag_ != std::string::npos && infoTag_ + kInfoTagBytes > infoFrameBytes_)
            infoTag_ = std::string::npos;  // no room for the fields: leave the frame alone
    }

    // The MP3 muxer writes each frame at once.
    void packetWritten(int64_t) override
    {
        ++framesWritten_;
        refreshHeader();
    }

    void refreshHeader() override
    {
        if (infoTag_ == std::string::npos)
            return;
        const int64_t size = sink().size();
        uint8_t* tag = &infoFrame_[infoTag_];
        // "Info" marks a constant bit rate, as in the finished file.
        std::memcpy(tag, "Info", 4);
        putBe32(tag + 8, static_cast<uint64_t>(framesWritten_));
        putBe32(tag + 12, static_cast<uint64_t>(size));
        for (int i = 0; i < 100; ++i)  // a constant bit rate: positions in proportion
            tag[16 + i] = static_cast<uint8_t>(i * 256 / 100);
        // The encoder's delay, which decoders trim from the start, and no
        // padding at the end: every frame in the file so far holds sound
        // that was recorded. (The muxer fills both in only at the end.)
        const int delay = std::clamp(codec().initial_padding - kLameDecoderDelay, 0, 4095);
        tag[kLameDelayPadding] = static_cast<uint8_t>(delay >> 4);
        tag[kLameDelayPadding + 1] = static_cast<uint8_t>((delay & 0x0F) << 4);
        tag[kLameDelayPadding + 2] = 0;
        putBe32(tag + kLameMusicLength, static_cast<uint64_t>(size));
        // The LAME tag's checksum covers the frame's first 190 bytes (with
        // the checksum field itself as zero).
        tag[kLameCrc] = tag[kLameCrc + 1] = 0;
        uint32_t crc = av_crc(av_crc_get_table(AV_CRC_16_ANSI_LE), 0, infoFrame_.data(), kInfoCrcBytes);
        tag[kLameCrc] = static_cast<uint8_t>(crc >> 8);
        tag[kLameCrc + 1] = static_cast<uint8_t>(crc);
        if (size <= kInfoTagMaxBytes) {
            sink().writeAt(static_cast<int64_t>(infoTag_), tag, kInfoTagBytes);
            return;
        }
        longFrame_ = infoFrame_;
        if (dropInfoByteCount(longFrame_.data(), infoFrameBytes_, infoTag_))
            sink().writeAt(static_cast<int64_t>(infoTag_), &longFrame_[infoTag_], kInfoTagBytes);
    }

    // The muxer's own Info frame at the end states the byte count in 32
    // bits; past 4 GiB it goes.
    void trailerWritten() override
    {
        if (infoTag_ == std::string::npos || sink().size() <= kInfoTagMaxBytes)
            return;
        longFrame_.assign(infoFrame_.size(), 0);
        if (sink().readAt(0, longFrame_.data(), infoFrameBytes_) == infoFrameBytes_ &&
            dropInfoByteCount(longFrame_.data(), infoFrameBytes_, infoTag_))
            sink().writeAt(static_cast<int64_t>(infoTag_), &longFrame_[infoTag_], kInfoTagBytes);
    }

    // Offsets from the Info tag: the LAME tag's encoder delay and padding
    // (12 bits each), music length and checksum.
    static constexpr size_t kLameDelayPadding = 120 + 21;
    static constexpr size_t kLameMusicLength = 120 + 28;
    static constexpr size_t kLameCrc = 120 + 34;
    static constexpr size_t kInfoCrcBytes = 190;
    // The samples a layer III decoder itself delays its output by (its
    // filter bank), which the encoder counts in its initial padding and the
    // LAME tag does not.
    static constexpr int kLameDecoderDelay = 528 + 1;

    // Frames handed to the muxer, all of them in the file.
    int64_t framesWritten_ = 0;
    // A copy of the Info frame and where its tag starts.
    std::vector<uint8_t> infoFrame_;
    std::vector<uint8_t> longFrame_;  // the frame without its byte count
    size_t infoFrameBytes_ = 0;
    size_t infoTag_ = std::string::npos;
};

}  // namespace

std::unique_ptr<Encoder> openMp3Encoder(const EncodeParams& params, const std::string& path)
{
    return std::make_unique<Mp3Encoder>(params, path);
}

}  // namespace quorvel::engine
