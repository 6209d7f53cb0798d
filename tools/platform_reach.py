#!/usr/bin/env python3
"""Which of the platform's functions the program and the test programs keep.

The platform is compiled with a section per function and every program that
links it drops the sections nothing calls (-Wl,--gc-sections), so a
function's name in a program's symbol table means something in that program
calls it. This compares the platform library's functions (those defined in
the platform's own sources) with what the program and the test programs kept:

- linked by nothing: neither the program nor any test calls it. It does not
  belong in the platform; the check fails while there is one.
- kept only by tests: the program does not call it, a test does, to drive
  or observe what the program relies on (a hook, a probe such as GetPixel).
  Each must be named in the list of test probes (tools/platform_probes.txt);
  one that is not, or a listed one that the program now calls or that
  nothing calls any more, fails the check. A listed one that this build does
  not have as a function of its own (the optimiser may fold a small one into
  its callers) is only named.

Left out: functions defined in the public headers (whether they become
functions of their own depends on the compiler and its optimisation), and a
class's empty virtual destructor and the run-time class record that its
class macro defines (a base that is never made on its own keeps them only
in its own virtual table, which nothing refers to).

Usage: platform_reach.py <platform source dir> <libplatform.a> <probes list>
                         <program> <test program>...
"""
import subprocess
import sys


def functions(path, with_source=False):
    """Demangled name -> source file of every function defined in path."""
    args = ["nm", "--defined-only", "--demangle"] + (["-l"] if with_source else []) + [path]
    out = subprocess.run(args, capture_output=True, text=True, check=True).stdout
    found = {}
    for line in out.splitlines():
        text, _, where = line.partition("\t")
        parts = text.split(" ", 2)
        if len(parts) != 3 or parts[1] not in "TtWw":
            continue
        # Split-off parts of one function (.cold, .part.0, .constprop.0,
        # .isra.0, .localalias) count as the function.
        name = parts[2].split(" [clone ")[0]
        found[name] = where.rsplit(":", 1)[0]
    return found


def structural(name):
    base = name.split("(")[0]
    return "::~" in base or base.endswith("::GetRuntimeClass") or base.startswith("std::")


def main():
    source_dir, library, probes_file, program, tests = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]
    source_dir = source_dir.rstrip("/") + "/"
    platform = {
        n: f
        for n, f in functions(library, True).items()
        if f.startswith(source_dir) and f.endswith(".cpp") and not structural(n)
    }
    in_program = set(functions(program))
    in_tests = set()
    for t in tests:
        in_tests |= set(functions(t))
    probes = set()
    with open(probes_file) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                probes.add(line)

    dropped = sorted(n for n in platform if n not in in_program)
    unused = [n for n in dropped if n not in in_tests]
    test_only = [n for n in dropped if n in in_tests]
    unlisted = [n for n in test_only if n not in probes]
    stale = sorted(p for p in probes if p in platform and p not in test_only)
    absent = sorted(p for p in probes if p not in platform)

    def where(n):
        return platform[n][len(source_dir):] if n in platform else "?"

    print(f"platform functions: {len(platform)}; the program keeps {len(platform) - len(dropped)}, "
          f"tests alone {len(test_only)} ({len(test_only) - len(unlisted)} listed probes), nothing {len(unused)}")
    for n in unused:
        print(f"linked by nothing: {n}  ({where(n)})")
    for n in unlisted:
        print(f"kept only by tests, not a listed probe: {n}  ({where(n)})")
    for n in stale:
        print(f"listed probe that {'nothing calls' if n in unused else 'the program calls'}: {n}")
    for n in absent:
        print(f"(listed probe that this build has no function of: {n})")
    return 1 if unused or unlisted or stale else 0


if __name__ == "__main__":
    sys.exit(main())
