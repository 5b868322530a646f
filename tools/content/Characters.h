// The characters' bodies: rigs of rigid parts with their clips as glTF files, and the
// controllers that play them, under characters/ in the generated folder.
//
// The humanoid rig (enemy, guard, friendly character) is one set of part names, each a pivot at
// its joint whose mesh is a child: Body (the hips; Torso, Head with its Visor, ArmL and ArmR hang
// from it), LegL and LegR. humanoid.controller.json plays it by the bool "IDLE" (idle while true;
// walk, or run while the float "Speed" is above 4.5 m/s, while false), the triggers "Punch",
// "Shoot" and "Hit", and the int "idle" (0 to 6: the idle variants; -1, the default: plain idle).
// The creatures' rig is Body and Eyes, played by creature.controller.json's "idle" alone; the
// player's fists (FistL, FistR) are hidden at scale 0 until fists.controller.json's "Punch".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content {

struct CharacterFile {
  std::string path;  // under the generated folder
  std::vector<std::uint8_t> bytes;
};

std::vector<CharacterFile> characterFiles();
// The other models, under models/ (Models.cpp).
std::vector<CharacterFile> modelFiles();

}  // namespace content
