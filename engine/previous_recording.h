// Before a recording opens its path, what lies there is kept: a recording of
// an earlier take goes to the desktop's Trash (with what the file manager
// needs to restore it to its place), or, where no Trash takes it, beside the
// path under a name that says what it is. A symbolic link at the path is
// moved aside as a link, never followed. A move to the Trash is checked
// afterwards: one that left no record of where the file came from (a full
// disk) is undone, the take back at its path.
#pragma once

#include <string>

namespace quorvel::engine {

struct PreviousRecording {
    enum class Kept { Nothing, Removed, Trashed, Beside };
    Kept kept = Kept::Nothing;
    std::string keptAt;  // the name beside the path (Beside only)
};

// Makes the path free for a new file. An empty regular file is removed (it
// holds no recording); a non-empty one, or a symbolic link, goes to the
// Trash, else beside. Throws Error when the path is a folder, a pipe or a
// device, when another recorder holds the file there (its lock), or when it
// can be neither trashed nor kept beside.
PreviousRecording keepPreviousRecording(const std::string& path);

// The name the previous recording takes beside the path when no Trash can
// have it: "take.wav" recorded at 2026-12-16 10:30:05 becomes
// "take (previous recording 2026-12-16 10.30.05).wav"; a number follows the
// time when that name is taken too.
std::string besideName(const std::string& path, long long modifiedSeconds, int attempt);

// The ways of renaming without replacing what has the new name, from the
// first one tried: in one step (renameat2 with RENAME_NOREPLACE); through a
// second name (a hard link, which fails where the name exists) and removing
// the first; or making the new name first as an empty file of our own
// (O_EXCL) and renaming onto it. A file system that lacks the one (FAT or
// exFAT through FUSE: no RENAME_NOREPLACE, no hard links) gets the next.
enum class NoReplaceStep { Rename, Link, Placeholder };
// Renames from to to, starting with step `first`. False, with the system's
// reason in *err (EEXIST when to exists), when it cannot.
bool renameNoReplace(const std::string& from, const std::string& to, int* err,
                     NoReplaceStep first = NoReplaceStep::Rename);

}  // namespace quorvel::engine
