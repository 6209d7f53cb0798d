#include "device_monitor.h"

#include "error.h"
#include "pulse_client.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace quorvel::engine {
namespace {

using Clock = std::chrono::steady_clock;

// A field of a device's fingerprint; the separators cannot occur in the
// server's names and descriptions, which are text.
void addField(std::string& out, const std::string& text)
{
    out += text;
    out += '\x1f';
}

}  // namespace

// Everything below runs on the main loop's thread, or with its lock held.
struct DeviceMonitor::State {
    ChangeHandler onChange;
    pa_threaded_mainloop* loop = nullptr;
    pa_mainloop_api* api = nullptr;
    pa_context* context = nullptr;
    // The next connection attempt, or the end of the one under way.
    pa_time_event* retry = nullptr;
    pa_time_event* notify = nullptr;

    // A reading of the devices under way, and whether another event came
    // meanwhile (then it is read again when it is done).
    bool reading = false;
    bool readAgain = false;
    int answersDue = 0;
    std::string defaultSource;
    std::vector<SourceInfo> sources;  // in the server's order
    // The last complete reading, default first, while it is current: until
    // an event comes or the connection ends.
    std::vector<SourceInfo> latest;
    bool latestCurrent = false;

    // What was last found, as one text, or what a window was given before
    // the first reading (then known, but not yet read).
    bool known = false;
    bool readOnce = false;
    std::string fingerprint;
    Clock::time_point lastNotify{};
    bool notified = false;

    static timeval after(int ms)
    {
        timeval when;
        pa_timeval_add(pa_gettimeofday(&when), static_cast<pa_usec_t>(ms) * PA_USEC_PER_MSEC);
        return when;
    }

    void armRetry(int ms)
    {
        timeval when = after(ms);
        if (retry)
            api->time_restart(retry, &when);
        else
            retry = api->time_new(api, &when, &State::onRetry, this);
    }

    void cancelRetry()
    {
        if (retry) {
            api->time_free(retry);
            retry = nullptr;
        }
    }

    void drop()
    {
        reading = readAgain = false;
        latestCurrent = false;
        if (!context)
            return;
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        // Operations under way are cancelled with the connection: their
        // callbacks are not called any more.
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }

