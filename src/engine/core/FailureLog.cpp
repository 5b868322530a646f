#include "engine/core/FailureLog.h"

#include <stdexcept>

#include "host/Errors.h"
#include "host/Log.h"

namespace engine {

std::string describe(std::exception_ptr failure) {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const host::MissingReference& e) {
    return std::string("missing reference: ") + e.what();
  } catch (const std::out_of_range& e) {
    return std::string("index out of range: ") + e.what();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
  return "no exception";
}

void FailureLog::report(const std::string& objectName, const std::string& kind, const char* hook,
                        std::uint32_t objectSlot, std::exception_ptr failure, double realTime) {
  ++total_;
  std::string key = kind;
  key += '/';
  key += hook;
  key += '/';
  key += std::to_string(objectSlot);
  Place& place = places_[key];
  if (realTime - place.lastLogged < 1.0) {
    ++place.swallowed;
    return;
  }
  std::string line = "\"" + objectName + "\" " + kind + "." + hook + ": " + describe(failure);
  if (place.swallowed > 0)
    line += " (and " + std::to_string(place.swallowed) + " more times since the last report)";
  place.lastLogged = realTime;
  place.swallowed = 0;
  host::log::error(line);
}

}  // namespace engine
