// WMA: wmav2 in an ASF file. The muxer fills in the header's totals (file
// size, packet count, play and send durations, the data object's size and
// packet count) only at the end; here they are rewritten in place after every
// packet, so that a file cut short (a killed program, a full disk) still
// states its true length. (Readers distrust an ASF header whose file size is
// more than a few percent off the file's, which one packet is in a short
// file.)
#include "av_encoder.h"

#include <algorithm>
#include <cstring>
#include <deque>

extern "C" {
#include <libavutil/dict.h>
}

namespace quorvel::engine {
namespace {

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

class WmaEncoder final : public AvEncoder {
public:
    WmaEncoder(const EncodeParams& p, const std::string& path) : AvEncoder(p, "WMA") { open(path, "wmav2", "asf"); }

private:
    void configureCodec(AVCodecContext&, AVDictionary**) override {}

    void configureMuxer(const AVCodecContext& codec, AVDictionary** options) override
    {
        // The muxer writes a packet only once it is full. A packet that
        // holds one encoded block and its headers, with too little room left
        // for a part of the next, goes to the file as soon as the block is
        // encoded.
        int packetSize = std::clamp(codec.block_align + 32, 100, 65536);
        av_dict_set_int(options, "packet_size", packetSize, 0);
    }

    void headerWritten() override
    {
        std::vector<uint8_t> header(static_cast<size_t>(std::min<int64_t>(sink().size(), 65536)));
        header.resize(sink().readAt(0, header.data(), header.size()));
        size_t props = findGuid(header, kAsfFileProperties);
        if (props == std::string::npos || props + 104 > header.size() || header.size() < 30)
            return;
        const uint64_t headerObjectBytes = le64(&header[16]);
        if (headerObjectBytes + 50 > header.size() ||
            std::memcmp(&header[static_cast<size_t>(headerObjectBytes)], kAsfData, 16) != 0)
            return;
        properties_ = static_cast<int64_t>(props);
        data_ = static_cast<int64_t>(headerObjectBytes);
        packetBytes_ = le32(&header[props + 92]);
        prerollMs_ = le64(&header[props + 80]);
        if (packetBytes_ == 0)
            properties_ = -1;
    }

    void packetWritten(int64_t end) override
    {
        if (properties_ < 0)
            return;
        blockEnds_.push_back(end);
        refreshHeader();
    }

    void refreshHeader() override
    {
        if (properties_ < 0)
            return;
        const int64_t size = sink().size();
        const int64_t packetsStart = data_ + 50;
        const uint64_t packets = size > packetsStart ? static_cast<uint64_t>(size - packetsStart) / packetBytes_ : 0;
        const uint64_t dataBytes = packets * packetBytes_;
        // Each ASF packet holds one encoded block (see the packet size in
        // configureMuxer): the length is where the last block in the file
        // ends, not the last one handed to the muxer, which may still hold it.
        while (blocksInFile_ < packets && !blockEnds_.empty()) {
            endInFile_ = blockEnds_.front();
            blockEnds_.pop_front();
            ++blocksInFile_;
        }
        const uint64_t duration =  // in 100 ns
            static_cast<uint64_t>(std::max<int64_t>(endInFile_, 0)) * 10000000 /
            static_cast<uint64_t>(params().sampleRate);
        uint8_t field[8];
        auto put = [&](int64_t at, uint64_t value) {
            putLe64(field, value);
            sink().writeAt(at, field, 8);
        };
        put(properties_ + 40, static_cast<uint64_t>(packetsStart) + dataBytes);  // file size
        put(properties_ + 56, packets);
        put(properties_ + 64, duration + prerollMs_ * 10000);  // play duration
        put(properties_ + 72, duration);                       // send duration
        put(data_ + 16, 50 + dataBytes);
        put(data_ + 40, packets);
    }

    // The ends (in samples) of the blocks handed to the muxer and not yet
    // known to be in the file, and of the last one that is.
    std::deque<int64_t> blockEnds_;
    uint64_t blocksInFile_ = 0;
    int64_t endInFile_ = 0;
    // Where the ASF file properties and data objects start (-1: not found,
    // the header is left as the muxer wrote it), and what they say of the
    // packets.
    int64_t properties_ = -1;
    int64_t data_ = -1;
    uint32_t packetBytes_ = 0;
    uint64_t prerollMs_ = 0;
};

}  // namespace

std::unique_ptr<Encoder> openWmaEncoder(const EncodeParams& params, const std::string& path)
{
    return std::make_unique<WmaEncoder>(params, path);
}

}  // namespace quorvel::engine
