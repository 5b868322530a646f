// Containment of failures in game code. Every hook and routine step runs inside contain(); an
// exception ends that call only. Each place (object, kind, hook) is logged at most once per real
// second, with a count of the repeats swallowed in between, so a failure in onFrame does not
// flood the log at 120 lines a second.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <unordered_map>

namespace engine {

class FailureLog {
 public:
  // Logs the exception currently being handled, for the place named by the three parts.
  void report(const std::string& objectName, const std::string& kind, const char* hook,
              std::uint32_t objectSlot, std::exception_ptr failure, double realTime);
  std::uint64_t total() const { return total_; }

 private:
  struct Place {
    double lastLogged = -1e9;
    std::uint64_t swallowed = 0;
  };
  std::unordered_map<std::string, Place> places_;
  std::uint64_t total_ = 0;
};

std::string describe(std::exception_ptr failure);

}  // namespace engine
