#include "engine/render/MeshData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr int kSegments = 16;     // around y, for the round shapes
constexpr int kSphereRings = 12;  // sphere, pole to pole
constexpr int kPlaneCells = 10;   // per side of the plane: one per metre

std::uint32_t nextIndex(const MeshPart& part) {
  return static_cast<std::uint32_t>(part.vertices.size());
}

// A flat rectangle facing `normal`, `size` across, in cells × cells squares. `right` and `up`
// are unit axes as a viewer in front of the face sees them (right × up = −normal in our
// frame), so texture coordinates run u to the right and v up across it, 0..1.
void addFlat(MeshPart& part, glm::vec3 centre, glm::vec3 normal, glm::vec3 right, glm::vec3 up,
             glm::vec2 size, int cells) {
  const std::uint32_t base = nextIndex(part);
  for (int row = 0; row <= cells; ++row) {
    for (int column = 0; column <= cells; ++column) {
      const glm::vec2 uv(float(column) / float(cells), float(row) / float(cells));
      const glm::vec3 position =
          centre + right * ((uv.x - 0.5f) * size.x) + up * ((uv.y - 0.5f) * size.y);
      part.vertices.push_back({position, normal, uv});
    }
  }
  const auto at = [&](int row, int column) {
    return base + static_cast<std::uint32_t>(row * (cells + 1) + column);
  };
  for (int row = 0; row < cells; ++row) {
    for (int column = 0; column < cells; ++column) {
      // Up first, then right: clockwise as seen from the front.
      const std::uint32_t corner = at(row, column), above = at(row + 1, column),
                          diagonal = at(row + 1, column + 1), beside = at(row, column + 1);
      part.indices.insert(part.indices.end(), {corner, above, diagonal, corner, diagonal, beside});
    }
  }
}

// One ring of a shape turned about y: its height, radius and the normal's upward and outward
// shares, and the v its texture row has.
struct Ring {
  float y;       // m
  float radius;  // m; 0 at a pole
  float normalUp;
  float normalOut;
  float v;
};

// A surface turned about y from rings listed bottom to top. Each ring has kSegments + 1
// vertices (the seam twice, each with its own u); a pole's triangles that would have no area
// are left out.
void addTurned(MeshPart& part, const std::vector<Ring>& rings) {
  const std::uint32_t base = nextIndex(part);
  for (const Ring& ring : rings) {
    for (int segment = 0; segment <= kSegments; ++segment) {
      // u grows to the right of a viewer outside, whose right is (−z, 0, x) for a point at
      // (x, 0, z) in our left-handed frame: hence the minus on x.
      const float angle = 2.0f * std::numbers::pi_v<float> * float(segment) / kSegments;
      const glm::vec3 out(-std::sin(angle), 0.0f, std::cos(angle));
      const bool pole = ring.radius == 0.0f;
      // A pole's vertex sits between the two it joins (its last one is left unused).
      const float u = std::min((float(segment) + (pole ? 0.5f : 0.0f)) / kSegments, 1.0f);
      part.vertices.push_back(
          {out * ring.radius + glm::vec3(0, ring.y, 0),
           glm::normalize(out * ring.normalOut + glm::vec3(0, ring.normalUp, 0)),
           {u, ring.v}});
    }
  }
  const std::uint32_t stride = kSegments + 1;
  for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
    const std::uint32_t below = base + static_cast<std::uint32_t>(i) * stride;
    const std::uint32_t above = below + stride;
    for (std::uint32_t s = 0; s < kSegments; ++s) {
      if (rings[i + 1].radius == 0.0f)  // to the top pole's vertex between these two
        part.indices.insert(part.indices.end(), {below + s, above + s, below + s + 1});
      else if (rings[i].radius == 0.0f)  // from the bottom pole's
        part.indices.insert(part.indices.end(), {below + s, above + s, above + s + 1});
      else
        part.indices.insert(part.indices.end(), {below + s, above + s, above + s + 1, below + s,
                                                 above + s + 1, below + s + 1});
    }
  }
}

