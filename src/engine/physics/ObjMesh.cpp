/*
 * Reads the whole file into memory, then goes through it once, appending positions and triangle
 * indices to the mesh as they come. Each face corner is checked against the positions read so far,
 * so a face can only use vertices above it. The first bad line ends the load, and the mesh keeps
 * what was read before it.
 */
#include "engine/physics/ObjMesh.h"

#include <charconv>
#include <sstream>

#include "engine/platform/FileBytes.h"

namespace engine {

namespace {

// The whole word must be a number: from_chars stops at the first character it cannot use, so
// "1.5x" fails the test on ptr.
bool parseFloat(const std::string& text, float& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// "7", "7/2", "7//3", "-1/…": the position index, 0-based; false when out of range.
bool parseIndex(const std::string& text, std::size_t vertexCount, unsigned& out) {
  const std::string first = text.substr(0, text.find('/'));
  long value = 0;
  auto [ptr, ec] = std::from_chars(first.data(), first.data() + first.size(), value);
  if (ec != std::errc() || ptr != first.data() + first.size() || value == 0) return false;
  // With 4 vertices so far, "4" and "-1" both give 3; "5" gives 4 and "-5" gives -1, which the
  // range check refuses.
  const long index = value > 0 ? value - 1 : static_cast<long>(vertexCount) + value;
  if (index < 0 || index >= static_cast<long>(vertexCount)) return false;
  out = static_cast<unsigned>(index);
  return true;
}

}  // namespace

bool loadObjMesh(const std::filesystem::path& path, TriangleMesh& mesh, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!readFileBytes(path, files::kModel, bytes, error)) {
    error = path.string() + ": " + error;
    return false;
  }
  std::istringstream file(std::string(bytes.begin(), bytes.end()));
  // Emptied only after the read has succeeded, so an unreadable file leaves the caller's mesh as
  // it was.
  mesh = {};
  std::string line;
  int lineNumber = 0;
  auto fail = [&](const std::string& reason) {
    error = path.string() + ":" + std::to_string(lineNumber) + ": " + reason;
    return false;
  };
  while (std::getline(file, line)) {
    ++lineNumber;
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword) || keyword[0] == '#') continue;
    if (keyword == "v") {
      std::string x, y, z;
      glm::vec3 v;
      if (!(words >> x >> y >> z) || !parseFloat(x, v.x) || !parseFloat(y, v.y) ||
          !parseFloat(z, v.z))
        return fail("a vertex is \"v x y z\" with three numbers");
      mesh.vertices.push_back(v);
    } else if (keyword == "f") {
      std::vector<unsigned> face;
      std::string corner;
      while (words >> corner) {
        unsigned index;
        if (!parseIndex(corner, mesh.vertices.size(), index))
          return fail("face corner \"" + corner + "\" names no vertex defined before it");
        face.push_back(index);
      }
      if (face.size() < 3) return fail("a face needs at least three corners");
      // Corners a b c d become a b c and a c d: n corners add n - 2 triangles, wound as the face
      // is.
      for (std::size_t i = 1; i + 1 < face.size(); ++i)
        mesh.indices.insert(mesh.indices.end(), {face[0], face[i], face[i + 1]});
    }
    // Normals, texture coordinates, groups and materials are the renderer's business.
  }
  if (mesh.indices.empty()) return fail("the file has no faces");
  return true;
}

}  // namespace engine
