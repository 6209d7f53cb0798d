/*
 * Talks to a PulseAudio server through libpulse: reads its sources and their ports, switches a
 * port and records. A caller's thread takes the loop's lock with LoopLock, connects if need be,
 * starts an operation, then sleeps in wait() until a callback on the loop's thread signals or a
 * Deadline passes. The lock guards the shared state (context_, ahead_, interrupted_), which
 * callbacks touch as well because libpulse runs them with it held. A reading may be begun early
 * for sources() to collect. Recorded data go from readCallback() through readAvailable() to the
 * handler.
 */
#include "pulse_client.h"

#include "error.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstdlib>

namespace quorvel::engine {
namespace {

// The fragment sizes asked of the server, instead of its default two-second
// fragments. The first moments of a recording come in short ones, so that
// its first sound reaches the file at once; then the stream asks for long
// ones: each fragment wakes the server, this process's connection thread and
// the recording's writer, and what a killed recording loses is at most a
// fragment (plus what the encoder holds).
constexpr pa_usec_t kFirstFragmentUsec = 20 * 1000;
constexpr pa_usec_t kFragmentUsec = 100 * 1000;
constexpr pa_usec_t kFirstFragmentsUsec = 250 * 1000;

// Holds the main loop's lock for a scope, so that a throw releases it too. Not for use in
// callbacks: they run on the loop's thread, which holds the lock already and may not take it this
// way.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

// libpulse leaves absent strings null, and a std::string must not be built from a null pointer.
std::string text(const char* s)
{
    return s ? s : "";
}

// 16-bit samples are little-endian on any host, while floats are in the host's own byte order.
// Float32 leaves the switch so that the last return also serves a value outside the enum.
pa_sample_format_t sampleFormatOf(SampleType type)
{
    switch (type) {
    case SampleType::U8:
        return PA_SAMPLE_U8;
    case SampleType::S16:
        return PA_SAMPLE_S16LE;
    case SampleType::Float32:
        break;
    }
    return PA_SAMPLE_FLOAT32NE;
}

}  // namespace

// With a "mic" of unknown jack and a "headset" whose jack is empty, only "mic" is listed; if
// "headset" is the active port, both are. A port without a description shows its name instead.
std::vector<SourcePort> listedPorts(const std::vector<PortReading>& ports, const std::string& activePort)
{
    std::vector<SourcePort> listed;
    for (const PortReading& p : ports)
        if (p.jack != PortReading::Jack::Empty || p.name == activePort)
            listed.push_back({p.name, p.description.empty() ? p.name : p.description});
    return listed;
}

SourceInfo sourceInfoOf(const pa_source_info& info)
{
    SourceInfo s;
    s.name = text(info.name);
    s.description = info.description && *info.description ? info.description : s.name;
    // A source without ports has no active port, and activePort stays empty. It has to be set
    // before listedPorts() runs, which keeps the active port even when its jack is empty.
    if (info.active_port)
        s.activePort = text(info.active_port->name);
    std::vector<PortReading> ports;
    for (uint32_t i = 0; i < info.n_ports; ++i) {
        const pa_source_port_info* p = info.ports[i];
        PortReading::Jack jack = p->available == PA_PORT_AVAILABLE_NO    ? PortReading::Jack::Empty
                                 : p->available == PA_PORT_AVAILABLE_YES ? PortReading::Jack::Plugged
                                                                         : PortReading::Jack::Unknown;
        ports.push_back({text(p->name), text(p->description), jack});
    }
    s.ports = listedPorts(ports, s.activePort);
    return s;
}

std::vector<SourceInfo> defaultFirst(std::vector<SourceInfo> sources, const std::string& defaultName)
{
    std::vector<SourceInfo> ordered;
    ordered.reserve(sources.size());
    // Copied, not moved: the second loop compares the same elements' names again, and a moved-from
    // name would no longer match and be listed a second time. With "mic", "usb" and the default
    // "usb" the result is "usb", "mic"; a default that matches no source leaves the order as it
    // was.
    for (auto& s : sources)
        if (s.name == defaultName)
            ordered.push_back(s);
    for (auto& s : sources)
        if (s.name != defaultName)
            ordered.push_back(std::move(s));
    return ordered;
}

// A time limit on waiting for the server: a timer on the main loop that marks
// it passed and wakes the waiting thread. Made and destroyed with the lock held.
class PulseClient::Deadline {
public:
    explicit Deadline(pa_threaded_mainloop* loop) : loop_(loop), api_(pa_threaded_mainloop_get_api(loop))
    {
        struct timeval when;
        // The cast comes first, so the product is made in pa_usec_t: 2000 ms become 2,000,000
        // microseconds from now.
        pa_timeval_add(pa_gettimeofday(&when), static_cast<pa_usec_t>(kServerTimeoutMs) * PA_USEC_PER_MSEC);
        event_ = api_->time_new(api_, &when, &Deadline::fire, this);
    }
    ~Deadline()
    {
        if (event_)
            api_->time_free(event_);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    bool passed() const { return passed_; }

private:
    // Runs on the loop's thread with the lock held, so passed_ needs no atomic. The signal is what
    // ends a wait() that no answer would end.
    static void fire(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self)
    {
        auto* d = static_cast<Deadline*>(self);
        d->passed_ = true;
        pa_threaded_mainloop_signal(d->loop_, 0);
    }

    pa_threaded_mainloop* loop_;
    pa_mainloop_api* api_;
    pa_time_event* event_ = nullptr;
    bool passed_ = false;
};

// ---------------------------------------------------------------------------

PulseClient::PulseClient()
{
    loop_ = pa_threaded_mainloop_new();
    if (!loop_)
        throw Error("Cannot start the sound server connection: out of memory.");
    // The destructor does not run for a constructor that throws, so the loop is freed here.
    if (pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        throw Error("Cannot start the sound server connection's thread.");
    }
}

PulseClient::~PulseClient()
{
    {
        // The connection is dropped under the lock, but the lock must be released before the loop
        // is stopped: stopping waits for the loop's thread, which needs the lock to finish.
        LoopLock lock(loop_);
        disconnect();
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

// Serves two waits: it wakes waitReady() at a change of state, and it starts the reading that
// readSourcesAhead() asked for while the connection was still being made.
void PulseClient::contextStateCallback(pa_context* c, void* data)
{
    auto* self = static_cast<PulseClient*>(data);
    if (self->readAhead_ && !self->ahead_ && pa_context_get_state(c) == PA_CONTEXT_READY)
        self->beginReadingAhead();
    pa_threaded_mainloop_signal(self->loop_, 0);
}

void PulseClient::disconnect()
{
    // First, while the context still exists: the reading's operations and its subscription belong
    // to it.
    dropAhead();
    if (!context_)
        return;
    // Removed before disconnecting, which changes the state itself and would otherwise call back
    // into this client. readAhead_ is left as it is, so a reading asked for and not yet used is
    // begun again on the next connection.
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

bool PulseClient::beginConnect()
{
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Quorvel Audio Recorder");
    if (!context_)
        return false;
    pa_context_set_state_callback(context_, &PulseClient::contextStateCallback, this);
    return pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
}

// The state is looked at anew after each wake-up, since a signal does not say what it was for. The
// lock is held from that look until wait() sleeps, so a change between the two cannot be missed. A
// passed deadline or an interrupt leaves through timedOut(), which throws.
bool PulseClient::waitReady()
{
    Deadline deadline(loop_);
    for (;;) {
        pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY)
            return true;
        if (!PA_CONTEXT_IS_GOOD(state))
            return false;
        if (!wait(deadline))
            timedOut();
    }
}

void PulseClient::connectAhead()
{
    LoopLock lock(loop_);
    if (context_)
        return;
    if (!beginConnect())
        disconnect();  // the next call says why
}

void PulseClient::connect()
{
    if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY)
        return;
    // A connection still being made (see connectAhead) is waited for.
    if (context_ && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)) && waitReady())
        return;
    // A connection that died (server restarted, or none running when it was
    // begun) is replaced by a new one.
    disconnect();
    if (beginConnect() && waitReady())
        return;
    if (!context_)
        throw Error("Cannot connect to the sound server: out of memory.");
    // Read before disconnect(), which lets go of the context that holds the error.
    std::string reason = pa_strerror(pa_context_errno(context_));
    disconnect();
    throw Error("No sound server is running (cannot connect to it: " + reason + ").");
}

void PulseClient::failWith(const std::string& what)
{
    std::string reason = context_ ? pa_strerror(pa_context_errno(context_)) : "not connected";
    throw Error(what + ": " + reason + ".");
}

// Looked at before sleeping too: the signal of a deadline or an interrupt that came earlier is
// spent, and the wait could last until some unrelated one. The lock is released while asleep and
// held again on return. True means only that a signal came, so callers check their own condition
// again.
bool PulseClient::wait(Deadline& deadline)
{
    if (deadline.passed() || interrupted_)
        return false;
    pa_threaded_mainloop_wait(loop_);
    return !deadline.passed() && !interrupted_;
}

void PulseClient::interrupt()
{
    LoopLock lock(loop_);
    interrupted_ = true;
    pa_threaded_mainloop_signal(loop_, 0);
}

// Takes over the caller's reference to op. Cancelling an operation that is still running keeps its
// callback from writing later into a query on the caller's stack. An operation that was cancelled
// because the connection failed gives true with *done false: it ended in time, but without an
// answer.
bool PulseClient::finish(pa_operation* op, Deadline& deadline, bool* done)
{
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && wait(deadline)) {
    }
    pa_operation_state_t state = pa_operation_get_state(op);
    if (state == PA_OPERATION_RUNNING)
        pa_operation_cancel(op);
    pa_operation_unref(op);
    if (done)
        *done = state == PA_OPERATION_DONE;
    return state != PA_OPERATION_RUNNING;
}

