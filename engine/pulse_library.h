// libpulse, loaded when the engine first needs the sound server rather than
// when the program starts: the library and what it brings with it are mapped
// on the thread that begins the connection (see early_connection.h), not on
// the way to the program's first window. The engine calls libpulse through
// the table below, one entry per function it uses, typed from libpulse's own
// declarations.
#pragma once

#include <pulse/pulseaudio.h>

namespace quorvel::engine {

// Lists the functions once and applies X to them, so that the table's members below and the
// lookups in load() come from the same names and cannot drift apart. X must bring its own
// punctuation, since the entries are separated by spaces alone. A name has to be both declared in
// libpulse's headers and exported by the library, because load() asks dlsym for it by its
// spelling: a macro or an inline function cannot stand here. One name the library lacks makes
// loadPulseLibrary() throw for the whole table, so a new entry raises what is demanded of the
// installed library.
#define QUORVEL_PULSE_FUNCTIONS(X)                                                                                     \
    X(pa_channel_map_init_auto)                                                                                        \
    X(pa_context_connect)                                                                                              \
    X(pa_context_disconnect)                                                                                           \
    X(pa_context_errno)                                                                                                \
    X(pa_context_get_server)                                                                                           \
    X(pa_context_get_server_info)                                                                                      \
    X(pa_context_get_source_info_list)                                                                                 \
    X(pa_context_get_state)                                                                                            \
    X(pa_context_new)                                                                                                  \
    X(pa_context_set_source_port_by_name)                                                                              \
    X(pa_context_set_state_callback)                                                                                   \
    X(pa_context_set_subscribe_callback)                                                                               \
    X(pa_context_subscribe)                                                                                            \
    X(pa_context_unref)                                                                                                \
    X(pa_gettimeofday)                                                                                                 \
    X(pa_operation_cancel)                                                                                             \
    X(pa_operation_get_state)                                                                                          \
    X(pa_operation_unref)                                                                                              \
    X(pa_sample_spec_valid)                                                                                            \
    X(pa_stream_connect_record)                                                                                        \
    X(pa_stream_disconnect)                                                                                            \
    X(pa_stream_drop)                                                                                                  \
    X(pa_stream_get_context)                                                                                           \
    X(pa_stream_get_state)                                                                                             \
    X(pa_stream_new)                                                                                                   \
    X(pa_stream_peek)                                                                                                  \
    X(pa_stream_readable_size)                                                                                         \
    X(pa_stream_set_read_callback)                                                                                     \
    X(pa_stream_set_state_callback)                                                                                    \
    X(pa_stream_unref)                                                                                                 \
    X(pa_strerror)                                                                                                     \
    X(pa_threaded_mainloop_free)                                                                                       \
    X(pa_threaded_mainloop_get_api)                                                                                    \
    X(pa_threaded_mainloop_lock)                                                                                       \
    X(pa_threaded_mainloop_new)                                                                                        \
    X(pa_threaded_mainloop_signal)                                                                                     \
    X(pa_threaded_mainloop_start)                                                                                      \
    X(pa_threaded_mainloop_stop)                                                                                       \
    X(pa_threaded_mainloop_unlock)                                                                                     \
    X(pa_threaded_mainloop_wait)                                                                                       \
    X(pa_timeval_add)                                                                                                  \
    X(pa_usec_to_bytes)

// The one instance that the functions below hand out has static storage in pulse_library.cpp.
// load() fills it under std::call_once, and callers read it without a lock after that, which holds
// only as long as nothing writes to it later. pulse() returns the same table with no check: before
// a successful load its entries can be null, and calling through a null one is undefined
// behaviour.
struct PulseLibrary {
// For pa_strerror this gives a member pa_strerror of type decltype(&::pa_strerror), so member and
// function share a name. The leading :: takes the type from libpulse's global declaration rather
// than from the member being declared. decltype does not evaluate its operand, so naming the
// function here creates no link-time reference to libpulse. The null initializer is what remains
// when dlopen fails, as load() then returns before any lookup.
#define QUORVEL_PULSE_ENTRY(name) decltype(&::name) name = nullptr;
    // A call through pulse() to a function absent from the list fails to compile, instead of
    // failing at run time. The helper macro is undefined right after this use, while the list
    // itself stays defined because load() expands it again with a macro of its own.
    QUORVEL_PULSE_FUNCTIONS(QUORVEL_PULSE_ENTRY)
#undef QUORVEL_PULSE_ENTRY
};

// Loads libpulse once for the process and returns its table; throws Error,
// the same each time, when the library cannot be loaded or lacks a function.
const PulseLibrary& loadPulseLibrary();

// The table, once loadPulseLibrary() has returned (a sound server client
// exists only after it has).
const PulseLibrary& pulse();

}  // namespace quorvel::engine
