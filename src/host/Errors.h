// Failures that end the current hook or routine step. The frame loop catches every exception
// around each call, logs it (rate-limited) and goes on with the next call, so game code may let
// these propagate instead of checking every reference by hand.
#pragma once

#include <stdexcept>
#include <string>

namespace host {

// Thrown when game code uses an empty reference or one whose object has been removed.
class MissingReference : public std::runtime_error {
 public:
  explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace host
