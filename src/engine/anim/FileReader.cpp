/*
 * Turns JSON values into checked C++ values for the animation file readers, giving up at the first
 * mismatch. A caller gets a root from load(), narrows it with object() and onlyKeys(), and takes
 * members out through the typed getters. Each failed check goes through fail(), which throws, so
 * the code after a check can rely on it having passed. path_ only words the errors; load() opens
 * the path it is handed.
 */
#include "engine/anim/FileReader.h"

#include <climits>
#include <cmath>
#include <limits>

#include "engine/platform/FileBytes.h"

namespace engine::anim {

json::Value FileReader::load(const std::filesystem::path& file) const {
  json::Document document = json::loadFile(file, files::kAnimation);
  if (!document.ok()) fail(document.error().position, document.error().reason);
  return std::move(document).takeRoot();
}

void FileReader::fail(json::Position position, std::string_view reason) const {
  throw FileFault(json::formatError(path_, position, reason));
}

// Stops at the first unknown member and points at its key, not its value. Missing keys are not
// noticed here.
void FileReader::onlyKeys(const json::Value& object, std::string_view what,
                          std::initializer_list<std::string_view> known) const {
  for (const json::Member& m : object.members()) {
    bool found = false;
    for (std::string_view k : known) found = found || m.key == k;
    if (found) continue;
    std::string expected;
    std::size_t i = 0;
    for (std::string_view k : known) {
      // With four names, i = 1 and 2 put a comma in front and i = 3 puts " or ", giving "name,
      // clip, speed or loop"; a single name gets no separator.
      if (i > 0) expected += (i + 1 == known.size()) ? " or " : ", ";
      expected += k;
      ++i;
    }
    fail(m.keyPosition, "unknown key " + json::quote(m.key) + " in " + std::string(what) +
                            " (expected " + expected + ")");
  }
}

// Returns the argument itself, so the result lives only as long as the value passed in.
const json::Value& FileReader::object(const json::Value& value, std::string_view what) const {
  if (!value.isObject())
    fail(value, std::string(what) + " is a JSON object, found " + std::string(value.typeName()));
  return value;
}

std::string FileReader::string(const json::Value& value, std::string_view what) const {
  if (!value.isString() || value.asString().empty())
    fail(value,
         std::string(what) + " is a non-empty string, found " +
             (value.isString() ? std::string("an empty one") : std::string(value.typeName())));
  return value.asString();
}

float FileReader::number(const json::Value& value, std::string_view what) const {
  if (!value.isNumber())
    fail(value, std::string(what) + " is a number, found " + std::string(value.typeName()));
  const double n = value.asNumber();
  // Tested as a double, because casting one beyond float's range is undefined: 1e39 is refused,
  // while 0.1 is merely rounded.
  if (!std::isfinite(n) || std::abs(n) > std::numeric_limits<float>::max())
    fail(value, std::string(what) + " is " + json::numberText(n) + ", too large");
  return static_cast<float>(n);
}

int FileReader::integer(const json::Value& value, std::string_view what) const {
  if (!value.isNumber() || !value.isIntegral())
    fail(value, std::string(what) + " is a whole number, found " +
                    (value.isNumber() ? json::numberText(value.asNumber())
                                      : std::string(value.typeName())));
  // Held in 64 bits until the range is known, so 3000000000 is refused instead of narrowed to a
  // wrong int.
  const std::int64_t n = value.asInteger();
  if (n < INT_MIN || n > INT_MAX)
    fail(value, std::string(what) + " is " + std::to_string(n) + ", outside the int range");
  return static_cast<int>(n);
}

bool FileReader::boolean(const json::Value& value, std::string_view what) const {
  if (!value.isBool())
    fail(value, std::string(what) + " is true or false, found " + std::string(value.typeName()));
  return value.asBool();
}

}  // namespace engine::anim