void PulseClient::timedOut()
{
    // The server is there but does not answer (stopped, or hung): name it,
    // and make a new connection at the next call rather than wait on this one.
    const char* server = context_ ? pa_context_get_server(context_) : nullptr;
    // Copied, because the pointer belongs to the context that disconnect() lets go.
    std::string name = server ? server : "";
    if (name.empty() && std::getenv("PULSE_SERVER"))
        name = std::getenv("PULSE_SERVER");
    disconnect();
    throw Error("The sound server" + (name.empty() ? std::string() : " (" + name + ")") +
                " does not answer: it gave no reply within " + std::to_string(kServerTimeoutMs / 1000) + " seconds.");
}

namespace {

// Where the callbacks on the loop's thread gather the answers. It must stay in place until its
// operations have ended or been cancelled, whether it lives on the stack of sources() or in an
// Ahead.
struct SourceQuery {
    pa_threaded_mainloop* loop;
    std::vector<SourceInfo> sources;
    std::string defaultName;
};

void onServerInfo(pa_context*, const pa_server_info* info, void* data)
{
    auto* q = static_cast<SourceQuery*>(data);
    if (info)
        q->defaultName = text(info->default_source_name);
    pa_threaded_mainloop_signal(q->loop, 0);
}

// Called once per source and then a last time with eol set, and only that last call wakes the
// waiter. The info is the server connection's and lasts for the callback alone, so sourceInfoOf()
// copies what is kept.
void onSourceInfo(pa_context*, const pa_source_info* info, int eol, void* data)
{
    auto* q = static_cast<SourceQuery*>(data);
    if (eol != 0 || !info) {
        pa_threaded_mainloop_signal(q->loop, 0);
        return;
    }
    q->sources.push_back(sourceInfoOf(*info));
}

struct SuccessQuery {
    pa_threaded_mainloop* loop;
    int success = 0;
};

void onSuccess(pa_context*, int success, void* data)
{
    auto* q = static_cast<SuccessQuery*>(data);
    q->success = success;
    pa_threaded_mainloop_signal(q->loop, 0);
}

// Any event counts, whatever its kind. No signal is sent, since the flag is not waited for but
// read once the answers are in.
void onSourcesChanged(pa_context*, pa_subscription_event_type_t, uint32_t, void* changed)
{
    *static_cast<bool*>(changed) = true;
}

}  // namespace

