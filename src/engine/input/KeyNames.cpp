/*
 * Translates between keys and their text names through one table indexed by the key's numeric
 * value. keyName() indexes it directly and keyFromName() searches it, so both depend on the table
 * following the order of host::Key, which is checked at compile time.
 */
#include "engine/input/KeyNames.h"

#include <array>
#include <cstddef>

namespace engine {
namespace {

// In Key order, so keyName() is an index; static_asserts below keep the order honest.
constexpr std::array<const char*, host::kKeyCount> kNames = {
    "None",        "A",
    "B",           "C",
    "D",           "E",
    "F",           "G",
    "H",           "I",
    "J",           "K",
    "L",           "M",
    "N",           "O",
    "P",           "Q",
    "R",           "S",
    "T",           "U",
    "V",           "W",
    "X",           "Y",
    "Z",           "Digit0",
    "Digit1",      "Digit2",
    "Digit3",      "Digit4",
    "Digit5",      "Digit6",
    "Digit7",      "Digit8",
    "Digit9",      "Space",
    "Escape",      "Tab",
    "Return",      "Backspace",
    "LeftShift",   "RightShift",
    "LeftControl", "RightControl",
    "LeftAlt",     "RightAlt",
    "Up",          "Down",
    "Left",        "Right",
    "F1",          "F2",
    "F3",          "F4",
    "F5",          "F6",
    "F7",          "F8",
    "F9",          "F10",
    "F11",         "F12",
    "Mouse0",      "Mouse1",
    "Mouse2",
};

// Compares as string_view because == on two const char* would compare addresses, not text.
constexpr bool nameIs(host::Key key, std::string_view name) {
  return std::string_view(kNames[static_cast<std::size_t>(key)]) == name;
}
// These checks pin both ends of the letters and digits and points further on, so a key added or
// dropped in the enum without the table shifts a name and stops the build.
static_assert(nameIs(host::Key::A, "A") && nameIs(host::Key::Z, "Z"));
static_assert(nameIs(host::Key::Digit0, "Digit0") && nameIs(host::Key::Digit9, "Digit9"));
static_assert(nameIs(host::Key::Space, "Space") && nameIs(host::Key::RightAlt, "RightAlt"));
static_assert(nameIs(host::Key::Up, "Up") && nameIs(host::Key::F12, "F12"));
static_assert(nameIs(host::Key::Mouse2, "Mouse2"));

}  // namespace

std::optional<host::Key> keyFromName(std::string_view name) {
  // Digits also go by their bare character, the way people write them in scripts.
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
    // Relies on the digit keys being consecutive: "7" gives Digit0 + 7, which is Digit7.
    return static_cast<host::Key>(static_cast<int>(host::Key::Digit0) + (name[0] - '0'));
  }
  // The match is exact, including case. "None" is found as Key::None, while unknown or empty text
  // gives nullopt, so callers can tell the two apart.
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (name == kNames[i]) return static_cast<host::Key>(i);
  }
  return std::nullopt;
}

const char* keyName(host::Key key) {
  const auto index = static_cast<std::size_t>(key);
  // The fallback is for display only: keyFromName() doesn't accept "Unknown".
  return index < kNames.size() ? kNames[index] : "Unknown";
}

}  // namespace engine
