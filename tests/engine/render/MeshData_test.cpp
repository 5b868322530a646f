// The built-in shapes: their sizes, unit normals, the winding the renderer culls by (each
// triangle's plain cross product pointing out, the way its normals face) and pictures that
// read the right way round from outside.
#include "engine/render/MeshData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using host::PrimitiveMesh;

struct ShapeCase {
  const char* name;
  PrimitiveMesh shape;
  glm::vec3 min, max;  // m
  bool closed;
};

const ShapeCase kShapes[] = {
    {"Box", PrimitiveMesh::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {"Sphere", PrimitiveMesh::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {"Capsule", PrimitiveMesh::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
    {"Cylinder", PrimitiveMesh::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
    {"Plane", PrimitiveMesh::Plane, {-5, 0, -5}, {5, 0, 5}, false},
    {"Quad", PrimitiveMesh::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false},
};

TEST(MeshDataTest, EveryShapeHasItsSizeUnitNormalsAndOutwardWinding) {
  for (const ShapeCase& c : kShapes) {
    SCOPED_TRACE(c.name);
    const engine::MeshPart part = engine::makePrimitive(c.shape);
    EXPECT_EQ(part.material, 0);
    ASSERT_FALSE(part.indices.empty());
    ASSERT_EQ(part.indices.size() % 3, 0u);

    glm::vec3 min(1e9f), max(-1e9f);
    for (const engine::Vertex& v : part.vertices) {
      min = glm::min(min, v.position);
      max = glm::max(max, v.position);
      ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-5f);
      ASSERT_GE(v.uv.x, 0.0f);
      ASSERT_LE(v.uv.x, 1.0f);
      ASSERT_GE(v.uv.y, 0.0f);
      ASSERT_LE(v.uv.y, 1.0f);
    }
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(min[k], c.min[k], 1e-5f);
      EXPECT_NEAR(max[k], c.max[k], 1e-5f);
    }

    for (std::size_t t = 0; t < part.indices.size(); t += 3) {
      SCOPED_TRACE("triangle " + std::to_string(t / 3));
      ASSERT_LT(part.indices[t], part.vertices.size());
      ASSERT_LT(part.indices[t + 1], part.vertices.size());
      ASSERT_LT(part.indices[t + 2], part.vertices.size());
      const engine::Vertex& a = part.vertices[part.indices[t]];
      const engine::Vertex& b = part.vertices[part.indices[t + 1]];
      const engine::Vertex& c2 = part.vertices[part.indices[t + 2]];
      const glm::vec3 cross = glm::cross(b.position - a.position, c2.position - a.position);
      ASSERT_GT(glm::length(cross), 1e-6f) << "a triangle without area";
      ASSERT_GT(glm::dot(cross, a.normal + b.normal + c2.normal), 0.0f);
      if (c.closed) {
        ASSERT_GT(glm::dot(cross, a.position + b.position + c2.position), 0.0f);
      }
      // Clockwise from the front, so clockwise in the picture too (u right, v up) unless the
      // picture is mirrored; the sphere's seam and poles keep their texture triangles whole.
      const glm::vec2 du = b.uv - a.uv, dv = c2.uv - a.uv;
      ASSERT_LT(du.x * dv.y - du.y * dv.x, 0.0f) << "a mirrored or folded picture";
    }
  }
}

TEST(MeshDataTest, FlatShapesFaceTheirWayWithThePictureUpright) {
  const engine::MeshPart box = engine::makePrimitive(PrimitiveMesh::Box);
  EXPECT_EQ(box.vertices.size(), 24u);
  EXPECT_EQ(box.indices.size(), 36u);

  // Seen from the camera in front of it (at −z), the quad's top right is the picture's.
  for (const engine::Vertex& v : engine::makePrimitive(PrimitiveMesh::Quad).vertices) {
    EXPECT_EQ(v.normal, glm::vec3(0, 0, -1));
    EXPECT_EQ(v.uv, glm::vec2(v.position.x + 0.5f, v.position.y + 0.5f));
  }
  // The plane's picture spans it once, v growing along +z.
  for (const engine::Vertex& v : engine::makePrimitive(PrimitiveMesh::Plane).vertices) {
    EXPECT_EQ(v.normal, glm::vec3(0, 1, 0));
    EXPECT_NEAR(v.uv.x, v.position.x / 10 + 0.5f, 1e-6f);
    EXPECT_NEAR(v.uv.y, v.position.z / 10 + 0.5f, 1e-6f);
  }
}

TEST(MeshDataTest, RoundShapesAreRound) {
  for (const engine::Vertex& v : engine::makePrimitive(PrimitiveMesh::Sphere).vertices) {
    EXPECT_NEAR(glm::length(v.position), 0.5f, 1e-5f);
    EXPECT_NEAR(glm::dot(v.normal, v.position * 2.0f), 1.0f, 1e-5f);
  }
  for (const engine::Vertex& v : engine::makePrimitive(PrimitiveMesh::Capsule).vertices) {
    // Every point lies 0.5 m from the segment between the two half spheres' centres.
    const glm::vec3 nearest(0, glm::clamp(v.position.y, -0.5f, 0.5f), 0);
    EXPECT_NEAR(glm::length(v.position - nearest), 0.5f, 1e-5f);
    EXPECT_NEAR(glm::dot(v.normal, (v.position - nearest) * 2.0f), 1.0f, 1e-5f);
  }
}

TEST(MeshDataTest, NoneIsEmpty) {
  const engine::MeshPart part = engine::makePrimitive(PrimitiveMesh::None);
  EXPECT_TRUE(part.vertices.empty());
  EXPECT_TRUE(part.indices.empty());
}

}  // namespace