// The questions of a reading begun ahead: the server's (for its default
// source), the sources', and the subscription that tells whether what they
// answer is still true when it is used.
struct PulseClient::Ahead {
    SourceQuery query;
    // In the order asked: subscription, server, source list. A null entry was not begun or has
    // been handed on, so dropAhead() passes over it.
    pa_operation* ops[3] = {nullptr, nullptr, nullptr};
    bool changed = false;
};

// On a ready connection the reading starts here; otherwise the flag stays set and
// contextStateCallback() starts it when a connection becomes ready.
void PulseClient::readSourcesAhead()
{
    LoopLock lock(loop_);
    readAhead_ = true;
    if (!ahead_ && context_ && pa_context_get_state(context_) == PA_CONTEXT_READY)
        beginReadingAhead();
}

void PulseClient::beginReadingAhead()
{
    ahead_ = std::make_unique<Ahead>();
    ahead_->query.loop = loop_;
    // The subscription first: a change the server makes after answering is
    // told after the answer, so it is seen before the answer is used.
    pa_context_set_subscribe_callback(context_, &onSourcesChanged, &ahead_->changed);
    auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_CARD |
                                                    PA_SUBSCRIPTION_MASK_SERVER);
    ahead_->ops[0] = pa_context_subscribe(context_, mask, nullptr, nullptr);
    ahead_->ops[1] = pa_context_get_server_info(context_, &onServerInfo, &ahead_->query);
    ahead_->ops[2] = pa_context_get_source_info_list(context_, &onSourceInfo, &ahead_->query);
    for (pa_operation* op : ahead_->ops)
        if (!op) {
            // Not begun: the next sources() asks as it would have.
            dropAhead();
            return;
        }
}

