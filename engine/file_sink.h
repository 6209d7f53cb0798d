// The output file: a plain descriptor written through the kernel at once (so a
// killed process leaves everything written so far) and synced to the disk by
// a thread of its own (so a power cut leaves it too, see disk_sync.h), every
// failure turned into an Error that names the file and the system's reason.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvel::engine {

// The folder a path names a file in: "/a/b" for "/a/b/c", "/" for "/c", "."
// for "c".
std::string folderOf(const std::string& path);

class FileSink {
public:
    // Keeps what lies at the path (see previous_recording.h), creates the
    // file anew and locks it (an advisory lock) while it is open. Throws
    // Error when it cannot, when the path is not a regular file (a folder, a
    // pipe, a device), or when another recorder holds it.
    explicit FileSink(std::string path);
    ~FileSink();
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    void write(const void* data, size_t size);                    // at the position
    void writeAt(int64_t offset, const void* data, size_t size);  // position unchanged
    size_t readAt(int64_t offset, void* data, size_t size);       // bytes read
    int64_t seek(int64_t offset, int whence);                     // lseek; throws on failure
    int64_t size();
    // Throws when the file was removed (unlinked) while open.
    void checkPresent();
    // How often the encoders bring the file's header up to date, in time
    // and in sound taken in: often enough that a file cut short at any
    // moment states its length to well within a tenth of a second (a
    // refresh costs a few small writes).
    static constexpr int kRefreshMs = 40;
    // Once a refresh period has passed since the last time it said
    // so: checks that the file is present (and that its data reach the
    // disk) and returns true, so the caller can refresh what it keeps up to
    // date in the file. Otherwise false.
    bool refreshDue();
    // Closes the descriptor, after which the file is synced once more (off
    // this thread); throws when the kernel reports a late error.
    void close();
    // Removes the file (after a start that failed).
    void discard();

    const std::string& path() const { return path_; }

private:
    void writeAll(const void* data, size_t size, int64_t offset);
    [[noreturn]] void fail(const char* what, int err);
    std::string path_;
    int fd_ = -1;
    int syncId_ = 0;  // at DiskSync
    std::chrono::steady_clock::time_point lastRefresh_ = std::chrono::steady_clock::now();
};

}  // namespace quorvel::engine
