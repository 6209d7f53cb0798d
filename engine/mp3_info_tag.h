// The byte count of an MP3 file's Info frame, taken out once the file is too
// long for it. The Info (Xing) tag's fields are optional and follow each
// other: flags, frames, bytes, table of contents, quality, then the LAME tag.
// Its byte count is a 32-bit field, which a file past 4 GiB would wrap, and
// decoders that compare it with the file's size then take the file for a
// broken or concatenated one. Left out, the fields after it move up and
// decoders work the length out from the frame count alone.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvel::engine {

// The largest byte count the Info tag can state.
constexpr int64_t kInfoTagMaxBytes = 0xFFFFFFFFll;

// In the Info frame frame[0, frameBytes) whose tag starts at tagAt, with all
// four fields present (as the muxer writes it): removes the byte count, moves
// the table of contents, the quality and the LAME tag up in its place, sets
// the LAME tag's music length (a 32-bit byte count as well) to 0, unknown,
// and its checksum anew. Returns false, the frame unchanged, when the tag is
// not laid out that way (or has no byte count any more).
bool dropInfoByteCount(uint8_t* frame, size_t frameBytes, size_t tagAt);

// The bytes of the Info frame from the start of its tag that hold the
// fields: what is rewritten after a change.
constexpr size_t kInfoTagBytes = 120 + 36;

}  // namespace quorvel::engine
