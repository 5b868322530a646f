/*
 * Settles most objects by a tag check, and a creature by using its id as an index into a table of
 * names.
 */
#include "game/world/VariantMatch.h"

#include <array>

#include "game/creatures/Kurkkumopo.h"
#include "game/shared/Names.h"

namespace game::variants {

namespace {

// The variant names by creature id.
constexpr std::array<std::string_view, kLastPolice + 1> kNames = {
    "Kurkkumopo",       "EvilKurkkumopo",   "DiabloKurkkumopo", "VesiKurkkumopo",
    "RuskeaKurkkumopo", "PinkkiKurkkumopo", "PoliisiKurkkumopo"};

}  // namespace

bool matches(std::string_view name, const host::Object& other, int lastId) {
  if (!other.hasTag(tags::kKurkkumopo)) return other.hasTag(name);
  const Kurkkumopo* creature = other.findComponent<Kurkkumopo>();
  // Keeps the index inside the table, provided lastId is at most 6. With lastId 5, id 6 matches
  // nothing.
  if (!creature || creature->id < 0 || creature->id > lastId) return false;
  return name == kNames[static_cast<std::size_t>(creature->id)];
}

}  // namespace game::variants
