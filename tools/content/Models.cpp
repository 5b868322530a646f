// Models that are not characters: the rifle the skin capture photographs, in one file so that one
// material (the skin) covers every part of it. Its parts are the rifle template's boxes, at the
// same places and sizes, so the previews show the weapon the player holds.
#include "Characters.h"
#include "Gltf.h"

namespace content {

namespace {

GltfScene rifle() {
  GltfScene rifle;
  rifle.nodes.push_back({"Rifle", -1, {0, 0, 0}});
  const auto part = [&](const char* name, Vec3 at, Vec3 size) {
    GltfNode node{name, 0, at};
    node.hasBox = true;
    node.boxSize = size;
    rifle.nodes.push_back(node);
  };
  part("Body", {0, 0, 0}, {0.08f, 0.12f, 0.55f});
  part("Barrel", {0, 0.02f, 0.42f}, {0.035f, 0.035f, 0.35f});
  part("Magazine", {0, -0.12f, 0.1f}, {0.05f, 0.16f, 0.07f});
  part("Stock", {0, -0.03f, -0.36f}, {0.07f, 0.14f, 0.2f});
  return rifle;
}

}  // namespace

std::vector<CharacterFile> modelFiles() { return {{"models/rifle.glb", glbBytes(rifle())}}; }

}  // namespace content
