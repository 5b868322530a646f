#include "engine/anim/Clip.h"

namespace engine::anim {

bool loadGltfClips(const std::filesystem::path& file, ClipFile& clips, std::string& error) {
  error = file.string() + ": glTF clips are not read yet";
  return false;
}

}  // namespace engine::anim
