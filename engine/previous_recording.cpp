#include "previous_recording.h"

#include "disk_sync.h"
#include "error.h"
#include "file_sink.h"
#include "trash_check.h"

#include <gio/gio.h>

#include <cerrno>
#include <dlfcn.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::engine {
namespace {

// A descriptor closed at the end of its scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void refuse(const std::string& path, const std::string& why)
{
    throw Error("Cannot record to \"" + path + "\": " + why);
}

// The few GIO functions the Trash needs. GIO (with the libraries it brings:
// mount, blkid, selinux, ffi) is loaded at the first use, not at launch: only
// a recording over an earlier file needs it.
struct Gio {
    GVfs* (*vfsGetLocal)();
    GFile* (*vfsGetFileForPath)(GVfs*, const char*);
    gboolean (*fileTrash)(GFile*, GCancellable*, GError**);
    void (*errorFree)(GError*);
    void (*objectUnref)(gpointer);
    const gchar* (*userDataDir)();

    // Null when GIO cannot be loaded.
    static const Gio* get()
    {
        static const Gio* const gio = load();
        return gio;
    }

private:
    template <typename F>
    static bool find(void* lib, const char* name, F*& f)
    {
        f = reinterpret_cast<F*>(dlsym(lib, name));
        return f != nullptr;
    }

    static const Gio* load()
    {
        // Kept loaded: GIO's types cannot be unregistered.
        void* lib = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return nullptr;
        static Gio g;
        if (find(lib, "g_vfs_get_local", g.vfsGetLocal) && find(lib, "g_vfs_get_file_for_path", g.vfsGetFileForPath) &&
            find(lib, "g_file_trash", g.fileTrash) && find(lib, "g_error_free", g.errorFree) &&
            find(lib, "g_object_unref", g.objectUnref) && find(lib, "g_get_user_data_dir", g.userDataDir))
            return &g;
        return nullptr;
    }
};

// The desktop's Trash, by the freedesktop.org specification: the file goes to
// the Trash of its own file system (the home folder's, or the one at the top
// of a removable disk) with the record of where it came from. A symbolic link
// is trashed as a link. Only the local file system is asked, never a virtual
// one that may need a session service.
bool moveToTrash(const std::string& path, std::string* why)
{
    const Gio* gio = Gio::get();
    if (!gio) {
        *why = "the Trash cannot be reached (GIO is not installed)";
        return false;
    }
    GFile* file = gio->vfsGetFileForPath(gio->vfsGetLocal(), path.c_str());
    GError* error = nullptr;
    const bool moved = gio->fileTrash(file, nullptr, &error);
    if (!moved)
        *why = error ? error->message : "the Trash refused it";
    if (error)
        gio->errorFree(error);
    gio->objectUnref(file);
    return moved;
}

std::string homeTrash()
{
    const Gio* gio = Gio::get();
    const gchar* data = gio ? gio->userDataDir() : nullptr;
    return data ? std::string(data) + "/Trash" : std::string();
}

bool samePlace(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Keeps the file beside the path under a name that says what it is.
std::string moveBeside(const std::string& path, long long modified, std::string* why)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string target = besideName(path, modified, attempt);
        int err = 0;
        if (renameNoReplace(path, target, &err))
            return target;
        if (err != EEXIST) {
            *why = std::strerror(err);
            return {};
        }
    }
    *why = "every name for it is taken";
    return {};
}

// After the Trash was asked to take the file (`before` as it was): whether it
// now lies in a Trash with a record that restores it to the path. A move
// that left no such record is undone; one that cannot be undone is reported
// with where the file is.
bool trashedWhole(const std::string& path, const struct stat& before, bool trashSaidSo, const std::string& why)
{
    struct stat now;
    if (::lstat(path.c_str(), &now) == 0 && samePlace(now, before))
        return false;  // not moved
    TrashedFile found;
    if (!findTrashed(path, before, homeTrash(), &found)) {
        if (trashSaidSo)
            return true;  // in a Trash this check does not know, which vouches for it
        refuse(path, "the Trash moved the recording already there away and then failed (" + why +
                         "); it is not where the Trash keeps files.");
    }
    if (found.recorded) {
        // What the Trash wrote reaches the disk along with the new file.
        DiskSync& sync = DiskSync::instance();
        sync.syncPath(found.info);
        sync.syncPath(folderOf(found.info));
        sync.syncPath(folderOf(found.file));
        return true;
    }
    const std::string reason = trashSaidSo ? "its record of where the file came from is incomplete" : why;
    int err = 0;
    if (!renameNoReplace(found.file, path, &err))
        refuse(path, "the Trash could not record where the recording already there came from (" + reason +
                         "), and it could not be put back (" + std::strerror(err) + "): it is at \"" + found.file +
                         "\".");
    ::unlink(found.info.c_str());
    refuse(path, "the Trash could not record where the recording already there came from (" + reason +
                     "), so it was put back where it was, and it is not overwritten.");
}

