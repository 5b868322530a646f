// Containment of failures in game code. Every hook and routine step runs inside contain(); an
// exception ends that call only. Each place (object, kind, hook) is logged at most once per real
// second, with a count of the repeats swallowed in between, so a failure in onFrame does not
// flood the log at 120 lines a second. A value that a host setter refuses (a position with a NaN
// in it) is logged the same way, once per object and setter per second.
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
  // Logs that `setter` of the object refused `value` (already written out), keeping the old one.
  void refused(const std::string& objectName, const char* setter, std::uint32_t objectSlot,
               const std::string& value, double realTime);
  std::uint64_t total() const { return total_; }

 private:
  struct Place {
    double lastLogged = -1e9;
    std::uint64_t swallowed = 0;
  };
  // Logs `line` for the place unless it logged within the last real second; then counts it.
  void logLimited(const std::string& key, std::string line, double realTime);
  std::unordered_map<std::string, Place> places_;
  std::uint64_t total_ = 0;
};

std::string describe(std::exception_ptr failure);

}  // namespace engine
