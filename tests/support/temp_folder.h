// The folder for the files a test or benchmark writes: the run's own
// temporary folder (TMPDIR, which scripts/services.sh sets for each run), so
// that runs side by side never share a file; /tmp without one.
#pragma once

#include <cstdlib>
#include <string>

namespace testsupport {

inline std::string tempFolder()
{
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

}  // namespace testsupport
