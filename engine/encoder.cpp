#include "encoder.h"

#include "error.h"
#include "file_sink.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/crc.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
}

namespace quorvel::engine {
namespace {

std::string avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

void putBe32(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
void putLe64(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint64_t le64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}
uint32_t le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// ASF objects by their GUIDs, as the bytes stand in the file.
constexpr uint8_t kAsfFileProperties[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                            0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr uint8_t kAsfData[16] = {0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                  0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};

// Where a GUID (in its file byte order) starts in a buffer, or npos.
size_t findGuid(const std::vector<uint8_t>& buffer, const uint8_t (&guid)[16], size_t from = 0)
{
    for (size_t i = from; i + 16 <= buffer.size(); ++i)
        if (std::memcmp(buffer.data() + i, guid, 16) == 0)
            return i;
    return std::string::npos;
}

// ---------------------------------------------------------------------------
// WMA (wmav2 in ASF) and MP3 (LAME, with an Info header): float input is
// split into the encoder's planes frame by frame; every packet goes to the
// muxer and straight through to the file.

class AvEncoder final : public Encoder {
public:
    AvEncoder(const EncodeParams& p, const std::string& path) : params_(p)
    {
        try {
            open(path);
        } catch (...) {
            if (sink_)
                sink_->discard();
            release();
            throw;
        }
    }

    ~AvEncoder() override { release(); }

    void write(const void* data, size_t bytes) override
    {
        auto p = static_cast<const uint8_t*>(data);
        const size_t frameBytes = sizeof(float) * static_cast<size_t>(params_.channels);
        // Complete a sample frame split over two deliveries.
        if (partialBytes_ > 0) {
            size_t n = std::min(bytes, frameBytes - partialBytes_);
            std::memcpy(partial_ + partialBytes_, p, n);
            partialBytes_ += n;
            p += n;
            bytes -= n;
            if (partialBytes_ < frameBytes)
                return;
            partialBytes_ = 0;
            put(reinterpret_cast<const float*>(partial_), 1);
        }
        size_t frames = bytes / frameBytes;
        if (frames > 0) {
            // The server's buffers are float-aligned; copy only when they are not.
            if (reinterpret_cast<uintptr_t>(p) % alignof(float) == 0) {
                put(reinterpret_cast<const float*>(p), frames);
            } else {
                aligned_.resize(frames * static_cast<size_t>(params_.channels));
                std::memcpy(aligned_.data(), p, frames * frameBytes);
                put(aligned_.data(), frames);
            }
        }
        size_t rest = bytes - frames * frameBytes;
        std::memcpy(partial_, p + frames * frameBytes, rest);
        partialBytes_ = rest;
        refreshIfDue();
    }

    void writeSilence(size_t bytes) override
    {
        size_t frames = bytes / (sizeof(float) * static_cast<size_t>(params_.channels));
        while (frames > 0) {
            beginFrame();
            size_t n = std::min(frames, static_cast<size_t>(frameSize_ - filled_));
            for (int c = 0; c < params_.channels; ++c)
                std::fill_n(reinterpret_cast<float*>(frame_->data[c]) + filled_, n, 0.0f);
            filled_ += static_cast<int>(n);
            frames -= n;
            taken_ += static_cast<long long>(n);
            if (filled_ == frameSize_)
                encodeFrame();
        }
        refreshIfDue();
    }

    void finish() override
    {
        if (finished_)
            return;
        finished_ = true;
        if (!ioError_.empty()) {
            // The file cannot grow any more (full disk, size limit): what is
            // in it is made to say so, in place, and the failure was already
            // reported by the write that met it.
            refreshHeaderQuietly();
            sink_->close();
            return;
        }
        try {
            flushAndWriteTrailer();
        } catch (...) {
            refreshHeaderQuietly();
            throw;
        }
        sink_->close();
    }

    long long samplesWritten() const override { return taken_; }

private:
    void flushAndWriteTrailer()
    {
        if (filled_ > 0) {
            if (!(codec_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME)) {
                // The encoder takes whole frames only: pad the last with silence.
                for (int c = 0; c < params_.channels; ++c)
                    std::fill(reinterpret_cast<float*>(frame_->data[c]) + filled_,
                              reinterpret_cast<float*>(frame_->data[c]) + frameSize_, 0.0f);
                filled_ = frameSize_;
            }
            encodeFrame();
        }
        if (!(codec_->codec->capabilities & AV_CODEC_CAP_DELAY) && pts_ > 0) {
            // An encoder without a flush of its own still holds the second
            // half of its last overlapped block: one frame of silence pushes
            // those samples out.
            beginFrame();
            for (int c = 0; c < params_.channels; ++c)
                std::fill_n(reinterpret_cast<float*>(frame_->data[c]), frameSize_, 0.0f);
            filled_ = frameSize_;
            encodeFrame();
        }
        sendAndWrite(nullptr);
        int r = av_write_trailer(format_);
        avio_flush(format_->pb);
        check(r, "Cannot finish the file");
    }

    void open(const std::string& path)
    {
        const bool mp3 = params_.format == OutputFormat::Mp3;
        const char* kind = mp3 ? "MP3" : "WMA";
        const AVCodec* codec = avcodec_find_encoder_by_name(mp3 ? "libmp3lame" : "wmav2");
        if (!codec)
            throw Error(std::string("The ") + kind + " encoder is not available.");
        if (mp3 && (params_.bitRate % 1000 != 0 || !mp3Allows(params_.bitRate / 1000, params_.sampleRate)))
            // LAME would quietly take the nearest rate it has; a file at
            // another bit rate than the one asked for is not made.
            throw Error("The MP3 encoder refuses " + std::to_string(params_.bitRate / 1000) + " kbit/s at " +
                        std::to_string(params_.sampleRate) +
                        " Hz: MPEG audio layer III has no such bit rate at that sample rate.");
        codec_ = avcodec_alloc_context3(codec);
        if (!codec_)
            throw Error("Out of memory.");
        codec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        codec_->sample_rate = params_.sampleRate;
        av_channel_layout_default(&codec_->ch_layout, params_.channels);
        codec_->bit_rate = params_.bitRate;
        codec_->time_base = AVRational{1, params_.sampleRate};
        AVDictionary* codecOptions = nullptr;
        if (mp3) {
            // LAME's quality 5 of 0 (best) to 9: its noise shaping and
            // psychoacoustics at well under LAME's default cost, which
            // matters while recording live; at a fixed bit rate the file's
            // size and rate do not change.
            codec_->compression_level = 5;
            // No bit reservoir: with one, LAME keeps up to half a second of
            // frames back (more, the lower the bit rate) until later frames
            // settle how many bits they lend, and a program killed meanwhile
            // loses them. Without it every frame goes out once encoded.
            av_dict_set(&codecOptions, "reservoir", "0", 0);
        }
        int r = avcodec_open2(codec_, codec, &codecOptions);
        av_dict_free(&codecOptions);
        if (r < 0)
            throw Error(std::string("The ") + kind + " encoder refuses " + std::to_string(params_.bitRate / 1000) +
                        " kbit/s at " + std::to_string(params_.sampleRate) + " Hz with " +
                        std::to_string(params_.channels) + (params_.channels == 1 ? " channel" : " channels") + ": " +
                        avError(r) + ".");
        frameSize_ = codec_->frame_size > 0 ? codec_->frame_size : 1024;

        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (!frame_ || !packet_)
            throw Error("Out of memory.");
        frame_->format = AV_SAMPLE_FMT_FLTP;
        frame_->nb_samples = frameSize_;
        frame_->sample_rate = params_.sampleRate;
        av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout);
        if (av_frame_get_buffer(frame_, 0) < 0)
            throw Error("Out of memory.");

        if (avformat_alloc_output_context2(&format_, nullptr, mp3 ? "mp3" : "asf", nullptr) < 0 || !format_)
            throw Error(std::string("The ") + kind + " file writer is not available.");
        AVStream* stream = avformat_new_stream(format_, nullptr);
        if (!stream)
            throw Error("Out of memory.");
        stream->time_base = codec_->time_base;
        if (avcodec_parameters_from_context(stream->codecpar, codec_) < 0)
            throw Error("Out of memory.");
        streamTimeBase_ = &stream->time_base;

        // Only now, with the settings accepted, is the file made.
        sink_ = std::make_unique<FileSink>(path);
        constexpr int kIoBuffer = 4096;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBuffer));
        if (!buffer)
            throw Error("Out of memory.");
        io_ = avio_alloc_context(buffer, kIoBuffer, 1, this, nullptr, &AvEncoder::ioWrite, &AvEncoder::ioSeek);
        if (!io_) {
            av_free(buffer);
            throw Error("Out of memory.");
        }
        io_->seekable = AVIO_SEEKABLE_NORMAL;
        format_->pb = io_;
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;

        AVDictionary* options = nullptr;
        if (mp3) {
            // No ID3 tags: the file starts with the Info frame, which carries
            // the frame count and the encoder's delay and padding, so decoders
            // get the exact duration.
            av_dict_set(&options, "id3v2_version", "0", 0);
            av_dict_set(&options, "write_id3v1", "0", 0);
            av_dict_set(&options, "write_xing", "1", 0);
        } else {
            // The muxer writes a packet only once it is full. A packet that
            // holds one encoded block and its headers, with too little room
            // left for a part of the next, goes to the file as soon as the
            // block is encoded.
            int packetSize = std::clamp(codec_->block_align + 32, 100, 65536);
            av_dict_set_int(&options, "packet_size", packetSize, 0);
        }
        r = avformat_write_header(format_, &options);
        av_dict_free(&options);
        if (r >= 0)
            avio_flush(format_->pb);
        check(r, "Cannot start the file");
        findHeaderTotals();
    }

