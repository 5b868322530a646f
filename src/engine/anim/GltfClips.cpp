// Node animations of a glTF 2.0 file as clips. The file is read the way the model loader reads
// one (engine/render/GltfFile.h); every accessor a channel uses is checked against its buffer
// before a byte is read, since tinygltf does not. Values come into our frame as the model
// loader's vertices do, mirrored in x: a translation (x, y, z) becomes (−x, y, z) and a rotation
// quaternion (x, y, z, w) becomes (x, −y, −z, w). Cubic-spline channels keep only their key
// values (the tangents are dropped) and play linearly; morph-target weights are not ours to
// play and are skipped, as are channels of unnamed nodes, which no part could be bound to.
#include <tiny_gltf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/anim/Clip.h"
#include "engine/render/GltfFile.h"

namespace engine::anim {
namespace {

class AnimationReader {
 public:
  explicit AnimationReader(const tinygltf::Model& gltf) : gltf_(gltf) {}

  // False with the reason (no path) for a channel whose data cannot be what it claims.
  bool read(ClipFile& out, std::string& reason) {
    for (const tinygltf::Animation& animation : gltf_.animations) {
      Clip clip;
      clip.name = animation.name;  // an unnamed one no controller can ask for
      for (const tinygltf::AnimationChannel& channel : animation.channels) {
        Channel ch;
        const char* problem = nullptr;
        if (!readChannel(animation, channel, ch, problem)) {
          if (!problem) continue;  // nothing of ours to play
          reason = "animation " + quoted(clip.name) + ": " + problem;
          return false;
        }
        clip.length = std::max(clip.length, ch.times.back());
        clip.channels.push_back(std::move(ch));
      }
      out.clips.push_back(std::move(clip));
    }
    if (out.clips.empty()) {
      reason = "the file holds no animations";
      return false;
    }
    return true;
  }

 private:
  static std::string quoted(const std::string& text) { return "\"" + text + "\""; }

  bool readChannel(const tinygltf::Animation& animation, const tinygltf::AnimationChannel& channel,
                   Channel& ch, const char*& problem) {
    const std::string& path = channel.target_path;
    if (path == "translation")
      ch.property = Property::Position;
    else if (path == "rotation")
      ch.property = Property::Rotation;
    else if (path == "scale")
      ch.property = Property::Scale;
    else
      return false;  // "weights"
    if (channel.target_node < 0 ||
        static_cast<std::size_t>(channel.target_node) >= gltf_.nodes.size()) {
      problem = "a channel's node does not exist";
      return false;
    }
    ch.node = gltf_.nodes[channel.target_node].name;
    if (ch.node.empty()) return false;
    if (channel.sampler < 0 ||
        static_cast<std::size_t>(channel.sampler) >= animation.samplers.size()) {
      problem = "a channel's sampler does not exist";
      return false;
    }
    const tinygltf::AnimationSampler& sampler = animation.samplers[channel.sampler];
    const bool cubic = sampler.interpolation == "CUBICSPLINE";
    ch.step = sampler.interpolation == "STEP";
    std::vector<float> input, output;
    const int width = ch.property == Property::Rotation ? 4 : 3;
    if (!floats(sampler.input, TINYGLTF_TYPE_SCALAR, 1, input, problem) ||
        !floats(sampler.output, width == 4 ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, width, output,
                problem))
      return false;
    const std::size_t keys = input.size();
    const std::size_t perKey = cubic ? 3 : 1;  // in-tangent, value, out-tangent
    if (keys == 0 || output.size() != keys * perKey * static_cast<std::size_t>(width)) {
      problem = "a sampler's output does not hold one value per key";
      return false;
    }
    for (std::size_t k = 0; k < keys; ++k) {
      if (!std::isfinite(input[k]) || input[k] < 0.0f || (k > 0 && input[k] <= input[k - 1])) {
        problem = "key times are not rising seconds from 0 on";
        return false;
      }
      const float* v = &output[(k * perKey + (cubic ? 1 : 0)) * static_cast<std::size_t>(width)];
      for (int i = 0; i < width; ++i)
        if (!std::isfinite(v[i])) {
          problem = "a key value is not a finite number";
          return false;
        }
      ch.times.push_back(input[k]);
      if (ch.property == Property::Rotation) {
        glm::vec4 q(v[0], -v[1], -v[2], v[3]);
        const float length = glm::length(q);
        ch.values.push_back(length > 0.0f ? q / length : glm::vec4(0, 0, 0, 1));
      } else if (ch.property == Property::Position) {
        ch.values.emplace_back(-v[0], v[1], v[2], 0.0f);
      } else {
        ch.values.emplace_back(v[0], v[1], v[2], 0.0f);
      }
    }
    return true;
  }

  // The accessor's floats, every byte range checked: a float accessor of the given type, not
  // sparse, inside its buffer view and buffer.
  bool floats(int index, int type, int width, std::vector<float>& out, const char*& problem) {
    if (index < 0 || static_cast<std::size_t>(index) >= gltf_.accessors.size()) {
      problem = "a sampler's accessor does not exist";
      return false;
    }
    const tinygltf::Accessor& accessor = gltf_.accessors[index];
    if (accessor.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || accessor.type != type ||
        accessor.sparse.isSparse) {
      problem = "a sampler's accessor is not plain floats of the channel's kind";
      return false;
    }
    if (accessor.bufferView < 0 ||
        static_cast<std::size_t>(accessor.bufferView) >= gltf_.bufferViews.size()) {
      problem = "a sampler's accessor has no buffer view";
      return false;
    }
    const tinygltf::BufferView& view = gltf_.bufferViews[accessor.bufferView];
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= gltf_.buffers.size()) {
      problem = "a buffer view's buffer does not exist";
      return false;
    }
    const std::vector<unsigned char>& data = gltf_.buffers[view.buffer].data;
    const std::size_t element = sizeof(float) * static_cast<std::size_t>(width);
    const std::size_t stride = view.byteStride ? view.byteStride : element;
    const std::size_t count = accessor.count;
    constexpr std::size_t kMaxKeys = std::size_t{1} << 24;
    if (count > kMaxKeys || stride < element || view.byteOffset > data.size() ||
        view.byteLength > data.size() - view.byteOffset || accessor.byteOffset > view.byteLength ||
        (count > 0 && (count - 1) * stride + element > view.byteLength - accessor.byteOffset)) {
      problem = "a sampler's accessor reaches past its buffer";
      return false;
    }
    out.resize(count * static_cast<std::size_t>(width));
    const unsigned char* base = data.data() + view.byteOffset + accessor.byteOffset;
    for (std::size_t i = 0; i < count; ++i)
      std::memcpy(&out[i * static_cast<std::size_t>(width)], base + i * stride, element);
    return true;
  }

  const tinygltf::Model& gltf_;
};

}  // namespace

bool loadGltfClips(const std::filesystem::path& file, ClipFile& clips, std::string& error) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  tinygltf::Model gltf;
  if (!readGltf(file, extension == ".glb", gltf, error)) return false;
  ClipFile read;
  std::string reason;
  if (!AnimationReader(gltf).read(read, reason)) {
    error = file.string() + ": " + reason;
    return false;
  }
  clips = std::move(read);
  return true;
}

}  // namespace engine::anim
