/*
 * Turns a scene into one block of bytes by growing two things side by side: JSON text held in
 * strings, and a binary buffer that the text points into by index. glbBytes walks the nodes first
 * and then the animations, sending vertex and key data through Buffers::add and writing the index
 * it returns into the JSON. Node data is mirrored just before it is written, so nothing upstream
 * sees the flipped frame. The buffer's length goes into the JSON, so the binary must be complete
 * and padded before the text is closed and the chunks are joined.
 */
#include "Gltf.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace content {

namespace {

// Hamilton product with w stored last. The right factor turns first: multiply(a, b) rotates by b,
// then by a, so swapping the arguments changes the result.
Quat multiply(Quat a, Quat b) {
  return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
          a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
          a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
          a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

Quat about(int axis, float degrees) {
  // A quaternion holds half the angle, hence 360 rather than 180: 90 degrees gives pi/4, so sine
  // and cosine are both about 0.707.
  const float half = degrees * std::numbers::pi_v<float> / 360.0f;
  Quat q{0, 0, 0, std::cos(half)};
  q[axis] = std::sin(half);
  return q;
}

// Mirroring x: positions negate x; rotations keep their x part and negate y and z; scales stay.
std::array<float, 4> mirrored(std::array<float, 4> v, GltfPath path) {
  // A mirror in x keeps the sense of turns about x and reverses those about y and z. A yaw of 90
  // degrees, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707), which is a yaw of -90.
  if (path == GltfPath::Rotation) return {v[0], -v[1], -v[2], v[3]};
  if (path == GltfPath::Scale) return v;
  return {-v[0], v[1], v[2], v[3]};
}

const char* pathName(GltfPath path) {
  switch (path) {
    case GltfPath::Rotation:
      return "rotation";
    case GltfPath::Scale:
      return "scale";
    case GltfPath::Translation:
      break;
  }
  return "translation";
}

// Six significant digits, in a form JSON accepts; the longest finite float, such as -1.17549e-38,
// fits easily in the 32 characters.
std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", static_cast<double>(v));
  return text;
}

std::string list(const float* v, int n) {
  std::string s = "[";
  for (int i = 0; i < n; ++i) s += (i ? "," : "") + number(v[i]);
  return s + "]";
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The binary chunk and the accessors that read it, built side by side.
struct Buffers {
  std::vector<std::uint8_t> bin;
  std::string views, accessors;
  int count = 0;

  // Appends one block and describes it with one view and one accessor, so a single index names
  // both. `elements` counts whole vectors, not floats, and `bytes` leaves out the padding put
  // before the block. `extra` is JSON added inside the accessor and must start with its own comma;
  // a `target` of 0 leaves that property out, as animation data needs.
  int add(const void* data, std::size_t bytes, int elements, const char* type, int component,
          const std::string& extra, int target) {
    while (bin.size() % 4) bin.push_back(0);
    const std::size_t offset = bin.size();
    bin.resize(offset + bytes);
    std::memcpy(bin.data() + offset, data, bytes);
    if (count) views += ",", accessors += ",";
    views += "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
             ",\"byteLength\":" + std::to_string(bytes) +
             (target ? ",\"target\":" + std::to_string(target) : std::string()) + "}";
    accessors += "{\"bufferView\":" + std::to_string(count) +
                 ",\"componentType\":" + std::to_string(component) +
                 ",\"count\":" + std::to_string(elements) + ",\"type\":\"" + type + "\"" + extra +
                 "}";
    return count++;
  }
};

constexpr int kFloat = 5126, kUnsignedShort = 5123;
constexpr int kArrayBuffer = 34962, kElementArrayBuffer = 34963;

// A box's 24 vertices (4 per face, for flat normals, each face holding the whole texture) and
// 36 indices, wound for glTF's frame.
int addBox(Buffers& b, Vec3 size, int& normals, int& uvs, int& indices) {
  std::vector<float> p, n, t;
  std::vector<std::uint16_t> idx;
  for (int axis = 0; axis < 3; ++axis)
    for (int sign = -1; sign <= 1; sign += 2) {
      // Taking the next two axes in cyclic order makes u cross v point along +axis, which the
      // winding below relies on.
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      const auto base = static_cast<std::uint16_t>(p.size() / 3);
      // Corners run counter-clockwise seen from +axis. The texture's v is flipped because glTF
      // puts v = 0 at the top: corner (-1, -1) gets (0, 1) and (1, 1) gets (1, 0).
      const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (const auto& c : corners) {
        float at[3], normal[3] = {0, 0, 0};
        at[axis] = 0.5f * size[axis] * static_cast<float>(sign);
        at[u] = 0.5f * size[u] * c[0];
        at[v] = 0.5f * size[v] * c[1];
        normal[axis] = static_cast<float>(sign);
        p.insert(p.end(), at, at + 3);
        n.insert(n.end(), normal, normal + 3);
        t.insert(t.end(), {0.5f * (c[0] + 1), 0.5f * (1 - c[1])});
      }
      // Counter-clockwise seen from outside in a right-handed frame.
      const std::uint16_t a = base, c1 = base + 1, c2 = base + 2, d = base + 3;
      // The negative face is seen from the other side, so its triangles list the same corners in
      // reverse.
      if (sign > 0)
        idx.insert(idx.end(), {a, c1, c2, a, c2, d});
      else
        idx.insert(idx.end(), {a, c2, c1, a, d, c2});
    }
  // The box is symmetric about its node, so it needs no mirroring. glTF requires min and max on
  // positions.
  const Vec3 h{0.5f * size[0], 0.5f * size[1], 0.5f * size[2]};
  const std::string bounds = ",\"min\":[" + number(-h[0]) + "," + number(-h[1]) + "," +
                             number(-h[2]) + "],\"max\":" + list(h.data(), 3);
  // The first box takes accessors 0 to 3, at offsets 0, 288, 576 and 768, and ends at byte 840.
  const int positions = b.add(p.data(), p.size() * 4, 24, "VEC3", kFloat, bounds, kArrayBuffer);
  normals = b.add(n.data(), n.size() * 4, 24, "VEC3", kFloat, "", kArrayBuffer);
  uvs = b.add(t.data(), t.size() * 4, 24, "VEC2", kFloat, "", kArrayBuffer);
  indices =
      b.add(idx.data(), idx.size() * 2, 36, "SCALAR", kUnsignedShort, "", kElementArrayBuffer);
  return positions;
}

// Lowest byte first, as the GLB header requires, whatever the machine's own order.
void append32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

Quat eulerDegrees(Vec3 angles) {
  return multiply(about(1, angles[1]), multiply(about(0, angles[0]), about(2, angles[2])));
}

std::vector<std::uint8_t> glbBytes(const GltfScene& scene) {
  Buffers b;
  std::string nodes, meshes, materials, roots;
  int meshCount = 0;
  for (std::size_t i = 0; i < scene.nodes.size(); ++i) {
    const GltfNode& node = scene.nodes[i];
    const auto t = mirrored({node.translation[0], node.translation[1], node.translation[2], 0},
                            GltfPath::Translation);
    std::string children;
    // Searching only later nodes relies on parents coming before their children; a child listed
    // earlier would be neither a child here nor a root.
    for (std::size_t j = i + 1; j < scene.nodes.size(); ++j)
      if (scene.nodes[j].parent == static_cast<int>(i))
        children += (children.empty() ? "" : ",") + std::to_string(j);
    if (node.parent < 0) roots += (roots.empty() ? "" : ",") + std::to_string(i);
    if (i) nodes += ",";
    nodes += "{\"name\":" + quoted(node.name) + ",\"translation\":" + list(t.data(), 3);
    if (!children.empty()) nodes += ",\"children\":[" + children + "]";
    if (node.hasBox) {
      int normals = 0, uvs = 0, indices = 0;
      const int positions = addBox(b, node.boxSize, normals, uvs, indices);
      // Each box adds one mesh and one material together, so meshCount serves as the index of both
      // and rises only once the node has used it.
      if (meshCount) meshes += ",", materials += ",";
      meshes +=
          "{\"name\":" + quoted(node.name) + ",\"primitives\":[{\"attributes\":{" +
          "\"POSITION\":" + std::to_string(positions) + ",\"NORMAL\":" + std::to_string(normals) +
          ",\"TEXCOORD_0\":" + std::to_string(uvs) + "},\"indices\":" + std::to_string(indices) +
          ",\"material\":" + std::to_string(meshCount) + "}]}";
      materials += "{\"name\":" + quoted(node.name) +
                   ",\"pbrMetallicRoughness\":{\"baseColorFactor\":" + list(node.color.data(), 4) +
                   ",\"metallicFactor\":0}}";
      nodes += ",\"mesh\":" + std::to_string(meshCount++);
    }
    nodes += "}";
  }

  std::string animations;
  for (std::size_t a = 0; a < scene.animations.size(); ++a) {
    const GltfAnimation& anim = scene.animations[a];
    std::string channels, samplers;
    for (std::size_t c = 0; c < anim.channels.size(); ++c) {
      const GltfChannel& ch = anim.channels[c];
      // A channel needs at least one time, since front and back are read unchecked. Times must
      // rise for these two to be the minimum and maximum that glTF requires on sampler input.
      const float last = ch.times.back();
      const int input = b.add(
          ch.times.data(), ch.times.size() * 4, static_cast<int>(ch.times.size()), "SCALAR", kFloat,
          ",\"min\":[" + number(ch.times.front()) + "],\"max\":[" + number(last) + "]", 0);
      std::vector<float> values;
      const bool rotation = ch.path == GltfPath::Rotation;
      // Values are stored four wide, but translation and scale write only three. LINEAR pairs one
      // value with each time, so both lists must be equally long.
      const int width = rotation ? 4 : 3;
      for (const auto& v : ch.values) {
        const auto m = mirrored(v, ch.path);
        values.insert(values.end(), m.begin(), m.begin() + width);
      }
      const int output = b.add(values.data(), values.size() * 4, static_cast<int>(ch.values.size()),
                               rotation ? "VEC4" : "VEC3", kFloat, "", 0);
      if (c) channels += ",", samplers += ",";
      samplers += "{\"input\":" + std::to_string(input) + ",\"output\":" + std::to_string(output) +
                  ",\"interpolation\":\"LINEAR\"}";
      // Each channel has its own sampler at the same position, so `c` names both.
      channels += "{\"sampler\":" + std::to_string(c) +
                  ",\"target\":{\"node\":" + std::to_string(ch.node) + ",\"path\":\"" +
                  pathName(ch.path) + "\"}}";
    }
    if (a) animations += ",";
    animations += "{\"name\":" + quoted(anim.name) + ",\"channels\":[" + channels +
                  "],\"samplers\":[" + samplers + "]}";
  }
  while (b.bin.size() % 4) b.bin.push_back(0);

  std::string json =
      "{\"asset\":{\"version\":\"2.0\",\"generator\":\"tarnquil-content\"},"
      "\"scene\":0,\"scenes\":[{\"nodes\":[" +
      roots + "]}],\"nodes\":[" + nodes + "]";
  // glTF allows no empty arrays here, so these sections are left out when there is nothing to put
  // in them.
  if (meshCount) json += ",\"meshes\":[" + meshes + "],\"materials\":[" + materials + "]";
  if (!animations.empty()) json += ",\"animations\":[" + animations + "]";
  // The buffer has no uri, which in a .glb means the binary chunk.
  json += ",\"buffers\":[{\"byteLength\":" + std::to_string(b.bin.size()) + "}]";
  json += ",\"bufferViews\":[" + b.views + "],\"accessors\":[" + b.accessors + "]}";
  while (json.size() % 4) json += ' ';

  std::vector<std::uint8_t> out;
  append32(out, 0x46546C67);  // "glTF"
  append32(out, 2);
  // The total covers the 12-byte header and an 8-byte header for each chunk: 600 bytes of JSON and
  // 840 of binary give 1468. Both lengths include their padding.
  append32(out, static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + b.bin.size()));
  append32(out, static_cast<std::uint32_t>(json.size()));
  append32(out, 0x4E4F534A);  // "JSON"
  out.insert(out.end(), json.begin(), json.end());
  append32(out, static_cast<std::uint32_t>(b.bin.size()));
  append32(out, 0x004E4942);  // "BIN"
  out.insert(out.end(), b.bin.begin(), b.bin.end());
  return out;
}

}  // namespace content