    // ---- the header's totals, kept true while recording ----
    //
    // The muxers fill in the length of the recording only at the end. So
    // that a file cut short (a killed program, a full disk) still states its
    // true length, the fields that hold it are rewritten in place after
    // every packet that reaches the file: in an MP3, the Info frame's frame
    // and byte counts, its table of contents and the LAME tag's encoder
    // delay, length and checksum; in a WMA, the ASF header's file size,
    // packet count and durations and the data object's size and packet
    // count. (Readers distrust an ASF header whose file size is more than a
    // few percent off the file's, which one packet is in a short file.)

    void findHeaderTotals()
    {
        const int64_t headerBytes = sink_->size();
        if (params_.format == OutputFormat::Mp3) {
            // Nothing but the Info frame is in the file yet.
            infoFrameBytes_ = static_cast<size_t>(std::min<int64_t>(headerBytes, 1024));
            infoFrame_.assign(std::max<size_t>(infoFrameBytes_, kInfoCrcBytes), 0);
            sink_->readAt(0, infoFrame_.data(), infoFrameBytes_);
            for (size_t i = 0; i + 4 <= infoFrameBytes_ && infoTag_ == std::string::npos; ++i)
                if (std::memcmp(&infoFrame_[i], "Info", 4) == 0 || std::memcmp(&infoFrame_[i], "Xing", 4) == 0)
                    infoTag_ = i;
            if (infoTag_ != std::string::npos && infoTag_ + kLameCrc + 2 > infoFrameBytes_)
                infoTag_ = std::string::npos;  // no room for the fields: leave the frame alone
            return;
        }
        std::vector<uint8_t> header(static_cast<size_t>(std::min<int64_t>(headerBytes, 65536)));
        header.resize(sink_->readAt(0, header.data(), header.size()));
        size_t props = findGuid(header, kAsfFileProperties);
        if (props == std::string::npos || props + 104 > header.size() || header.size() < 30)
            return;
        const uint64_t headerObjectBytes = le64(&header[16]);
        if (headerObjectBytes + 50 > header.size() ||
            std::memcmp(&header[static_cast<size_t>(headerObjectBytes)], kAsfData, 16) != 0)
            return;
        asfProperties_ = static_cast<int64_t>(props);
        asfData_ = static_cast<int64_t>(headerObjectBytes);
        asfPacketBytes_ = le32(&header[props + 92]);
        asfPrerollMs_ = le64(&header[props + 80]);
        if (asfPacketBytes_ == 0)
            asfProperties_ = -1;
    }