// The operations are cancelled and the subscription's callback removed before ahead_ is freed,
// because they hold pointers into it.
void PulseClient::dropAhead()
{
    if (!ahead_)
        return;
    for (pa_operation*& op : ahead_->ops)
        if (op) {
            pa_operation_cancel(op);
            pa_operation_unref(op);
            op = nullptr;
        }
    if (context_) {
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        // A connection that has failed takes no more requests. On a good one the empty mask ends
        // the subscription, and its answer is not waited for.
        if (PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)))
            if (pa_operation* op = pa_context_subscribe(context_, PA_SUBSCRIPTION_MASK_NULL, nullptr, nullptr))
                pa_operation_unref(op);
    }
    ahead_.reset();
}

std::vector<SourceInfo> PulseClient::sources()
{
    LoopLock lock(loop_);
    connect();
    // Cleared only after connect(): a connection made anew in there still sees the flag and begins
    // a reading, which is collected just below.
    readAhead_ = false;
    if (ahead_) {
        // The reading begun ahead, once it is complete: still true unless
        // the server told of a change meanwhile.
        Deadline deadline(loop_);
        bool done = true;
        for (pa_operation*& op : ahead_->ops) {
            pa_operation* asked = op;
            // Emptied before finish(), which releases the operation: if timedOut() follows, its
            // dropAhead() must not release it a second time.
            op = nullptr;
            bool answered = false;
            if (!finish(asked, deadline, &answered))
                timedOut();
            done = done && answered;
        }
        bool usable = done && !ahead_->changed;
        // Moved out before dropAhead() frees it. If a change was reported or a question failed,
        // the result is thrown away and the server is asked again below.
        SourceQuery read = std::move(ahead_->query);
        dropAhead();
        if (usable)
            return defaultFirst(std::move(read.sources), read.defaultName);
    }
    SourceQuery query{loop_, {}, {}};
    // One query at a time: a failure leaves no operation behind that could
    // still call back into this frame.
    Deadline deadline(loop_);
    // Step 0 asks for the default source's name, step 1 for the sources. Both share one deadline,
    // so together they get 2 seconds, not 2 each; connecting has its own.
    for (int step = 0; step < 2; ++step) {
        pa_operation* op = step == 0 ? pa_context_get_server_info(context_, &onServerInfo, &query)
                                     : pa_context_get_source_info_list(context_, &onSourceInfo, &query);
        if (!op)
            failWith("Cannot read the sound server's devices");
        bool done = false;
        if (!finish(op, deadline, &done))
            timedOut();
        if (!done)
            failWith("Cannot read the sound server's devices");
    }
    return defaultFirst(std::move(query.sources), query.defaultName);
}

