#include "pulse_library.h"

#include "error.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace quorvel::engine {
namespace {

// The library's name with its ABI version: the one the headers describe.
constexpr const char* kLibraryName = "libpulse.so.0";

PulseLibrary g_library;
std::string g_failure;  // why it could not be loaded; empty once loaded
std::once_flag g_loaded;

void load()
{
    // Kept loaded for the life of the process: its threads and the
    // connections made on them may last until the end.
    void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        g_failure = std::string("Cannot use the sound server: its client library ") + kLibraryName +
                    " could not be loaded (" + (why ? why : "unknown reason") + ").";
        return;
    }
    std::string missing;
#define QUORVEL_PULSE_LOOKUP(name)                                                                                     \
    g_library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                                        \
    if (!g_library.name)                                                                                               \
        missing += std::string(missing.empty() ? "" : ", ") + #name;
    QUORVEL_PULSE_FUNCTIONS(QUORVEL_PULSE_LOOKUP)
#undef QUORVEL_PULSE_LOOKUP
    if (!missing.empty())
        g_failure = std::string("Cannot use the sound server: its client library ") + kLibraryName +
                    " lacks " + missing + ".";
}

}  // namespace

const PulseLibrary& loadPulseLibrary()
{
    std::call_once(g_loaded, load);
    if (!g_failure.empty())
        throw Error(g_failure);
    return g_library;
}

const PulseLibrary& pulse()
{
    return g_library;
}

}  // namespace quorvel::engine
