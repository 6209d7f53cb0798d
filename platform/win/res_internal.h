// Shared between the res_*.cpp sources: the program's module, registered
// modules and resource file lookup.
#pragma once

#include "winres.h"

#include <QString>

class QIODevice;
class QImage;

namespace platform::res {

// The handle of the program's own module.
HMODULE programModule();
// True for the program's module or NULL (which means it to the loaders).
bool isProgram(HMODULE module);
// The cursor resource of a registered module, or NULL.
HCURSOR moduleCursor(HMODULE module, UINT id);

// A shared copy of an icon or cursor (DestroyIcon leaves it).
HICON sharedCopy(HICON icon);

// The path of a resource file of the program: "<kind>/<name>.<ext>" under the
// added directories, then under ":/res". Empty when there is none.
QString resourceFile(const char* kind, LPCSTR name, const char* ext);

}  // namespace platform::res

namespace platform {

// Reads an image of that format ("bmp", "png") without offering it to Qt's
// image plugins; false when it is not one.
bool readImage(QIODevice& device, const char* format, QImage& image);
bool readImage(const QString& path, const char* format, QImage& image);

}  // namespace platform