void PulseClient::setActivePort(const SourceInfo& source, const std::string& port)
{
    LoopLock lock(loop_);
    connect();
    SuccessQuery query{loop_};
    pa_operation* op =
        pa_context_set_source_port_by_name(context_, source.name.c_str(), port.c_str(), &onSuccess, &query);
    std::string what = "Cannot choose the input \"" + port + "\" of \"" + source.description + "\"";
    if (!op)
        failWith(what);
    Deadline deadline(loop_);
    if (!finish(op, deadline))
        timedOut();
    // success starts at 0 and is set by the server's answer, so this covers a refusal as well as
    // an operation that ended without one.
    if (!query.success)
        failWith(what);
}

namespace {

// Needs nothing but the loop to signal: answers() goes by the operation's state and not by what
// the server said.
void onServerAnswer(pa_context*, const pa_server_info*, void* loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

}  // namespace

bool PulseClient::answers()
{
    LoopLock lock(loop_);
    if (!context_ || pa_context_get_state(context_) != PA_CONTEXT_READY)
        return false;
    pa_operation* op = pa_context_get_server_info(context_, &onServerAnswer, loop_);
    if (!op)
        return false;
    Deadline deadline(loop_);
    return finish(op, deadline);
}

std::unique_ptr<RecordStream> PulseClient::record(const SourceInfo& source, SampleType sampleType, int rate,
                                                  int channels, RecordStream::DataHandler onData,
                                                  RecordStream::EndHandler onEnd)
{
    // The layout of the samples the stream delivers.
    pa_sample_spec layout;
    layout.format = sampleFormatOf(sampleType);
    layout.rate = static_cast<uint32_t>(rate);
    layout.channels = static_cast<uint8_t>(channels);
    // The int values are checked along with the layout because the casts above can hide a bad one:
    // 258 channels would become 2 in a uint8_t and look valid.
    if (rate <= 0 || channels <= 0 || channels > static_cast<int>(PA_CHANNELS_MAX) || !pa_sample_spec_valid(&layout))
        throw Error("The sound server cannot record at " + std::to_string(rate) + " Hz with " +
                    std::to_string(channels) + " channels.");
    pa_channel_map map;
    pa_channel_map_init_auto(&map, layout.channels, PA_CHANNEL_MAP_DEFAULT);

    LoopLock lock(loop_);
    connect();
    // The constructor is private, which make_unique cannot reach. A throw below destroys the
    // stream while this function still holds the lock; its close() then takes the lock again on
    // the same thread, which works because the loop's lock is recursive.
    std::unique_ptr<RecordStream> rs(new RecordStream(*this));
    rs->stream_ = pa_stream_new(context_, "Recording", &layout, &map);
    if (!rs->stream_)
        failWith("Cannot record from \"" + source.description + "\"");
    // Data may come before the connection is reported ready: the handler
    // is in place first, so not a byte is dropped.
    rs->onData_ = std::move(onData);
    pa_stream_set_state_callback(rs->stream_, &RecordStream::stateCallback, rs.get());
    pa_stream_set_read_callback(rs->stream_, &RecordStream::readCallback, rs.get());

    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(-1);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    // For 16-bit stereo at 48000 Hz a frame has 4 bytes: 20 ms are 3840 bytes, the first 250 ms
    // are 48000, and a long fragment of 100 ms is 19200.
    attr.fragsize = static_cast<uint32_t>(pa_usec_to_bytes(kFirstFragmentUsec, &layout));
    rs->firstBytesLeft_ = pa_usec_to_bytes(kFirstFragmentsUsec, &layout);
    rs->fragmentBytes_ = static_cast<uint32_t>(pa_usec_to_bytes(kFragmentUsec, &layout));
    // Not moved elsewhere when the source goes away: the recording ends.
    auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(rs->stream_, source.name.c_str(), &attr, flags) < 0)
        failWith("Cannot record from \"" + source.description + "\"");
    Deadline deadline(loop_);
    for (;;) {
        pa_stream_state_t state = pa_stream_get_state(rs->stream_);
        if (state == PA_STREAM_READY)
            break;
        if (!PA_STREAM_IS_GOOD(state))
            failWith("Cannot record from \"" + source.description + "\"");
        if (!wait(deadline)) {
            // The stream is closed while its context still exists, since timedOut() drops the
            // connection.
            rs->closeLocked();
            timedOut();
        }
    }
    // Set only once the stream is ready: a failure while opening is thrown to the caller and not
    // reported through onEnd as well.
    rs->onEnd_ = std::move(onEnd);
    return rs;
}

