// Checking a move to the desktop's Trash (freedesktop.org Trash
// specification) after the fact. A Trash that runs out of room can move the
// file into its files/ folder and then fail to write the record of where it
// came from (its .trashinfo), which leaves the file where no Trash client can
// restore it. So after every move the file is looked for in the Trashes that
// can have taken it, and its record read back.
#pragma once

#include <string>
#include <sys/stat.h>

namespace quorvel::engine {

struct TrashedFile {
    std::string file;       // .../Trash/files/NAME
    std::string info;       // .../Trash/info/NAME.trashinfo
    bool recorded = false;  // the record names the file's path and when it was trashed
};

// Where the file that was at path (as lstat described it before: device and
// inode) is now, in the user's Trash (homeTrash, ".../Trash") or the one at
// the top of its file system (.Trash/UID or .Trash-UID). False when it is
// in neither.
bool findTrashed(const std::string& path, const struct stat& before, const std::string& homeTrash, TrashedFile* found);

// Whether a .trashinfo's text records path: a "[Trash Info]" group with a
// Path (URI-escaped; absolute, or relative to topFolder, the top of the file
// system whose Trash holds it) that names path, and a DeletionDate.
bool recordsPath(const std::string& trashInfo, const std::string& path, const std::string& topFolder);

// The top of the file system that holds path: the folder the mount is on.
std::string topFolderOf(const std::string& path);

}  // namespace quorvel::engine
