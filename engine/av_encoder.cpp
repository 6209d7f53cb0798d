/*
 * Encodes interleaved float samples with an FFmpeg codec and passes each packet through a muxer
 * into a FileSink. Incoming bytes are cut into sample frames, gathered in one planar frame of
 * frameSize_ samples, and encoded whenever that frame is full. The muxer writes through two static
 * callbacks, which cannot throw across C code, so they leave their failure in ioError_ for the
 * next check() to raise. A derived format must call open() before any write, and its hooks run
 * after the header, after each packet and after the trailer. finish() drains what is still held
 * and closes the file.
 */
#include "av_encoder.h"

#include "error.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
}

namespace quorvel::engine {
namespace {

std::string avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

AvEncoder::AvEncoder(const EncodeParams& params, const char* kind) : params_(params), kind_(kind) {}

AvEncoder::~AvEncoder()
{
    release();
}

// The sink exists only if the failure came after the settings were accepted, hence the test before
// discarding it. release() leaves its pointers null, so the destructor can run it again without
// harm.
void AvEncoder::open(const std::string& path, const char* codecName, const char* muxerName)
{
    try {
        openSteps(path, codecName, muxerName);
    } catch (...) {
        if (sink_)
            sink_->discard();
        release();
        throw;
    }
}

void AvEncoder::openSteps(const std::string& path, const char* codecName, const char* muxerName)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(codecName);
    if (!codec)
        throw Error(std::string("The ") + kind_ + " encoder is not available.");
    codec_ = avcodec_alloc_context3(codec);
    if (!codec_)
        throw Error("Out of memory.");
    codec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec_->sample_rate = params_.sampleRate;
    av_channel_layout_default(&codec_->ch_layout, params_.channels);
    codec_->bit_rate = params_.bitRate;
    codec_->time_base = AVRational{1, params_.sampleRate};
    // The dictionary is a plain C allocation that the hook may have filled before throwing, so
    // both the failing and the normal path free it by hand.
    AVDictionary* codecOptions = nullptr;
    try {
        configureCodec(*codec_, &codecOptions);
    } catch (...) {
        av_dict_free(&codecOptions);
        throw;
    }
    int r = avcodec_open2(codec_, codec, &codecOptions);
    av_dict_free(&codecOptions);
    if (r < 0)
        throw Error(std::string("The ") + kind_ + " encoder refuses " + std::to_string(params_.bitRate / 1000) +
                    " kbit/s at " + std::to_string(params_.sampleRate) + " Hz with " +
                    std::to_string(params_.channels) + (params_.channels == 1 ? " channel" : " channels") + ": " +
                    avError(r) + ".");
    // The input is split into one or two planes (see put); the codecs
    // refuse more channels themselves, and this keeps it so whatever they do.
    if (params_.channels < 1 || params_.channels > 2)
        throw Error(std::string("The ") + kind_ + " encoder takes one or two channels, not " +
                    std::to_string(params_.channels) + ".");
    // A codec that accepts frames of any length reports a frame size of 0; the input is then
    // gathered in blocks of 1024.
    frameSize_ = codec_->frame_size > 0 ? codec_->frame_size : 1024;

    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_)
        throw Error("Out of memory.");
    // av_frame_get_buffer works out the plane sizes from the format, sample count and channel
    // layout, so these must be set first.
    frame_->format = AV_SAMPLE_FMT_FLTP;
    frame_->nb_samples = frameSize_;
    frame_->sample_rate = params_.sampleRate;
    av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout);
    if (av_frame_get_buffer(frame_, 0) < 0)
        throw Error("Out of memory.");

    if (avformat_alloc_output_context2(&format_, nullptr, muxerName, nullptr) < 0 || !format_)
        throw Error(std::string("The ") + kind_ + " file writer is not available.");
    AVStream* stream = avformat_new_stream(format_, nullptr);
    if (!stream)
        throw Error("Out of memory.");
    stream->time_base = codec_->time_base;
    if (avcodec_parameters_from_context(stream->codecpar, codec_) < 0)
        throw Error("Out of memory.");
    // Kept as a pointer, not a copy, because writing the header may replace the stream's time base
    // with one the container requires.
    streamTimeBase_ = &stream->time_base;

    // Only now, with the settings accepted, is the file made.
    sink_ = std::make_unique<FileSink>(path);
    constexpr int kIoBuffer = 4096;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBuffer));
    if (!buffer)
        throw Error("Out of memory.");
    // From here the buffer belongs to the I/O context, and release() frees it through io_->buffer,
    // since FFmpeg may swap it for another.
    io_ = avio_alloc_context(buffer, kIoBuffer, 1, this, nullptr, &AvEncoder::ioWrite, &AvEncoder::ioSeek);
    if (!io_) {
        av_free(buffer);
        throw Error("Out of memory.");
    }
    io_->seekable = AVIO_SEEKABLE_NORMAL;
    format_->pb = io_;
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;

    AVDictionary* options = nullptr;
    configureMuxer(*codec_, &options);
    r = avformat_write_header(format_, &options);
    av_dict_free(&options);
    // Pushes the header out of the I/O buffer, so that it is in the sink before headerWritten()
    // looks for its fields, and so that a failed write is already in ioError_ when check() runs.
    if (r >= 0)
        avio_flush(format_->pb);
    check(r, "Cannot start the file");
    headerWritten();
}

