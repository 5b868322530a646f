// Triangles from a Wavefront OBJ file: the positions ("v") and faces ("f", fans of any size,
// with or without texture and normal indices, negative indices counting back) and nothing else.
// Level geometry for static mesh colliders and the navigation mesh.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct TriangleMesh {
  std::vector<glm::vec3> vertices;
  std::vector<unsigned> indices;  // three per triangle
};

// False with "path:line: reason" in `error` for a file that cannot be read or a bad line.
bool loadObjMesh(const std::filesystem::path& path, TriangleMesh& mesh, std::string& error);

}  // namespace engine