PreviousRecording moveAside(const std::string& path, const struct stat& before)
{
    PreviousRecording kept;
    std::string trashWhy, besideWhy;
    const bool trashSaidSo = moveToTrash(path, &trashWhy);
    if (trashedWhole(path, before, trashSaidSo, trashWhy)) {
        kept.kept = PreviousRecording::Kept::Trashed;
        return kept;
    }
    if (trashSaidSo)
        trashWhy = "the file is still at its path";
    kept.keptAt = moveBeside(path, before.st_mtime, &besideWhy);
    if (kept.keptAt.empty())
        refuse(path, "the recording already there can go neither to the Trash (" + trashWhy + ") nor beside it (" +
                         besideWhy + "), and it is not overwritten.");
    kept.kept = PreviousRecording::Kept::Beside;
    return kept;
}

}  // namespace

bool renameNoReplace(const std::string& from, const std::string& to, int* err, NoReplaceStep first)
{
    if (first == NoReplaceStep::Rename) {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        *err = errno;
        if (*err != EINVAL && *err != ENOSYS)
            return false;
    }
    if (first != NoReplaceStep::Placeholder) {
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return true;
        }
        *err = errno;
        // Anything but a name that exists or a folder that cannot be
        // written says that the file system has no hard links.
        if (*err == EEXIST || *err == EACCES || *err == ENOENT || *err == ENOSPC || *err == EROFS)
            return false;
    }
    // The new name is made ours first, so that the rename replaces nothing
    // but that empty file.
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        *err = errno;
        return false;
    }
    ::close(fd);
    if (::rename(from.c_str(), to.c_str()) != 0) {
        *err = errno;
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

std::string besideName(const std::string& path, long long modifiedSeconds, int attempt)
{
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart)
        dot = path.size();
    std::time_t when = static_cast<std::time_t>(modifiedSeconds);
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &local);
    std::string name = path.substr(0, dot) + " (previous recording " + stamp;
    if (attempt > 0)
        name += " " + std::to_string(attempt + 1);
    return name + ")" + path.substr(dot);
}

PreviousRecording keepPreviousRecording(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};  // nothing there; a missing folder is reported by the open
        refuse(path, std::string(std::strerror(errno)) + ".");
    }
    if (S_ISLNK(st.st_mode))
        return moveAside(path, st);
    if (S_ISDIR(st.st_mode))
        throw Error("Cannot create the file \"" + path + "\": " + std::strerror(EISDIR) + ".");
    if (!S_ISREG(st.st_mode))
        refuse(path, "it is not a regular file.");

    // A file that another recorder is writing is refused, as its lock says.
    // The lock is held while the file is moved, so that no recorder starts
    // on it meanwhile. A file that cannot even be read is no recording in
    // progress (a recorder writes and reads back its file).
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0 && errno != EACCES)
        refuse(path, std::string(std::strerror(errno)) + ".");
    if (fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            refuse(path, "the file is being recorded by another program.");
        refuse(path, std::string("cannot lock it: ") + std::strerror(errno) + ".");
    }
    if (st.st_size == 0) {
        // An empty file holds nothing to keep.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            throw Error("Cannot create the file \"" + path + "\": " + std::strerror(errno) + ".");
        PreviousRecording removed;
        removed.kept = PreviousRecording::Kept::Removed;
        return removed;
    }
    return moveAside(path, st);
}

}  // namespace quorvel::engine
