// The connection to the sound server that CaptureEngine::connectAhead()
// begins before any engine is made, held for the first engine made
// afterwards.
#pragma once

#include "pulse_client.h"

#include <memory>

namespace quorvel::engine {

// Begins a connection, and a reading of the sources, on a thread of its own,
// unless one is already held.
void beginEarlyConnection();

// The connection begun ahead, for the engine that asks first; null when none
// was begun, or it could not be begun, or it was begun for another server
// than the one this process would connect to now (PULSE_SERVER was changed
// since). Waits for what is left of its beginning (a thread starting, not
// the server).
std::unique_ptr<PulseClient> adoptEarlyConnection();

}  // namespace quorvel::engine