    void refreshHeader()
    {
        const int64_t size = sink_->size();
        if (params_.format == OutputFormat::Mp3) {
            if (infoTag_ == std::string::npos)
                return;
            uint8_t* tag = &infoFrame_[infoTag_];
            // "Info" marks a constant bit rate, as in the finished file.
            std::memcpy(tag, "Info", 4);
            putBe32(tag + 8, static_cast<uint64_t>(packetsWritten_));
            putBe32(tag + 12, static_cast<uint64_t>(size));
            for (int i = 0; i < 100; ++i)  // a constant bit rate: positions in proportion
                tag[16 + i] = static_cast<uint8_t>(i * 256 / 100);
            // The encoder's delay, which decoders trim from the start, and no
            // padding at the end: every frame in the file so far holds sound
            // that was recorded. (The muxer fills both in only at the end.)
            const int delay = std::clamp(codec_->initial_padding - kLameDecoderDelay, 0, 4095);
            tag[kLameDelayPadding] = static_cast<uint8_t>(delay >> 4);
            tag[kLameDelayPadding + 1] = static_cast<uint8_t>((delay & 0x0F) << 4);
            tag[kLameDelayPadding + 2] = 0;
            putBe32(tag + kLameMusicLength, static_cast<uint64_t>(size));
            // The LAME tag's checksum covers the frame's first 190 bytes
            // (with the checksum field itself as zero).
            tag[kLameCrc] = tag[kLameCrc + 1] = 0;
            uint32_t crc = av_crc(av_crc_get_table(AV_CRC_16_ANSI_LE), 0, infoFrame_.data(), kInfoCrcBytes);
            tag[kLameCrc] = static_cast<uint8_t>(crc >> 8);
            tag[kLameCrc + 1] = static_cast<uint8_t>(crc);
            sink_->writeAt(static_cast<int64_t>(infoTag_), tag, kLameCrc + 2);
            return;
        }
        if (asfProperties_ < 0)
            return;
        const int64_t packetsStart = asfData_ + 50;
        const uint64_t packets = size > packetsStart ? static_cast<uint64_t>(size - packetsStart) / asfPacketBytes_ : 0;
        const uint64_t dataBytes = packets * asfPacketBytes_;
        // Each ASF packet holds one encoded block (see the packet size in
        // open()): the length is where the last block in the file ends, not
        // the last one handed to the muxer, which may still hold it.
        while (blocksInFile_ < packets && !blockEnds_.empty()) {
            endInFile_ = blockEnds_.front();
            blockEnds_.pop_front();
            ++blocksInFile_;
        }
        const uint64_t duration =  // in 100 ns
            static_cast<uint64_t>(std::max<int64_t>(endInFile_, 0)) * 10000000 /
            static_cast<uint64_t>(params_.sampleRate);
        uint8_t field[8];
        auto put = [&](int64_t at, uint64_t value) {
            putLe64(field, value);
            sink_->writeAt(at, field, 8);
        };
        put(asfProperties_ + 40, static_cast<uint64_t>(packetsStart) + dataBytes);  // file size
        put(asfProperties_ + 56, packets);
        put(asfProperties_ + 64, duration + asfPrerollMs_ * 10000);  // play duration
        put(asfProperties_ + 72, duration);                          // send duration
        put(asfData_ + 16, 50 + dataBytes);
        put(asfData_ + 40, packets);
    }

