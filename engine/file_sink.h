// The output file: a plain descriptor written through the kernel at once (so a
// killed process leaves everything written so far), every failure turned into
// an Error that names the file and the system's reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvel::engine {

class FileSink {
public:
    // Creates or truncates the file. Throws Error when it cannot.
    explicit FileSink(std::string path);
    ~FileSink();
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    void write(const void* data, size_t size);                   // at the position
    void writeAt(int64_t offset, const void* data, size_t size);  // position unchanged
    int64_t seek(int64_t offset, int whence);                    // lseek; throws on failure
    int64_t size();
    // Throws when the file was removed (unlinked) while open.
    void checkPresent();
    // Closes the descriptor; throws when the kernel reports a late error.
    void close();
    // Removes the file (after a start that failed).
    void discard();

    const std::string& path() const { return path_; }

private:
    [[noreturn]] void fail(const char* what, int err);
    std::string path_;
    int fd_ = -1;
};

}  // namespace quorvel::engine