// A ring on a sphere of radius 0.5 at `latitude` (radians, −π/2 at the bottom pole), raised
// by `lift`.
Ring sphereRing(float latitude, float lift, float v) {
  const bool pole = std::abs(std::abs(latitude) - std::numbers::pi_v<float> / 2) < 1e-6f;
  const float out = pole ? 0.0f : std::cos(latitude);
  return {lift + 0.5f * std::sin(latitude), 0.5f * out, std::sin(latitude), out, v};
}

// A flat disc of radius 0.5 at height y, facing up or down, its picture laid over it as seen
// from that side.
void addCap(MeshPart& part, float y, bool up) {
  const std::uint32_t centre = nextIndex(part);
  const glm::vec3 normal(0, up ? 1.0f : -1.0f, 0);
  const auto uvOf = [&](glm::vec3 p) { return glm::vec2(p.x + 0.5f, (up ? p.z : -p.z) + 0.5f); };
  part.vertices.push_back({{0, y, 0}, normal, uvOf({0, 0, 0})});
  for (int segment = 0; segment < kSegments; ++segment) {
    const float angle = 2.0f * std::numbers::pi_v<float> * float(segment) / kSegments;
    const glm::vec3 p(-0.5f * std::sin(angle), y, 0.5f * std::cos(angle));
    part.vertices.push_back({p, normal, uvOf(p)});
  }
  for (std::uint32_t s = 0; s < kSegments; ++s) {
    const std::uint32_t a = centre + 1 + s, b = centre + 1 + (s + 1) % kSegments;
    if (up)
      part.indices.insert(part.indices.end(), {centre, b, a});
    else
      part.indices.insert(part.indices.end(), {centre, a, b});
  }
}

}  // namespace

MeshPart makePrimitive(host::PrimitiveMesh shape) {
  using host::PrimitiveMesh;
  constexpr float kHalfPi = std::numbers::pi_v<float> / 2;
  MeshPart part;
  switch (shape) {
    case PrimitiveMesh::None:
      break;
    case PrimitiveMesh::Box: {
      struct Face {
        glm::vec3 normal, right, up;
      };
      const Face faces[] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                            {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                            {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
      for (const Face& f : faces)
        addFlat(part, f.normal * 0.5f, f.normal, f.right, f.up, {1, 1}, 1);
      break;
    }
    case PrimitiveMesh::Sphere: {
      std::vector<Ring> rings;
      for (int i = 0; i <= kSphereRings; ++i) {
        const float share = float(i) / kSphereRings;
        rings.push_back(sphereRing(-kHalfPi + 2 * kHalfPi * share, 0.0f, share));
      }
      addTurned(part, rings);
      break;
    }
    case PrimitiveMesh::Capsule: {
      // Two half spheres 1 m apart joined by the side between their equators; v follows height.
      constexpr int kHalfRings = kSphereRings / 2;
      std::vector<Ring> rings;
      for (int half = 0; half < 2; ++half) {
        for (int i = 0; i <= kHalfRings; ++i) {
          const float latitude = kHalfPi * (float(i) / kHalfRings - 1.0f + float(half));
          Ring ring = sphereRing(latitude, half ? 0.5f : -0.5f, 0.0f);
          ring.v = (ring.y + 1.0f) / 2.0f;
          rings.push_back(ring);
        }
      }
      addTurned(part, rings);
      break;
    }
    case PrimitiveMesh::Cylinder:
      addTurned(part, {{-1.0f, 0.5f, 0.0f, 1.0f, 0.0f}, {1.0f, 0.5f, 0.0f, 1.0f, 1.0f}});
      addCap(part, 1.0f, true);
      addCap(part, -1.0f, false);
      break;
    case PrimitiveMesh::Plane:
      addFlat(part, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {10, 10}, kPlaneCells);
      break;
    case PrimitiveMesh::Quad:
      addFlat(part, {0, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {1, 1}, 1);
      break;
  }
  return part;
}

}  // namespace engine
