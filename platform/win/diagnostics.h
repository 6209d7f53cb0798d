// The platform's diagnostics channel: lines about things that went wrong
// inside the platform (a dialog control that could not be made, a control
// class nobody registered, ...) that a developer may want to see and a user
// should not. Each line belongs to a category; every category is off unless
// the environment variable QUORVEL_DEBUG names it, as a comma-separated list
// ("dialog,ole") or "all". Lines go to stderr as "quorvel[<category>]: <text>".
#pragma once

#include <string>

namespace platform::diag {

enum class Category {
    Dialog,  // dialog creation and dialog data exchange
    Ole,     // the control container: creating controls by CLSID
};

// Whether lines of a category are printed.
bool enabled(Category category);

// Prints one line of a category when it is enabled (printf-style format; the
// line break is added).
void print(Category category, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Sets the enabled categories from a list in the form QUORVEL_DEBUG takes,
// replacing what the environment said; unknown names are ignored. Tests use
// it to switch categories on and off.
void configure(const std::string& list);

// Reads QUORVEL_DEBUG again, replacing what configure set.
void readEnvironment();

// The name of a category as QUORVEL_DEBUG spells it.
const char* nameOf(Category category);

}  // namespace platform::diag
