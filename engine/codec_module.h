/* The codec module's interface, between the engine and the module that it
 * loads when a WMA or MP3 recording first needs one (see encoder_loader.cpp).
 * Plain C on purpose: the module and the engine may differ in their C++
 * runtime, so no class, exception, standard string or allocation crosses
 * between them. The module hands out a table of functions; an encoder is an
 * opaque handle that the module allocates and frees; a failure is a status
 * of -1 and a text that the handle owns.
 *
 * Calls on one handle come from one thread at a time. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The one symbol the engine looks up: a function that returns the table. */
#define QUORVEL_CODECS_ENTRY "quorvel_codecs_interface"

/* Raised whenever the table or the meaning of a call changes: the engine
 * loads no module of another version. */
#define QUORVEL_CODECS_VERSION 1

/* The output formats the module writes; the numbers are the engine's. */
enum { QUORVEL_CODECS_WMA = 1, QUORVEL_CODECS_MP3 = 2 };

struct quorvel_codecs_params {
    int format;      /* QUORVEL_CODECS_WMA or QUORVEL_CODECS_MP3 */
    int sample_rate; /* hertz */
    int channels;    /* 1 or 2; the input is interleaved 32-bit float */
    int bit_rate;    /* bits per second */
};

typedef struct quorvel_codecs_encoder quorvel_codecs_encoder;

/* Every call that returns int returns 0 when it did its work and -1 when it
 * failed; then error() says why, in a sentence fit for the user. */
struct quorvel_codecs {
    int version; /* QUORVEL_CODECS_VERSION */
    /* A handle with no encoder in it yet; NULL when out of memory. */
    quorvel_codecs_encoder* (*create)(void);
    /* Checks the parameters, then creates the file and writes its header.
     * After a failure no file is left and the handle takes no more data. */
    int (*open)(quorvel_codecs_encoder* encoder, const struct quorvel_codecs_params* params, const char* path);
    /* Encodes and writes; data that do not fill a whole frame yet are kept. */
    int (*write)(quorvel_codecs_encoder* encoder, const void* data, size_t bytes);
    /* Silence of that many input bytes. */
    int (*write_silence)(quorvel_codecs_encoder* encoder, size_t bytes);
    /* Encodes what is left, writes the trailer and closes the file. */
    int (*finish)(quorvel_codecs_encoder* encoder);
    /* Samples (per channel) taken in so far. */
    long long (*samples_written)(const quorvel_codecs_encoder* encoder);
    /* The last failure's text, owned by the handle: valid until the next
     * call on it. Empty when nothing failed. */
    const char* (*error)(const quorvel_codecs_encoder* encoder);
    /* Frees the handle; a file not finished is closed as it stands. */
    void (*destroy)(quorvel_codecs_encoder* encoder);
};

typedef const struct quorvel_codecs* (*quorvel_codecs_entry)(void);

#ifdef __cplusplus
}
#endif
