/*
 * Finds a trashed file by its device and inode, which a rename within one file system keeps even
 * when the Trash gives the file another name. findTrashed() builds the candidate Trash folders,
 * using topFolderOf() for those on the file's own file system, and searches each in turn. Where
 * the file turns up, the matching .trashinfo is read and recordsPath() decides whether it leads
 * back to the original path. A file found without a usable record still counts as found, with
 * recorded false.
 */
#include "trash_check.h"

#include "file_sink.h"

#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace quorvel::engine {
namespace {

std::string nameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "%20" and the like back to their bytes; false on a broken escape.
bool unescape(const std::string& text, std::string* out)
{
    // On a broken escape this is left holding the part decoded so far, so the result is to be used
    // only when true is returned.
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return false;
        const std::string hex = text.substr(i + 1, 2);
        // Both characters are checked first because strtol would also take a sign or a space. The
        // cast keeps bytes above 127 from reaching isxdigit as negative values.
        if (!std::isxdigit(static_cast<unsigned char>(hex[0])) || !std::isxdigit(static_cast<unsigned char>(hex[1])))
            return false;
        const long v = std::strtol(hex.c_str(), nullptr, 16);
        *out += static_cast<char>(v);
        i += 2;
    }
    return true;
}

// The same folder entry: the same folder (by device and inode) and name.
bool sameEntry(const std::string& a, const std::string& b)
{
    if (nameOf(a) != nameOf(b))
        return false;
    // The folders are compared, not the files, since the file has already left its old place. A
    // path spelled through a symbolic link to the folder therefore still matches.
    struct stat sa, sb;
    if (::stat(folderOf(a).c_str(), &sa) != 0 || ::stat(folderOf(b).c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string readText(const std::string& path)
{
    // A file that cannot be opened gives an empty string, which recordsPath() then rejects.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The name in trash/files of the entry with that device and inode, or "".
std::string entryIn(const std::string& trash, const struct stat& before)
{
    const std::string files = trash + "/files";
    DIR* dir = ::opendir(files.c_str());
    if (!dir)
        return {};
    std::string found;
    while (const dirent* e = ::readdir(dir)) {
        // The listed inode spares an lstat for most entries. An inode number is unique only within
        // one file system, so the lstat below confirms the device too.
        if (e->d_ino != before.st_ino)
            continue;
        struct stat st;
        const std::string candidate = files + "/" + e->d_name;
        if (::lstat(candidate.c_str(), &st) == 0 && st.st_dev == before.st_dev && st.st_ino == before.st_ino) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

std::string topFolderOf(const std::string& path)
{
    std::string folder = folderOf(path);
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0)
        return "/";
    // For /media/usb/a/b.wav with a mount on /media/usb, the walk goes from /media/usb/a to
    // /media/usb and stops there, because /media is on another device.
    for (;;) {
        if (folder == "/")
            return folder;
        const std::string up = folderOf(folder);
        struct stat upSt;
        if (::stat(up.c_str(), &upSt) != 0 || upSt.st_dev != st.st_dev)
            return folder;
        folder = up;
    }
}

bool recordsPath(const std::string& trashInfo, const std::string& path, const std::string& topFolder)
{
    std::istringstream lines(trashInfo);
    std::string line, recorded;
    bool group = false, inGroup = false, date = false, named = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            // Any other group header switches this off again, so keys of the same name in other
            // groups are ignored.
            inGroup = line == "[Trash Info]";
            group = group || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        // The key with its equals sign is 13 characters long, so a line with no date after it does
        // not count.
        if (line.rfind("DeletionDate=", 0) == 0 && line.size() > 13)
            date = true;
        if (line.rfind("Path=", 0) == 0 && unescape(line.substr(5), &recorded) && !recorded.empty()) {
            // Under /media/usb, a recorded "a/b.wav" becomes /media/usb/a/b.wav. A top folder of
            // "/" gets its own case to avoid a doubled slash.
            const std::string full = recorded[0] == '/' ? recorded
                                     : topFolder == "/" ? "/" + recorded
                                                        : topFolder + "/" + recorded;
            // With several Path lines, the last one that decodes to something decides.
            named = sameEntry(full, path);
        }
    }
    return group && date && named;
}

bool findTrashed(const std::string& path, const struct stat& before, const std::string& homeTrash, TrashedFile* found)
{
    const std::string top = topFolderOf(path);
    const std::string uid = std::to_string(::getuid());
    // Empty for the root, so that the names below start with a single slash.
    const std::string base = top == "/" ? "" : top;
    const std::vector<std::pair<std::string, std::string>> trashes = {
        {homeTrash, "/"}, {base + "/.Trash/" + uid, top}, {base + "/.Trash-" + uid, top}};
    for (const auto& [trash, topOfIt] : trashes) {
        if (trash.empty())
            continue;
        const std::string name = entryIn(trash, before);
        if (name.empty())
            continue;
        found->file = trash + "/files/" + name;
        found->info = trash + "/info/" + name + ".trashinfo";
        found->recorded = recordsPath(readText(found->info), path, topOfIt);
        return true;
    }
    // found is left untouched when no Trash holds the file.
    return false;
}

}  // namespace quorvel::engine
