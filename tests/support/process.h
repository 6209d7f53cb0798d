// Starting helper programs (the sound server's tools, ffmpeg, the recording
// helper) from tests and benchmarks.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// Starts a program found on PATH (args[0]) with the arguments after it and
// the extra environment entries env ("NAME=value"). Its standard output goes
// to a pipe whose reading end is put in *stdoutFd. Returns the child's pid,
// or -1 when no pipe could be made; a program that cannot be started exits
// with status 127.
pid_t spawn(const std::vector<std::string>& args, int* stdoutFd, const std::vector<std::string>& env = {});

// Likewise, with standard output written to an existing file, device or fifo
// (opened in the child, so opening a fifo does not block the caller).
pid_t spawnWritingTo(const std::vector<std::string>& args, const std::string& path);

// Reads one line (without its newline) from a child's output; what was read
// until the end of the output when no newline comes.
std::string readLine(int fd);

// Loads a pipe source into the sound server with pactl: named and described
// as given, reading mono s16 samples at 44100 Hz from the fifo (which the
// server makes). The module's index, or "" when pactl failed.
std::string loadPipeSource(const std::string& name, const std::string& description, const std::string& fifo);

}  // namespace testsupport
