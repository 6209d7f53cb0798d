// Runs a fuzz target without libFuzzer (for compilers that lack it): random
// inputs for a bounded time or number of runs, or the files named on the
// command line once each. Takes the libFuzzer options the scripts use:
//   -max_total_time=SECONDS  -runs=N  -seed=N  -max_len=BYTES
// Other options starting with '-' are ignored. When an input fails (a
// sanitizer report, an abort, a crash), its own seed is printed, so it can be
// run again alone with -input_seed=S.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Sanitizer runtimes call this back before they end the process.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

volatile long long g_inputSeed = -1;

void reportSeed()
{
    char line[96];
    int n = std::snprintf(line, sizeof line, "\nrandom driver: failing input: -input_seed=%lld\n", g_inputSeed);
    if (n > 0 && write(2, line, size_t(n)) < 0)
        return;
}

void onSignal(int sig)
{
    reportSeed();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

bool option(const char* arg, const char* name, long long* value)
{
    size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0 || arg[n] != '=')
        return false;
    *value = std::atoll(arg + n + 1);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    long long seconds = 10, runs = -1, seed = -1, maxLen = 1024, inputSeed = -1;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (option(a, "-max_total_time", &seconds) || option(a, "-runs", &runs) || option(a, "-seed", &seed) ||
            option(a, "-max_len", &maxLen) || option(a, "-input_seed", &inputSeed))
            continue;
        if (a[0] != '-')
            files.push_back(a);
    }
    LLVMFuzzerInitialize(&argc, &argv);
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(reportSeed);
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(sig, onSignal);

    if (!files.empty()) {
        for (const std::string& name : files) {
            std::ifstream in(name, std::ios::binary);
            std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::printf("random driver: replaying %s (%zu bytes)\n", name.c_str(), data.size());
            LLVMFuzzerTestOneInput(data.data(), data.size());
        }
        return 0;
    }

    std::vector<uint8_t> data;
    auto make = [&](uint64_t from) {
        std::mt19937_64 bytes(from);
        data.resize(size_t(bytes() % uint64_t(maxLen + 1)));
        for (uint8_t& b : data)
            b = uint8_t(bytes());
    };
    if (inputSeed >= 0) {
        g_inputSeed = inputSeed;
        make(uint64_t(inputSeed));
        LLVMFuzzerTestOneInput(data.data(), data.size());
        return 0;
    }

    if (seed < 0)
        seed = std::chrono::steady_clock::now().time_since_epoch().count() & 0x7FFFFFFF;
    std::printf("random driver: seed %lld, %lld s\n", seed, seconds);
    std::mt19937_64 master(static_cast<uint64_t>(seed));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    long long done = 0;
    while ((runs < 0 || done < runs) && std::chrono::steady_clock::now() < end) {
        const uint64_t next = master() & 0x7FFFFFFFFFFFFFFFull;
        g_inputSeed = (long long)next;
        make(next);
        LLVMFuzzerTestOneInput(data.data(), data.size());
        ++done;
    }
    std::printf("random driver: %lld inputs, no failure\n", done);
    return 0;
}
