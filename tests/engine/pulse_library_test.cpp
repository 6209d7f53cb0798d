// Without the sound server's client library (libpulse, which the engine loads
// when it first needs the server) the calls that need the server fail with an
// Error that says so, where they fail without a server, and no file is made.
// The library is hidden from the record helper in a mount namespace of its
// own.
#include "engine_support.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

using namespace enginetest;

namespace {

TEST(NoClientLibrary, TheCallsThatNeedTheServerSaySoAndMakeNoFile)
{
    std::string library = run("ldconfig -p | awk '$1 == \"libpulse.so.0\" { print $NF; exit }'");
    while (!library.empty() && library.back() == '\n')
        library.pop_back();
    ASSERT_FALSE(library.empty()) << "the loader does not know libpulse.so.0";
    int status = 0;
    run("unshare -rm mount --bind /dev/null " + quote(library) + " 2>&1", &status);
    if (status != 0)
        GTEST_SKIP() << "cannot hide a library here (no user namespaces)";

    ScratchDir dir;
    struct Case {
        const char* name;
        const char* arguments;  // after the file and the format
    };
    const Case cases[] = {
        {"the device list", "device=0"},
        {"a start", "seconds=0.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("none.wav");
        std::string output = run("unshare -rm sh -c 'mount --bind /dev/null \"$0\" && exec \"$@\"' " + quote(library) +
                                     " " + quote(QUORVEL_RECORD_HELPER) + " " + quote(file) + " 0 " + c.arguments +
                                     " 2>&1",
                                 &status);
        EXPECT_NE(status, 0);
        EXPECT_NE(output.find("Cannot use the sound server: its client library libpulse.so.0 could not be loaded ("),
                  std::string::npos)
            << output;
        EXPECT_NE(access(file.c_str(), F_OK), 0) << "a file was made";
    }
}

}  // namespace
