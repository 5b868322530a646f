// Meshes as the renderer uploads them: vertices with a position, a unit normal and a texture
// coordinate, and triangles as index triples. Every triangle (a, b, c) winds so that the plain
// cross product (b − a) × (c − a) points out of the surface, the side its normals face; in our
// left-handed frame that is clockwise as seen from the front, and the renderer culls by it.
// Texture coordinates run v upward (v = 0 at the bottom row of a picture).
//
// The built-in shapes come in the sizes host/Render.h gives them. Their pictures read the
// right way round from outside; the plane's texture spans it once (0..1 over its 10 × 10 m),
// so a material's tiling sets how often it repeats.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "host/Render.h"

namespace engine {

struct Vertex {
  glm::vec3 position{0};  // m
  glm::vec3 normal{0, 1, 0};
  glm::vec2 uv{0};
};

struct MeshPart {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle
  int material = 0;                    // index into ModelData::materials (0 for shapes)
};

// Any time. The built-in shape as one part; None gives an empty part.
MeshPart makePrimitive(host::PrimitiveMesh shape);

}  // namespace engine
