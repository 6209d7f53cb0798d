/*
 * Compares the free space of a path's file system with what a recording's first seconds need, and
 * throws with both sizes as text when it falls short.
 */
#include "disk_space.h"

#include "error.h"
#include "file_sink.h"

#include <cstdio>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace quorvel::engine {
namespace {

// Room for the header and what the file system keeps of its own for a file.
constexpr unsigned long long kHeaderRoom = 64 * 1024;

}  // namespace

std::string sizeText(unsigned long long bytes)
{
    char text[32];
    // KB drops the remainder, while MB and GB round: 1999 bytes give "1 KB", 1960000 give "2.0
    // MB".
    if (bytes >= 1000ull * 1000 * 1000)
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
    else if (bytes >= 1000ull * 1000)
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    else if (bytes >= 1000)
        std::snprintf(text, sizeof text, "%llu KB", bytes / 1000);
    else
        std::snprintf(text, sizeof text, "%llu bytes", bytes);
    return text;
}

void checkRoomToRecord(const std::string& path, long long bytesPerSecond)
{
    struct statvfs fs;
    // A zero block size would make free 0 and refuse every recording.
    if (::statvfs(folderOf(path).c_str(), &fs) != 0 || fs.f_frsize == 0)
        return;
    const unsigned long long free = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    // A negative rate would turn huge once unsigned, so it counts as 0; 192000 bytes a second need
    // 65536 + 960000 = 1025536.
    const unsigned long long needed =
        kHeaderRoom + static_cast<unsigned long long>(bytesPerSecond > 0 ? bytesPerSecond : 0) * kRoomSeconds;
    if (free >= needed)
        return;
    struct stat st;
    // lstat also finds a dangling link; the result only changes the message.
    const bool somethingThere = ::lstat(path.c_str(), &st) == 0;
    throw Error("Cannot record to \"" + path + "\": the disk is full (" + sizeText(free) + " free, and the first " +
                std::to_string(kRoomSeconds) + " seconds of this recording need " + sizeText(needed) + ")." +
                (somethingThere ? " The recording already there is left where it was." : ""));
}

}  // namespace quorvel::engine
