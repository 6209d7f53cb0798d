// The text of an Error for an index past the end of one of the engine's
// lists (devices, input pins, WMA profiles), the same wherever it is checked.
#pragma once

#include <cstddef>
#include <string>

namespace quorvel::engine {

// "The device index 3 is out of range: there are 2 devices."
inline std::string outOfRange(const char* what, int index, size_t count, const char* plural)
{
    return std::string("The ") + what + " index " + std::to_string(index) + " is out of range: there " +
           (count == 1 ? "is " : "are ") + std::to_string(count) + " " + plural + ".";
}

}  // namespace quorvel::engine