    // After a failure: whatever can still be set right is.
    void refreshHeaderQuietly() noexcept
    {
        try {
            refreshHeader();
        } catch (...) {
        }
    }

    void release()
    {
        if (format_) {
            if (format_->pb == io_)
                format_->pb = nullptr;
            avformat_free_context(format_);
            format_ = nullptr;
        }
        if (io_) {
            av_freep(&io_->buffer);
            avio_context_free(&io_);
        }
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&codec_);
    }

    // Data to the file, through the muxer's I/O. A failure is kept and
    // reported by check(), since it cannot cross FFmpeg's C code.
    static int ioWrite(void* opaque, uint8_t* buf, int size)
    {
        auto* self = static_cast<AvEncoder*>(opaque);
        if (!self->ioError_.empty())
            return AVERROR(EIO);
        try {
            self->sink_->write(buf, static_cast<size_t>(size));
        } catch (const std::exception& e) {
            self->ioError_ = e.what();
            return AVERROR(EIO);
        } catch (...) {
            self->ioError_ = "Cannot write the file \"" + self->sink_->path() + "\".";
            return AVERROR(EIO);
        }
        return size;
    }

    static int64_t ioSeek(void* opaque, int64_t offset, int whence)
    {
        auto* self = static_cast<AvEncoder*>(opaque);
        try {
            if (whence & AVSEEK_SIZE)
                return self->sink_->size();
            return self->sink_->seek(offset, whence & ~AVSEEK_FORCE);
        } catch (const std::exception& e) {
            if (self->ioError_.empty())
                self->ioError_ = e.what();
            return AVERROR(EIO);
        } catch (...) {
            if (self->ioError_.empty())
                self->ioError_ = "Cannot write the file \"" + self->sink_->path() + "\".";
            return AVERROR(EIO);
        }
    }

    void check(int r, const char* what)
    {
        if (!ioError_.empty())
            throw Error(ioError_);
        if (r < 0)
            throw Error(std::string(what) + " \"" + sink_->path() + "\": " + avError(r) + ".");
    }

    void beginFrame()
    {
        if (filled_ == 0 && av_frame_make_writable(frame_) < 0)
            throw Error("Out of memory.");
    }

