/*
 * Checks the two-way mapping between keys and their names: keyName gives each key one spelling,
 * and keyFromName takes it back, along with some aliases, or returns nullopt.
 */
#include "engine/input/KeyNames.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>

namespace {

using engine::keyFromName;
using engine::keyName;
using host::Key;

TEST(KeyNames, EveryKeyRoundTripsUnderItsOwnName) {
  std::set<std::string> names;
  // Walks the key values from 0 up to kKeyCount, so a newly added key without a name of its own
  // fails here.
  for (std::size_t i = 0; i < host::kKeyCount; ++i) {
    const auto key = static_cast<Key>(i);
    const std::string name = keyName(key);
    EXPECT_EQ(keyFromName(name), key) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), host::kKeyCount);  // no two keys share a name
}

TEST(KeyNames, KnownSpellings) {
  // Digits are read in both forms: "Digit1" and "1" give the same key.
  const struct {
    const char* name;
    Key key;
  } cases[] = {
      {"A", Key::A},           {"W", Key::W},           {"Z", Key::Z},
      {"Digit1", Key::Digit1}, {"1", Key::Digit1},      {"0", Key::Digit0},
      {"9", Key::Digit9},      {"Space", Key::Space},   {"LeftShift", Key::LeftShift},
      {"F12", Key::F12},       {"Mouse0", Key::Mouse0}, {"Mouse2", Key::Mouse2},
      {"None", Key::None},
  };
  for (const auto& c : cases) EXPECT_EQ(keyFromName(c.name), c.key) << c.name;
}

TEST(KeyNames, UnknownNamesAreRefused) {
  // Matching is exact in case and spacing.
  for (const char* name : {"", "a", "space", "leftshift", "Shift", "Digit10", "10", "F0", "F13",
                           "Mouse3", " A", "A ", "Unknown", "KeyA"}) {
    EXPECT_EQ(keyFromName(name), std::nullopt) << '"' << name << '"';
  }
  EXPECT_STREQ(keyName(static_cast<Key>(250)), "Unknown");
}

}  // namespace
