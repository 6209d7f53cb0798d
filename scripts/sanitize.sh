#!/usr/bin/env bash
# The sanitizer stage: builds the whole project in its own folder with
# AddressSanitizer and UndefinedBehaviorSanitizer, then runs the whole suite
# with leak detection on through scripts/test.sh (same services), and with it
# the dispatch fuzzer for QUORVEL_FUZZ_SECONDS (60) seconds. Any memory error,
# undefined behaviour, leak or fuzzer finding fails the stage.
#
# clang builds it, with libFuzzer; without clang, g++ builds it and the
# fuzzer is a bounded random loop. Arguments go to ctest, as with test.sh.
# The packaging tests are left out: they install and package the build, and
# a sanitizer build is neither installed nor shipped.
#
# Leak reports from inside third-party libraries are suppressed in
# scripts/lsan.supp, each with its reason; the project's own leaks are not.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

export QUORVEL_BUILD_DIR=${QUORVEL_SANITIZE_BUILD_DIR:-$here/build-sanitize}
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
fuzz_args="-DQUORVEL_FUZZ_SECONDS=${QUORVEL_FUZZ_SECONDS:-60}"
# Warnings are errors with clang, the compiler this stage is built for; g++'s
# flow warnings can change with sanitizer instrumentation, and that fallback
# is not what CI runs, so there they stay warnings.
werror=OFF
if command -v clang++ >/dev/null && command -v clang >/dev/null; then
  export CC=clang CXX=clang++
  # The libraries are instrumented for the fuzzer's coverage too. The
  # sanitizer runtime is the shared one, as g++ links it, so the codec module
  # (a shared object that must resolve every symbol) finds it.
  sanitizers="$sanitizers -fsanitize=fuzzer-no-link"
  runtime_dir=$(dirname "$(clang++ -print-file-name=libclang_rt.asan-x86_64.so)")
  export LDFLAGS="-fsanitize=address,undefined -shared-libasan -Wl,-rpath,$runtime_dir"
  fuzz_args="$fuzz_args -DQUORVEL_LIBFUZZER=ON"
  werror=ON
else
  export CC=gcc CXX=g++
  export LDFLAGS="-fsanitize=address,undefined"
fi
export CFLAGS="$sanitizers" CXXFLAGS="$sanitizers"
# With clang, warnings are errors here as in the normal stage.
export QUORVEL_CMAKE_ARGS="-DQUORVEL_WERROR=$werror $fuzz_args"

# The fuzzer links the C++ library ahead of the sanitizer runtime, which is
# still loaded before anything the program opens itself.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_init_order=1:check_initialization_order=1:verify_asan_link_order=0"
export LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

unset QUORVEL_SYSTEM_INSTALL_TESTS
exec "$here/scripts/test.sh" -LE packaging "$@"
