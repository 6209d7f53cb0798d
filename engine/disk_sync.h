// Getting what is recorded onto the disk. The kernel keeps written data in
// memory for up to half a minute before it writes them out, so a power cut
// (a laptop's battery running out) would lose that much of a recording, or
// all of a short one. A thread of its own syncs each file being recorded
// every kSyncPeriod (fdatasync), its folder's entry for it once when it is
// made, and the file once more when it is finished. The thread that writes
// the file (and, through it, the window's and the sound server's) never
// waits for a disk.
#pragma once

#include <chrono>
#include <string>

namespace quorvel::engine {

class DiskSync {
public:
    // Often enough that a power cut while recording loses at most the last
    // two seconds (the period and the time a sync takes).
    static constexpr auto kSyncPeriod = std::chrono::seconds(1);

    // The one of this program (or of the codec module); kept until the
    // process exits, which waits for what was asked for.
    static DiskSync& instance();

    // A file being written on descriptor fd (a copy of it is kept): synced
    // from now on, its folder's entry for it at once. Returns its number.
    int add(int fd, const std::string& folder);
    // Its last write is made: synced once more, then let go.
    void finish(int id);
    // Let go unsynced (a file that is removed).
    void drop(int id);
    // The system's reason when a sync of the file failed (its data did not
    // reach the disk), or 0.
    int failure(int id);
    // A file or folder synced once, by path (what the Trash wrote).
    void syncPath(const std::string& path);
    // Waits until everything asked for until now is done.
    void settle();

    struct State;

private:
    DiskSync();
    State* state_;
};

}  // namespace quorvel::engine
