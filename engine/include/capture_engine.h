// The capture control's engine: a typed API over the sound server (devices,
// their ports) and the encoders (WAV, WMA, MP3). It records on threads of its
// own between start() and stop(). No automation here; the adapter in control/
// serves it.
#pragma once

#include "error.h"
#include "recording_settings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::engine {

class PulseClient;

class CaptureEngine {
public:
    // Called on one of the engine's threads when a recording ends by itself,
    // with the reason, after the file has been finished.
    using EndHandler = std::function<void(const std::string& reason)>;
    // Called on one of the engine's threads when the device list, or the
    // ports of a device, may have changed on the server.
    using ListsChangedHandler = std::function<void()>;

    // Begins, on a thread of its own, what the first engine made afterwards
    // needs first: the connection to the sound server, and a reading of its
    // sources, which that engine's first devices() returns unless the server
    // has told of a change since. Reports nothing: an engine that finds no
    // connection made makes its own, and its calls fail as they would have.
    // A connection that no engine took is closed when the program ends.
    static void connectAhead();

    CaptureEngine();
    // An engine on the given connection to the sound server instead of one
    // of its own.
    explicit CaptureEngine(std::unique_ptr<PulseClient> server);
    // Finalises a running recording as stop() does.
    ~CaptureEngine();

    CaptureEngine(const CaptureEngine&) = delete;
    CaptureEngine& operator=(const CaptureEngine&) = delete;

    // The sound server's sources (monitors included) by description, the
    // default source first. The engine keeps this list: a device index of a
    // later start or pins() call means the source at that place in it, and
    // no other. While the engine follows the server's devices and has read
    // them since the last change, this and pins() list that reading without
    // asking the server again. Throws Error when no sound server answers.
    std::vector<std::string> devices();
    // The ports of a device (an index in the device list last read, -1 for
    // the default source) by description; empty for a device without ports.
    // A port whose jack is empty is left out, unless it is the active one.
    // The engine keeps this list as well, for the pin index of a start.
    std::vector<std::string> pins(int deviceIndex);
    // The identity of the device at an index of the device list last read,
    // and of the port at an index of the pin list last read: the server's
    // own name for it, which stays the same while the device is there (two
    // devices may share a description, never a name). Reads nothing from
    // the server; throws Error for an index outside the list.
    std::string deviceId(int index) const;
    std::string pinId(int index) const;
    // The fixed table of WMA encoder settings, from high to low quality.
    std::vector<std::string> wmaProfiles();

    // Checks the settings, opens the record stream and the file, and returns
    // while recording goes on. Throws Error when the recording cannot begin:
    // a setting out of range, a device that is gone, an output file that
    // cannot be made or is in use. A start while recording first finishes
    // the running recording.
    void start(const RecordingSettings& settings);
    // Drains the stream, finalises and closes the file. Does nothing when idle.
    void stop();
    bool recording() const;

    // Errors that happen on the engine's threads (write error, disk full,
    // file removed, source or server vanished, server stalled) end the
    // recording cleanly, keep what was written, are reported to the end
    // handler, and are thrown once by the next call of any of the methods
    // above (recording() excepted).
    void setEndHandler(EndHandler handler);

    // Follows the server's devices from now on: the handler is called, once
    // for a burst of changes and a few times a second at most, when a device
    // came or went, a device's ports changed, the default device changed, or
    // a server came up. At the start it is called once the devices have
    // been read, unless they match what devices() or pins() last handed out
    // (a window that has just filled its lists is not told to fill them
    // again). A server that goes away is connected to again when it is back.
    // The handler must not call the engine (it runs on the engine's sound
    // server thread). A null handler stops following.
    void setListsChangedHandler(ListsChangedHandler handler);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quorvel::engine
