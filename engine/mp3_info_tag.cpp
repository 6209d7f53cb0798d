#include "mp3_info_tag.h"

#include <cstring>

extern "C" {
#include <libavutil/crc.h>
}

namespace quorvel::engine {
namespace {

constexpr uint32_t kFrames = 0x1, kBytes = 0x2, kToc = 0x4, kQuality = 0x8;
// Offsets in the LAME tag: music length and checksum.
constexpr size_t kMusicLength = 28;
constexpr size_t kCrc = 34;

uint32_t be32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

void putBe32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

}  // namespace

bool dropInfoByteCount(uint8_t* frame, size_t frameBytes, size_t tagAt)
{
    if (tagAt + kInfoTagBytes > frameBytes)
        return false;
    uint8_t* tag = frame + tagAt;
    if (std::memcmp(tag, "Info", 4) != 0 && std::memcmp(tag, "Xing", 4) != 0)
        return false;
    const uint32_t flags = be32(tag + 4);
    if (flags != (kFrames | kBytes | kToc | kQuality))
        return false;
    putBe32(tag + 4, flags & ~kBytes);
    // frames at 8; the table of contents, quality and LAME tag from 16 to 12.
    std::memmove(tag + 12, tag + 16, kInfoTagBytes - 16);
    std::memset(tag + kInfoTagBytes - 4, 0, 4);
    uint8_t* lame = tag + 116;
    putBe32(lame + kMusicLength, 0);
    // The LAME tag's checksum covers the frame up to the checksum itself.
    lame[kCrc] = lame[kCrc + 1] = 0;
    const size_t covered = static_cast<size_t>(lame + kCrc - frame);
    const uint32_t crc = av_crc(av_crc_get_table(AV_CRC_16_ANSI_LE), 0, frame, covered);
    lame[kCrc] = static_cast<uint8_t>(crc >> 8);
    lame[kCrc + 1] = static_cast<uint8_t>(crc);
    return true;
}

}  // namespace quorvel::engine
