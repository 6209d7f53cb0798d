#include "file_sink.h"

#include "disk_sync.h"
#include "error.h"
#include "previous_recording.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::engine {

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

FileSink::FileSink(std::string path) : path_(std::move(path))
{
    if (path_.empty())
        throw Error("No output file name is set.");
    // What lies at the path is kept (moved to the Trash, or aside), then the
    // path is made a new regular file of our own. It is never opened through
    // a symbolic link, nor an existing file reused: a link at the path would
    // otherwise have its target overwritten. Should another file appear at
    // the path between the two steps, the steps are taken again.
    for (int attempt = 0;; ++attempt) {
        keepPreviousRecording(path_);
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd_ >= 0)
            break;
        int err = errno;
        if (err == EEXIST && attempt < 3)
            continue;
        throw Error("Cannot create the file \"" + path_ + "\": " + std::strerror(err) + ".");
    }
    // An advisory lock for as long as the recording lasts: two recorders
    // writing one file would leave it a mixture of both.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd_);
        fd_ = -1;
        if (err == EWOULDBLOCK)
            throw Error("Cannot record to \"" + path_ + "\": the file is being recorded by another program.");
        throw Error("Cannot lock the file \"" + path_ + "\": " + std::strerror(err) + ".");
    }
    // From now on the file's data go to the disk every few seconds, and its
    // name in the folder at once.
    syncId_ = DiskSync::instance().add(fd_, folderOf(path_));
}

FileSink::~FileSink()
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        DiskSync::instance().finish(syncId_);
        ::close(fd_);
    }
}

void FileSink::fail(const char* what, int err)
{
    throw Error(std::string(what) + " \"" + path_ + "\": " + std::strerror(err) + ".");
}

void FileSink::write(const void* data, size_t size)
{
    writeAll(data, size, -1);
}

void FileSink::writeAt(int64_t offset, const void* data, size_t size)
{
    writeAll(data, size, offset);
}

// Writes every byte, at the file position (offset -1) or at an offset.
void FileSink::writeAll(const void* data, size_t size, int64_t offset)
{
    auto p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = offset < 0 ? ::write(fd_, p, size) : ::pwrite(fd_, p, size, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("Cannot write to the file", errno);
        }
        if (n == 0)
            fail("Cannot write to the file", ENOSPC);
        p += n;
        if (offset >= 0)
            offset += n;
        size -= static_cast<size_t>(n);
    }
}

size_t FileSink::readAt(int64_t offset, void* data, size_t size)
{
    ssize_t n;
    do
        n = ::pread(fd_, data, size, offset);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        fail("Cannot read back the file", errno);
    return static_cast<size_t>(n);
}

int64_t FileSink::seek(int64_t offset, int whence)
{
    off_t r = ::lseek(fd_, offset, whence);
    if (r < 0)
        fail("Cannot seek in the file", errno);
    return r;
}

int64_t FileSink::size()
{
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        fail("Cannot read the size of the file", errno);
    return st.st_size;
}

void FileSink::checkPresent()
{
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        fail("Cannot check the file", errno);
    if (st.st_nlink == 0)
        throw Error("The file \"" + path_ + "\" was removed while recording.");
}

bool FileSink::refreshDue()
{
    auto now = std::chrono::steady_clock::now();
    if (now - lastRefresh_ < std::chrono::milliseconds(kRefreshMs))
        return false;
    lastRefresh_ = now;
    checkPresent();
    if (int err = DiskSync::instance().failure(syncId_))
        fail("Cannot write to the file", err);
    return true;
}

void FileSink::close()
{
    if (fd_ < 0)
        return;
    int fd = fd_;
    fd_ = -1;
    // The lock goes now (the copy that is synced shares it).
    ::flock(fd, LOCK_UN);
    DiskSync::instance().finish(syncId_);
    if (::close(fd) != 0 && errno != EINTR)
        fail("Cannot close the file", errno);
}

void FileSink::discard()
{
    if (fd_ >= 0) {
        DiskSync::instance().drop(syncId_);
        ::close(fd_);
        fd_ = -1;
    }
    ::unlink(path_.c_str());
}

}  // namespace quorvel::engine
