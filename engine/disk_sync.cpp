#include "disk_sync.h"

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quorvel::engine {

using Clock = std::chrono::steady_clock;

struct DiskSync::State {
    struct File {
        int fd = -1;
        Clock::time_point due;
        bool finished = false;
        bool dropped = false;  // let go unsynced
        int failure = 0;
    };
    std::mutex mutex;
    std::condition_variable wake, done;
    std::map<int, File> files;
    std::vector<std::string> paths;  // to sync once
    int nextId = 1;
    // Requests made and requests done, so that settle() knows when what was
    // asked before it is done.
    unsigned long long asked = 0, answered = 0;
    std::thread thread;

    void run();
};

namespace {

int syncPathNow(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno;
    int r = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return r;
}

int dataSync(int fd)
{
    int r;
    do
        r = ::fdatasync(fd);
    while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

}  // namespace

void DiskSync::State::run()
{
    std::unique_lock lock(mutex);
    for (;;) {
        // The next thing to do: a path, a finished file, or the file due first.
        Clock::time_point next = Clock::time_point::max();
        for (const auto& [id, f] : files)
            next = std::min(next, f.finished ? Clock::time_point::min() : f.due);
        if (paths.empty() && next > Clock::now()) {
            if (next == Clock::time_point::max())
                wake.wait(lock);
            else
                wake.wait_until(lock, next);
            continue;
        }
        const unsigned long long doing = asked;
        std::vector<std::string> todo;
        todo.swap(paths);
        struct Due {
            int id, fd;
            bool last;  // finished when its sync began: let go afterwards
            bool sync;
            int err;
        };
        std::vector<Due> due;
        const Clock::time_point now = Clock::now();
        for (auto& [id, f] : files)
            if (f.finished || f.due <= now) {
                due.push_back({id, f.fd, f.finished, !f.dropped, 0});
                f.due = now + kSyncPeriod;
            }
        lock.unlock();
        for (const std::string& path : todo)
            syncPathNow(path);
        for (Due& d : due)
            if (d.sync)
                d.err = dataSync(d.fd);
        lock.lock();
        for (const Due& d : due) {
            auto it = files.find(d.id);
            if (it == files.end())
                continue;
            if (d.err != 0 && it->second.failure == 0)
                it->second.failure = d.err;
            if (d.last) {
                ::close(d.fd);
                files.erase(it);
            }
        }
        // A finished file whose last sync was under way when it finished
        // is synced again at the next round, before this counts as done.
        bool finishing = false;
        for (const auto& [id, f] : files)
            finishing = finishing || f.finished;
        if (!finishing && paths.empty())
            answered = doing;
        done.notify_all();
    }
}

DiskSync::DiskSync() : state_(new State) {}

DiskSync& DiskSync::instance()
{
    // Never destroyed: files may be finished while the process exits. At the
    // exit, what was asked for is done first.
    static DiskSync* const sync = [] {
        auto* s = new DiskSync;
        s->state_->thread = std::thread([state = s->state_] { state->run(); });
        s->state_->thread.detach();
        std::atexit([] { instance().settle(); });
        return s;
    }();
    return *sync;
}

int DiskSync::add(int fd, const std::string& folder)
{
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    std::lock_guard lock(state_->mutex);
    ++state_->asked;
    state_->paths.push_back(folder);
    if (copy < 0)
        return 0;
    const int id = state_->nextId++;
    State::File& f = state_->files[id];
    f.fd = copy;
    f.due = Clock::now() + kSyncPeriod;
    state_->wake.notify_one();
    return id;
}

void DiskSync::finish(int id)
{
    std::lock_guard lock(state_->mutex);
    auto it = state_->files.find(id);
    if (it == state_->files.end())
        return;
    ++state_->asked;
    it->second.finished = true;
    state_->wake.notify_one();
}

void DiskSync::drop(int id)
{
    std::lock_guard lock(state_->mutex);
    auto it = state_->files.find(id);
    if (it == state_->files.end())
        return;
    // A sync under way keeps the descriptor until it returns.
    it->second.finished = true;
    it->second.dropped = true;
    ++state_->asked;
    state_->wake.notify_one();
}

int DiskSync::failure(int id)
{
    std::lock_guard lock(state_->mutex);
    auto it = state_->files.find(id);
    return it == state_->files.end() ? 0 : it->second.failure;
}

void DiskSync::syncPath(const std::string& path)
{
    std::lock_guard lock(state_->mutex);
    ++state_->asked;
    state_->paths.push_back(path);
    state_->wake.notify_one();
}

void DiskSync::settle()
{
    std::unique_lock lock(state_->mutex);
    const unsigned long long until = state_->asked;
    state_->done.wait(lock, [&] { return state_->answered >= until; });
}

}  // namespace quorvel::engine