// Deliveries may end anywhere, even inside a sample. With two channels a sample frame is 8 bytes:
// a delivery of 20 encodes 2 frames and keeps 4 bytes in partial_; the next one of 12 gives 4 to
// complete that frame, and its other 8 make one more.
void AvEncoder::write(const void* data, size_t bytes)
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
    // The rest is always shorter than one sample frame, so it fits partial_, which has room for
    // two channels.
    std::memcpy(partial_, p + frames * frameBytes, rest);
    partialBytes_ = rest;
    // The header follows every packet (see sendAndWrite); what is left to do
    // now and then is to check that the file is still there.
    sink_->refreshDue();
}

void AvEncoder::writeSilence(size_t bytes)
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
    sink_->refreshDue();
}

// The flag is set before any work, so a second call does nothing, even when the first one threw.
void AvEncoder::finish()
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
        trailerWritten();
    } catch (...) {
        // Covers a failure in the trailer hook as well; the header is put right as far as possible
        // and the caller still gets the original error.
        refreshHeaderQuietly();
        throw;
    }
    sink_->close();
}

void AvEncoder::flushAndWriteTrailer()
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
    // A null frame tells the codec that no more input comes, and the packets it still holds are
    // then received and written.
    sendAndWrite(nullptr);
    int r = av_write_trailer(format_);
    avio_flush(format_->pb);
    check(r, "Cannot finish the file");
}

// After a failure: whatever can still be set right is.
void AvEncoder::refreshHeaderQuietly() noexcept
{
    try {
        refreshHeader();
    } catch (...) {
    }
}

// The muxer context goes first, with its pb detached, because the I/O context is ours and is freed
// separately. Freeing the muxer also frees the stream, so streamTimeBase_ must not be used
// afterwards.
void AvEncoder::release()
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
int AvEncoder::ioWrite(void* opaque, uint8_t* buf, int size)
{
    auto* self = static_cast<AvEncoder*>(opaque);
    // Once a write has failed, later ones are refused, so no data lands in the file after a gap.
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

int64_t AvEncoder::ioSeek(void* opaque, int64_t offset, int whence)
{
    auto* self = static_cast<AvEncoder*>(opaque);
    try {
        // AVSEEK_SIZE asks for the file's size without moving the position. AVSEEK_FORCE is only a
        // hint and is masked off, leaving the sink a plain whence value.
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

// The stored I/O error comes first, even when r reports success, because a flush returns no result
// and the stored text names the real cause. It is never cleared, so every later check() throws
// too.
void AvEncoder::check(int r, const char* what)
{
    if (!ioError_.empty())
        throw Error(ioError_);
    if (r < 0)
        throw Error(std::string(what) + " \"" + sink_->path() + "\": " + avError(r) + ".");
}

// The codec may still hold a reference to the last frame's buffers, so they are made writable
// before the first sample of a new frame goes in.
void AvEncoder::beginFrame()
{
    if (filled_ == 0 && av_frame_make_writable(frame_) < 0)
        throw Error("Out of memory.");
}

// Splits the input at frame boundaries. With a frame size of 1024 and 1000 samples already held,
// 100 more become 24, which fill and encode the frame, and 76, which start the next. A full frame
// is encoded at once, so there is always room when the loop comes round.
void AvEncoder::put(const float* in, size_t frames)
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

// Timestamps count samples, matching the codec's time base of 1/sampleRate: full frames of 1024
// get 0, 1024, 2048. filled_ is reset before sending, so a frame whose encoding throws is not sent
// again by finish().
void AvEncoder::encodeFrame()
{
    frame_->nb_samples = filled_;
    frame_->pts = pts_;
    pts_ += filled_;
    filled_ = 0;
    sendAndWrite(frame_);
}

void AvEncoder::sendAndWrite(AVFrame* frame)
{
    int r = avcodec_send_frame(codec_, frame);
    check(r, "Cannot encode the recording for");
    for (;;) {
        // One frame may yield no packet or several. EAGAIN means the codec wants more input, and
        // EOF that it is fully drained.
        r = avcodec_receive_packet(codec_, packet_);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            break;
        check(r, "Cannot encode the recording for");
        packet_->stream_index = 0;
        // Taken before the rescale, so the hook gets the end in samples: a packet at 2048 lasting
        // 1024 ends at 3072, whatever the stream's time base.
        const int64_t end = packet_->pts + packet_->duration;
        av_packet_rescale_ts(packet_, codec_->time_base, *streamTimeBase_);
        r = av_write_frame(format_, packet_);
        // av_write_frame leaves the packet with the caller, so it is released here, before check()
        // can throw.
        av_packet_unref(packet_);
        // The packet's bytes must reach the sink before packetWritten() updates the totals, or the
        // header could claim more than the file holds.
        if (r >= 0)
            avio_flush(format_->pb);
        check(r, "Cannot write to the file");
        packetWritten(end);
    }
}

}  // namespace quorvel::engine
