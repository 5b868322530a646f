// Clips: keyed channels of one node's local position, rotation or scale, by node name, as they
// come from a glTF file's node animations or from a clip file (format atop host/Animator.h).
// Values are in our frame (glTF's are mirrored in x as the model loader does). A file is read
// once into a ClipFile holding every clip it has, shared by the controllers that use it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine::anim {

enum class Property : std::uint8_t { Position, Rotation, Scale };
inline constexpr int kProperties = 3;

struct Channel {
  std::string node;
  Property property = Property::Position;
  bool step = false;         // hold each key until the next, else linear
  std::vector<float> times;  // s, rising, at least one
  // Positions and scales in xyz; rotations as quaternions (x, y, z, w), unit length.
  std::vector<glm::vec4> values;
};

struct Clip {
  std::string name;     // the glTF animation's name; empty for a clip file
  float length = 0.0f;  // s: the last key of any channel
  std::vector<Channel> channels;
};

struct ClipFile {
  std::vector<Clip> clips;
  // The clip of this name (a clip file's one clip for an empty name), or nullptr.
  const Clip* find(const std::string& name) const;
};

// The channel's value at `time` seconds (clamped to its keys): linear, or held for step;
// rotations by normalised lerp, the shorter way round.
glm::vec4 sample(const Channel& channel, float time);

// Any time. Reads a clip file. False with "path:line:column: reason" in `error`.
bool loadClipFile(const std::filesystem::path& file, ClipFile& clips, std::string& error);
// Any time. Reads the node animations of a .gltf or .glb file. False with "path: reason".
bool loadGltfClips(const std::filesystem::path& file, ClipFile& clips, std::string& error);

}  // namespace engine::anim
