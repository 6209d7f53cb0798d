/*
 * Starts child processes with fork and exec, and runs pactl through popen. Both spawn functions
 * redirect descriptor 1 in the child before execute replaces it with the program. Waiting for the
 * pid and closing the descriptor from spawn are left to the caller.
 */
#include "process.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

namespace {

// In the child: puts the environment entries in place and runs the program.
[[noreturn]] void execute(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    // putenv keeps the pointer, not a copy, so the strings in env must live until execvp.
    for (const auto& e : env)
        putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Unlike exit, _exit does not run the exit handlers or flush the stdio buffers inherited from
    // the parent.
    _exit(127);
}

}  // namespace

pid_t spawn(const std::vector<std::string>& args, int* stdoutFd, const std::vector<std::string>& env)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execute(args, env);
    }
    // With this end still open in the parent, a reader would never see the end of the child's
    // output.
    close(fds[1]);
    *stdoutFd = fds[0];
    return pid;
}

pid_t spawnWritingTo(const std::vector<std::string>& args, const std::string& path)
{
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(path.c_str(), O_WRONLY);
        if (fd < 0)
            _exit(127);
        dup2(fd, 1);
        close(fd);
        execute(args, {});
    }
    return pid;
}

std::string readLine(int fd)
{
    std::string line;
    char c;
    // Reading byte by byte leaves what follows the newline in the pipe for the next call.
    while (read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

std::string loadPipeSource(const std::string& name, const std::string& description, const std::string& fifo)
{
    std::string cmd = "pactl load-module module-pipe-source source_name=" + name + " file=" + fifo +
                      " format=s16le rate=44100 channels=1 source_properties=device.description=" + description;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return "";
    char buf[64] = {};
    bool read = std::fgets(buf, sizeof buf, p) != nullptr;
    pclose(p);
    std::string module = read ? buf : "";
    while (!module.empty() && std::isspace(static_cast<unsigned char>(module.back())))
        module.pop_back();
    // Only text starting with a digit passes as an index: "23\n" is trimmed to "23".
    return !module.empty() && std::isdigit(static_cast<unsigned char>(module[0])) ? module : "";
}

}  // namespace testsupport