    void connect()
    {
        drop();
        context = pa_context_new(api, "Quorvel Audio Recorder device list");
        if (!context) {
            armRetry(kRetryMs);
            return;
        }
        pa_context_set_state_callback(context, &State::onContextState, this);
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            drop();
            armRetry(kRetryMs);
            return;
        }
        // A server that takes longer than this to answer is given up on and
        // tried again.
        armRetry(kServerTimeoutMs);
    }

    static void onRetry(pa_mainloop_api*, pa_time_event*, const timeval*, void* self)
    {
        auto* s = static_cast<State*>(self);
        s->cancelRetry();
        // Either no connection, or one that did not become ready in time.
        s->connect();
    }

    static void onContextState(pa_context* c, void* self)
    {
        auto* s = static_cast<State*>(self);
        switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY: {
            s->cancelRetry();
            pa_context_set_subscribe_callback(c, &State::onServerEvent, s);
            auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_CARD |
                                                            PA_SUBSCRIPTION_MASK_SERVER);
            if (pa_operation* op = pa_context_subscribe(c, mask, nullptr, nullptr))
                pa_operation_unref(op);
            s->read();
            break;
        }
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            // The connection is let go from the timer, outside its own
            // callback.
            s->reading = s->readAgain = false;
            s->latestCurrent = false;
            s->armRetry(kRetryMs);
            break;
        default:
            break;
        }
    }

    static void onServerEvent(pa_context*, pa_subscription_event_type_t, uint32_t, void* self)
    {
        // Every event of the three kinds may change the list: a source came,
        // went or changed its ports, a card's profile changed, the default
        // source changed. What did change is found by reading.
        static_cast<State*>(self)->read();
    }

    void read()
    {
        latestCurrent = false;
        if (!context || pa_context_get_state(context) != PA_CONTEXT_READY)
            return;
        if (reading) {
            readAgain = true;
            return;
        }
        reading = true;
        readAgain = false;
        defaultSource.clear();
        sources.clear();
        answersDue = 2;
        pa_operation* info = pa_context_get_server_info(context, &State::onServerInfo, this);
        pa_operation* list = pa_context_get_source_info_list(context, &State::onSourceInfo, this);
        if (info)
            pa_operation_unref(info);
        if (list)
            pa_operation_unref(list);
        if (!info || !list) {
            // The connection is failing; its state callback follows.
            reading = false;
        }
    }

    static void onServerInfo(pa_context*, const pa_server_info* info, void* self)
    {
        auto* s = static_cast<State*>(self);
        if (info)
            s->defaultSource = info->default_source_name ? info->default_source_name : "";
        s->answered();
    }

    static void onSourceInfo(pa_context*, const pa_source_info* info, int eol, void* self)
    {
        auto* s = static_cast<State*>(self);
        if (eol != 0 || !info) {
            s->answered();
            return;
        }
        s->sources.push_back(sourceInfoOf(*info));
    }

    void answered()
    {
        if (!reading || --answersDue > 0)
            return;
        reading = false;
        readOnce = true;
        latest = defaultFirst(std::move(sources), defaultSource);
        sources.clear();
        // A change told while this reading was under way is read again
        // first.
        latestCurrent = !readAgain;
        std::string found = fingerprintOf(latest);
        if (!known || found != fingerprint) {
            known = true;
            fingerprint = std::move(found);
            scheduleNotify();
        }
        if (readAgain)
            read();
    }

    void scheduleNotify()
    {
        if (notify)
            return;  // the call to come covers this change too
        int ms = kSettleMs;
        if (notified) {
            auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastNotify).count();
            ms = std::max<int>(ms, kMinNotifyGapMs - static_cast<int>(since));
        }
        timeval when = after(ms);
        notify = api->time_new(api, &when, &State::onNotify, this);
    }

    static void onNotify(pa_mainloop_api*, pa_time_event*, const timeval*, void* self)
    {
        auto* s = static_cast<State*>(self);
        s->api->time_free(s->notify);
        s->notify = nullptr;
        s->lastNotify = Clock::now();
        s->notified = true;
        if (s->onChange)
            s->onChange();
    }
};

std::string DeviceMonitor::fingerprintOf(const std::vector<SourceInfo>& sources)
{
    std::string out;
    for (const auto& s : sources) {
        addField(out, s.name);
        addField(out, s.description);
        for (const auto& p : s.ports) {
            addField(out, p.name);
            addField(out, p.description);
        }
        addField(out, s.activePort);
        out += '\x1e';
    }
    return out;
}

DeviceMonitor::DeviceMonitor(ChangeHandler onChange, pa_threaded_mainloop* loop) : state_(std::make_unique<State>())
{
    state_->onChange = std::move(onChange);
    state_->loop = loop;
    state_->api = pa_threaded_mainloop_get_api(loop);
    pa_threaded_mainloop_lock(loop);
    state_->armRetry(kStartDelayMs);
    pa_threaded_mainloop_unlock(loop);
}

DeviceMonitor::~DeviceMonitor()
{
    pa_threaded_mainloop_lock(state_->loop);
    state_->cancelRetry();
    if (state_->notify) {
        state_->api->time_free(state_->notify);
        state_->notify = nullptr;
    }
    state_->drop();
    pa_threaded_mainloop_unlock(state_->loop);
}

bool DeviceMonitor::latest(std::vector<SourceInfo>* sources) const
{
    pa_threaded_mainloop_lock(state_->loop);
    bool current = state_->latestCurrent;
    if (current)
        *sources = state_->latest;
    pa_threaded_mainloop_unlock(state_->loop);
    return current;
}

void DeviceMonitor::listed(const std::vector<SourceInfo>& sources)
{
    std::string listing = fingerprintOf(sources);
    pa_threaded_mainloop_lock(state_->loop);
    if (!state_->readOnce) {
        state_->known = true;
        state_->fingerprint = std::move(listing);
    }
    pa_threaded_mainloop_unlock(state_->loop);
}

}  // namespace quorvel::engine