    void put(const float* in, size_t frames)
    {
        const int ch = params_.channels;
        taken_ += static_cast<long long>(frames);
        while (frames > 0) {
            beginFrame();
            size_t n = std::min(frames, static_cast<size_t>(frameSize_ - filled_));
            if (ch == 1) {
                std::memcpy(reinterpret_cast<float*>(frame_->data[0]) + filled_, in, n * sizeof(float));
            } else {
                float* l = reinterpret_cast<float*>(frame_->data[0]) + filled_;
                float* r = reinterpret_cast<float*>(frame_->data[1]) + filled_;
                for (size_t i = 0; i < n; ++i) {
                    l[i] = in[2 * i];
                    r[i] = in[2 * i + 1];
                }
            }
            in += n * static_cast<size_t>(ch);
            filled_ += static_cast<int>(n);
            frames -= n;
            if (filled_ == frameSize_)
                encodeFrame();
        }
    }

    void encodeFrame()
    {
        frame_->nb_samples = filled_;
        frame_->pts = pts_;
        pts_ += filled_;
        filled_ = 0;
        sendAndWrite(frame_);
    }

    void sendAndWrite(AVFrame* frame)
    {
        int r = avcodec_send_frame(codec_, frame);
        check(r, "Cannot encode the recording for");
        for (;;) {
            r = avcodec_receive_packet(codec_, packet_);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                break;
            check(r, "Cannot encode the recording for");
            packet_->stream_index = 0;
            const int64_t end = packet_->pts + packet_->duration;
            av_packet_rescale_ts(packet_, codec_->time_base, *streamTimeBase_);
            r = av_write_frame(format_, packet_);
            av_packet_unref(packet_);
            if (r >= 0)
                avio_flush(format_->pb);
            check(r, "Cannot write to the file");
            ++packetsWritten_;
            if (asfProperties_ >= 0)
                blockEnds_.push_back(end);
            refreshHeader();
        }
    }

    // The header follows every packet (see sendAndWrite); what is left to do
    // now and then is to check that the file is still there.
    void refreshIfDue() { sink_->refreshDue(); }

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

    EncodeParams params_;
    AVCodecContext* codec_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVIOContext* io_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVRational* streamTimeBase_ = nullptr;
    std::unique_ptr<FileSink> sink_;
    std::string ioError_;
    int frameSize_ = 0;
    int filled_ = 0;
    int64_t pts_ = 0;
    long long taken_ = 0;
    uint8_t partial_[2 * sizeof(float)] = {};
    size_t partialBytes_ = 0;
    std::vector<float> aligned_;
    bool finished_ = false;
    // Packets handed to the muxer (the MP3 muxer writes each at once).
    int64_t packetsWritten_ = 0;
    // WMA: the ends (in samples) of the blocks handed to the muxer and not
    // yet known to be in the file, and of the last one that is.
    std::deque<int64_t> blockEnds_;
    uint64_t blocksInFile_ = 0;
    int64_t endInFile_ = 0;
    // MP3: a copy of the Info frame and where its tag starts.
    std::vector<uint8_t> infoFrame_;
    size_t infoFrameBytes_ = 0;
    size_t infoTag_ = std::string::npos;
    // WMA: where the ASF file properties and data objects start.
    int64_t asfProperties_ = -1;
    int64_t asfData_ = -1;
    uint32_t asfPacketBytes_ = 0;
    uint64_t asfPrerollMs_ = 0;
};

}  // namespace

std::unique_ptr<Encoder> openEncoder(const EncodeParams& params, const std::string& path)
{
    // Failures come back as errors; the libraries' own warnings (such as
    // LAME's frames left unflushed after a write error) are not printed.
    av_log_set_level(AV_LOG_ERROR);
    return std::make_unique<AvEncoder>(params, path);
}

}  // namespace quorvel::engine

// The codec module's entry, which the engine looks up by name when it loads
// the module (see encoder_loader.cpp). Errors come back as text rather than
// as exceptions through the C entry.
extern "C" __attribute__((visibility("default"))) bool
quorvel_codecs_open_encoder(const quorvel::engine::EncodeParams* params, const std::string* path,
                            quorvel::engine::Encoder** encoder, std::string* error)
{
    try {
        *encoder = quorvel::engine::openEncoder(*params, *path).release();
        return true;
    } catch (const std::exception& e) {
        *error = e.what();
    } catch (...) {
        *error = "The encoder failed for an unknown reason.";
    }
    return false;
}
