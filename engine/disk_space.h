// Whether the disk can hold a new recording's start. A Start on a full disk
// would otherwise move the take already at the path aside (to the Trash,
// whose record of it needs room of its own) for a recording that cannot be
// written.
#pragma once

#include <string>

namespace quorvel::engine {

// The seconds of the recording that must fit, besides its header.
constexpr int kRoomSeconds = 5;

// Throws Error, before anything is touched, when the file system of the
// path's folder has less room free (for this user) than kRoomSeconds of a
// recording of bytesPerSecond need; the message says so and that what lies
// at the path stays where it is. A folder that cannot be asked is left for
// the file's creation to report.
void checkRoomToRecord(const std::string& path, long long bytesPerSecond);

// "1.5 MB", "820 KB", "12 bytes": a size as a message gives it.
std::string sizeText(unsigned long long bytes);

}  // namespace quorvel::engine
