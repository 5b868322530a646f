/*
 * Turns exceptions and refused setter values into error lines, at most one per place and real
 * second. Both entry points build a key (kind/hook/slot, or "refused/" with setter and slot) and
 * pass through logLimited, which keeps the time and swallowed count per key. The total counts
 * swallowed exceptions too, but no refusals.
 */
#include "engine/core/FailureLog.h"

#include <stdexcept>

#include "host/Errors.h"
#include "host/Log.h"

namespace engine {

std::string describe(std::exception_ptr failure) {
  // The first matching handler wins, so the specific types must stand before std::exception.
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
  logLimited(key, "\"" + objectName + "\" " + kind + "." + hook + ": " + describe(failure),
             realTime);
}

void FailureLog::refused(const std::string& objectName, const char* setter,
                         std::uint32_t objectSlot, const std::string& value, double realTime) {
  std::string key = "refused/";
  key += setter;
  key += '/';
  key += std::to_string(objectSlot);
  logLimited(
      key,
      "\"" + objectName + "\" " + setter + ": " + value + " is not finite; the old value is kept",
      realTime);
}

void FailureLog::logLimited(const std::string& key, std::string line, double realTime) {
  Place& place = places_[key];
  // Failures at 10.0, 10.4, 10.9 and 11.0 s log the first, swallow two, then log the fourth with
  // "2 more times".
  if (realTime - place.lastLogged < 1.0) {
    ++place.swallowed;
    return;
  }
  if (place.swallowed > 0)
    line += " (and " + std::to_string(place.swallowed) + " more times since the last report)";
  place.lastLogged = realTime;
  place.swallowed = 0;
  host::log::error(line);
}

}  // namespace engine