// ---------------------------------------------------------------------------

RecordStream::RecordStream(PulseClient& client) : client_(client) {}

RecordStream::~RecordStream()
{
    close();
}

// Takes the lock through client_ even when the stream is closed already, so the client must
// outlive its streams.
void RecordStream::close()
{
    LoopLock lock(client_.loop_);
    closeLocked();
}

bool RecordStream::sourceSuspended()
{
    LoopLock lock(client_.loop_);
    // Asked only of a ready stream. The comparison with 1 makes a negative result, an error, count
    // as not suspended.
    return stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY && pa_stream_is_suspended(stream_) == 1;
}

void RecordStream::closeLocked()
{
    if (!stream_)
        return;
    // These last bytes reach onData_ on the closing thread, with the lock held, and not on the
    // loop's thread.
    readAvailable();
    // Removed before disconnecting, so that a stream closed on purpose does not report its end
    // through onEnd_.
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)))
        pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

void RecordStream::stateCallback(pa_stream* s, void* data)
{
    auto* self = static_cast<RecordStream*>(data);
    pa_stream_state_t state = pa_stream_get_state(s);
    // ended_ is set before the handler runs, so the end is reported once even if the state changes
    // again. The context's state tells the causes apart: if it is still ready, the stream alone
    // was lost.
    if (!PA_STREAM_IS_GOOD(state) && self->onEnd_ && !self->ended_) {
        self->ended_ = true;
        pa_context* c = pa_stream_get_context(s);
        self->onEnd_(!c || pa_context_get_state(c) != PA_CONTEXT_READY ? StreamLoss::Connection : StreamLoss::Device);
    }
    pa_threaded_mainloop_signal(self->client_.loop_, 0);
}

void RecordStream::readCallback(pa_stream*, size_t, void* data)
{
    static_cast<RecordStream*>(data)->readAvailable();
}

void RecordStream::readAvailable()
{
    // Fragment by fragment until peek finds nothing more (no data and no
    // hole: bytes 0).
    while (stream_) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(stream_, &data, &bytes) < 0 || bytes == 0)
            break;
        if (onData_)
            onData_(data, bytes);
        // A hole is dropped like data, or the next peek would find it again.
        pa_stream_drop(stream_);
        if (firstBytesLeft_ > 0) {
            // The smaller of the two is taken, as an unsigned count would wrap below zero. With
            // 48000 bytes to go and fragments of 3840, twelve leave 1920; the thirteenth brings it
            // to 0 and asks for long fragments, once, since the outer test then fails.
            firstBytesLeft_ -= std::min(firstBytesLeft_, bytes);
            if (firstBytesLeft_ == 0)
                askForLongFragments();
        }
    }
}

// If the request cannot be made, the stream goes on with the fragments it has.
void RecordStream::askForLongFragments()
{
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(-1);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = fragmentBytes_;
    // Nothing waits for the answer: the fragments grow when the server has
    // made the change.
    if (pa_operation* op = pa_stream_set_buffer_attr(stream_, &attr, nullptr, nullptr))
        pa_operation_unref(op);
}

}  // namespace quorvel::engine
