// The encoders of the codec module, on FFmpeg's libraries: WMA (wmav2 in
// ASF, wma_encoder.cpp) and MP3 (LAME with an Info frame, mp3_encoder.cpp).
// AvEncoder is what they share: the codec and the muxer, float input split
// into the encoder's planes frame by frame, every packet through the muxer
// straight to the file. A format adds its settings and keeps the totals in
// its header true while recording (so that a file cut short states its
// length), through the hooks below.
#pragma once

#include "encoder.h"
#include "file_sink.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace quorvel::engine {

class AvEncoder : public Encoder {
public:
    ~AvEncoder() override;
    AvEncoder(const AvEncoder&) = delete;
    AvEncoder& operator=(const AvEncoder&) = delete;

    void write(const void* data, size_t bytes) override;
    void writeSilence(size_t bytes) override;
    void finish() override;
    long long samplesWritten() const override { return taken_; }

protected:
    // kind names the format in messages ("WMA").
    AvEncoder(const EncodeParams& params, const char* kind);

    // Opens the encoder codecName with the parameters and the hooks'
    // settings, then (only once those are accepted) creates the file at path
    // and has the muxer muxerName write its header. On failure it throws
    // Error and leaves no file. The format's constructor calls it, since it
    // calls the hooks.
    void open(const std::string& path, const char* codecName, const char* muxerName);

    // Settings of the codec beyond sample rate, channels and bit rate, before
    // it is opened; may refuse the parameters by throwing Error.
    virtual void configureCodec(AVCodecContext& codec, AVDictionary** options) = 0;
    // The muxer's options, with the codec open.
    virtual void configureMuxer(const AVCodecContext& codec, AVDictionary** options) = 0;
    // The header is in the file (and nothing else): find the fields that
    // refreshHeader keeps up to date.
    virtual void headerWritten() = 0;
    // A packet that ends at sample `end` went to the muxer (and so, all or in
    // part, to the file): bring the header up to date.
    virtual void packetWritten(int64_t end) = 0;
    // Rewrites the header's totals in place to match the file as it stands.
    virtual void refreshHeader() = 0;
    // The muxer has written its trailer (and rewritten its header).
    virtual void trailerWritten() {}

    const EncodeParams& params() const { return params_; }
    const AVCodecContext& codec() const { return *codec_; }
    FileSink& sink() { return *sink_; }

private:
    void openSteps(const std::string& path, const char* codecName, const char* muxerName);
    void flushAndWriteTrailer();
    void refreshHeaderQuietly() noexcept;
    void release();
    static int ioWrite(void* opaque, uint8_t* buf, int size);
    static int64_t ioSeek(void* opaque, int64_t offset, int whence);
    void check(int r, const char* what);
    void beginFrame();
    void put(const float* in, size_t frames);
    void encodeFrame();
    void sendAndWrite(AVFrame* frame);

    EncodeParams params_;
    const char* kind_;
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
};

// The module's encoders, by format. Each throws Error when the encoder
// refuses the parameters or the file cannot be made.
std::unique_ptr<Encoder> openWmaEncoder(const EncodeParams& params, const std::string& path);
std::unique_ptr<Encoder> openMp3Encoder(const EncodeParams& params, const std::string& path);

}  // namespace quorvel::engine
