// Model files as mesh data: glTF 2.0 (.gltf, .glb) and Wavefront OBJ with its .mtl, read into
// parts (one per glTF primitive drawn, or per OBJ `usemtl` run), their materials and the
// pictures those use. Everything comes out in our frame and winding (see MeshData.h): glTF's
// right-handed frame is mirrored in x with every triangle turned round, while OBJ positions
// are taken as they stand, triangle for triangle as the physics loader reads them, so drawn
// level geometry lies exactly on its collider.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/MeshData.h"

namespace engine {

// RGBA8 pixels, rows bottom-up (as textures keep them).
struct ModelImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

struct ModelMaterial {
  std::string name;
  glm::vec4 color{1.0f};
  int image = -1;  // index into ModelData::images, -1 for none
  bool transparent = false;
  bool lit = true;
};

struct ModelData {
  std::vector<MeshPart> parts;
  std::vector<ModelMaterial> materials;  // at least one when parts is not empty
  std::vector<ModelImage> images;
  glm::vec3 boundsMin{0}, boundsMax{0};  // m, over every vertex
};

// Any time. Reads a .gltf, .glb or .obj file (told apart by extension). False, with
// `model` emptied and "path: reason" in `error` ("path:line: reason" for OBJ), for a file that
// cannot be read, is damaged or holds no triangles. A picture that cannot be loaded is only a
// warning in the log: its material goes without it.
bool loadModel(const std::filesystem::path& file, ModelData& model, std::string& error);

}  // namespace engine
