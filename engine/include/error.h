// Every failure of the engine. what() says what failed and why, in a sentence
// fit to show to the user.
#pragma once

#include <stdexcept>

namespace quorvel::engine {

struct Error : std::runtime_error {
    using runtime_error::runtime_error;
};

}  // namespace quorvel::engine
