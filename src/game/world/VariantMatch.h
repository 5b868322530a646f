// How the contact behaviours tell what touched them. Level designers name what a behaviour
// reacts to by tag, except for creatures: they all carry the tag "Kurkkumopo" and tell their
// variant by the `id` of their Kurkkumopo component, so a name such as "EvilKurkkumopo" stands for
// the creature of that id and the plain "Kurkkumopo" for id 0 only.
#pragma once

#include <string_view>

#include "host/Object.h"

namespace game::variants {

// The last creature id a behaviour knows by name: the police creature (id 6) is known to
// Destroywith only.
inline constexpr int kLastColoured = 5;  // "PinkkiKurkkumopo"
inline constexpr int kLastPolice = 6;    // "PoliisiKurkkumopo"

// Any time. Whether `name` names `other`: a creature (tagged "Kurkkumopo") by the variant name
// of its id, for ids up to `lastId` (one without its Kurkkumopo component matches no name);
// anything else by its tag.
bool matches(std::string_view name, const host::Object& other, int lastId);

}  // namespace game::variants
