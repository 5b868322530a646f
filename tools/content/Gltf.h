// A small glTF 2.0 binary (.glb) writer for the characters: a tree of named nodes, some holding
// a coloured box, and node animations over them. Everything is given in the game's frame (y up,
// z forward, x right: left-handed) and mirrored in x on the way out, as the engine's readers
// mirror it back, so a rig authored here stands in a scene exactly as its numbers say.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace content {

using Vec3 = std::array<float, 3>;
using Quat = std::array<float, 4>;  // x, y, z, w

// The rotation of Euler angles in degrees as scenes give them: roll about z, then pitch about x,
// then yaw about y.
Quat eulerDegrees(Vec3 angles);

struct GltfNode {
  std::string name;
  int parent = -1;  // index of an earlier node, -1 for a root
  Vec3 translation{0, 0, 0};
  bool hasBox = false;  // a box of `boxSize` metres centred on the node, in `color`
  Vec3 boxSize{1, 1, 1};
  std::array<float, 4> color{1, 1, 1, 1};
};

enum class GltfPath { Translation, Rotation, Scale };

// One animated property of one node: translation and scale values are xyz, rotations xyzw.
struct GltfChannel {
  int node = 0;
  GltfPath path = GltfPath::Translation;
  std::vector<float> times;  // s, rising
  std::vector<std::array<float, 4>> values;
};

struct GltfAnimation {
  std::string name;
  std::vector<GltfChannel> channels;
};

struct GltfScene {
  std::vector<GltfNode> nodes;
  std::vector<GltfAnimation> animations;
};

// The scene as a .glb file.
std::vector<std::uint8_t> glbBytes(const GltfScene& scene);

}  // namespace content
