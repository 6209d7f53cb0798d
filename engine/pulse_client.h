// The sound server, through libpulse's threaded main loop: its sources and
// their ports, switching a source's active port, and record streams whose data
// are handed to a callback on the main loop's thread. No call waits for the
// server longer than kServerTimeoutMs: a server that does not answer by then
// is an Error that says so.
#pragma once

#include "formats.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_operation;
struct pa_stream;
struct pa_source_info;

namespace quorvel::engine {

// How long a call waits for the sound server's answer.
inline constexpr int kServerTimeoutMs = 2000;

struct SourcePort {
    std::string name;
    std::string description;
};

struct SourceInfo {
    std::string name;
    std::string description;
    std::vector<SourcePort> ports;
    std::string activePort;
};

// A port as the server describes it, with what it knows of its jack.
struct PortReading {
    enum class Jack { Unknown, Empty, Plugged };
    std::string name;
    std::string description;
    Jack jack = Jack::Unknown;
};

// The ports of a source as they are listed, in the server's order: a port
// whose jack is known to be empty (a headset not plugged in) is left out
// unless it is the active one.
std::vector<SourcePort> listedPorts(const std::vector<PortReading>& ports, const std::string& activePort);
// One source as the server describes it, as it is listed (listedPorts).
SourceInfo sourceInfoOf(const pa_source_info& info);
// The sources with the default source first, the rest in the server's order.
std::vector<SourceInfo> defaultFirst(std::vector<SourceInfo> sources, const std::string& defaultName);

class PulseClient;

// Why a record stream died by itself: the connection to the server was lost,
// or the server ended the stream (its source went away).
enum class StreamLoss { Connection, Device };

// A record stream. Handlers run on the main loop's thread: onData with the
// bytes delivered (data null for a hole of that many bytes), onEnd once when
// the stream dies by itself, with the cause.
class RecordStream {
public:
    using DataHandler = std::function<void(const void* data, size_t bytes)>;
    using EndHandler = std::function<void(StreamLoss why)>;

    ~RecordStream();  // closes
    // Hands over what the server has already delivered, then disconnects.
    // Safe to call from any thread but the main loop's, more than once.
    void close();
    // Whether the server has suspended the stream's source (an idle or
    // paused device): it delivers nothing until the source resumes. From any
    // thread but the main loop's.
    bool sourceSuspended();

private:
    friend class PulseClient;
    explicit RecordStream(PulseClient& client);
    static void stateCallback(pa_stream* s, void* self);
    static void readCallback(pa_stream* s, size_t bytes, void* self);
    void readAvailable();
    void askForLongFragments();  // on the main loop's thread
    void closeLocked();          // with the main loop's lock held

    PulseClient& client_;
    pa_stream* stream_ = nullptr;
    DataHandler onData_;
    EndHandler onEnd_;
    bool ended_ = false;
    // The short first fragments still to come, and the long ones' size.
    size_t firstBytesLeft_ = 0;
    uint32_t fragmentBytes_ = 0;
};

// The engine's connection to the sound server. The source list and the
// choice of a port can be overridden, so that a test can give the engine
// sources with ports that the test's server cannot make.
class PulseClient {
public:
    PulseClient();
    virtual ~PulseClient();
    PulseClient(const PulseClient&) = delete;
    PulseClient& operator=(const PulseClient&) = delete;

    // Begins connecting to the server without waiting for it: the next call
    // finds the connection made, or waits only for what is left of it. A
    // failure is not reported here; the next call connects again.
    void connectAhead();
    // Once connected (now, or when a connection begun ahead is made), reads
    // the sources for the next sources() call, which then returns them
    // without asking again, unless the server has told of a change to its
    // sources, cards or default source since.
    void readSourcesAhead();

    // The sources (monitors included), the default source first, the rest in
    // the server's order. Throws Error when no server can be reached.
    virtual std::vector<SourceInfo> sources();
    // Whether the server answers a round trip within kServerTimeoutMs, on
    // the connection as it is (which stays, answer or not): tells a server
    // that has stopped from a source that has nothing to deliver.
    bool answers();
    // Makes the port the source's active one.
    virtual void setActivePort(const SourceInfo& source, const std::string& port);
    // Opens a record stream on the source with the sample type, rate and
    // channel count, delivering fragments of about 20 ms for the first
    // quarter second and of about 100 ms after it. Throws Error when the
    // server refuses.
    std::unique_ptr<RecordStream> record(const SourceInfo& source, SampleType sampleType, int rate, int channels,
                                         RecordStream::DataHandler onData, RecordStream::EndHandler onEnd);

    // Cuts short what a call waits for now, and makes every later wait end
    // at once (the call then fails as with a server that does not answer):
    // for a client that is being let go while another thread may be in a
    // call. Any thread but the main loop's.
    void interrupt();

    // The main loop this client's connection runs on (running from
    // construction to destruction); others may add their own connections
    // and events to it, with its lock held.
    pa_threaded_mainloop* loop() const { return loop_; }

private:
    friend class RecordStream;
    class Deadline;
    struct Ahead;
    void connect();  // with the lock held
    // Makes a new context and asks it to connect; false when that could not
    // be begun (context_ is then null when out of memory, else kept for its
    // error). With the lock held.
    bool beginConnect();
    // Waits, within the time limit, until the connection being made is ready
    // (true) or has failed (false). With the lock held.
    bool waitReady();
    void disconnect();
    // Asks the server for its sources, watching for changes meanwhile, on
    // the ready connection (see readSourcesAhead); with the lock held.
    void beginReadingAhead();
    // Lets go of a reading begun ahead, used or not; with the lock held.
    void dropAhead();
    // Waits for the main loop's next signal, with the lock held; false once
    // the deadline has passed.
    bool wait(Deadline& deadline);
    // Waits, within the deadline, for an operation to end, cancels it if it
    // is still running then, and lets it go. Whether it ended in time; *done
    // (when given) whether it ended done rather than failed or cancelled.
    bool finish(pa_operation* op, Deadline& deadline, bool* done = nullptr);
    // Drops the connection, which the server left without an answer, and
    // throws the Error that says so.
    [[noreturn]] void timedOut();
    [[noreturn]] void failWith(const std::string& what);  // adds the server's reason
    static void contextStateCallback(pa_context* c, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    bool readAhead_ = false;  // readSourcesAhead() was asked and not yet used
    bool interrupted_ = false;
    std::unique_ptr<Ahead> ahead_;
};

}  // namespace quorvel::engine
