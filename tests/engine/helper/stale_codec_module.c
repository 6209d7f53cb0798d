/* A codec module of another version than the program's, in C as any module
 * may be: the engine must refuse it rather than call into a table whose
 * functions it does not know. */
#include "codec_module.h"

static const struct quorvel_codecs stale = {QUORVEL_CODECS_VERSION + 1, 0, 0, 0, 0, 0, 0, 0, 0};

__attribute__((visibility("default"))) const struct quorvel_codecs* quorvel_codecs_interface(void)
{
    return &stale;
}
