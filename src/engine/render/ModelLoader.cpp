/*
 * Loads a .gltf, .glb or .obj file into one ModelData: parts of indexed triangles, materials,
 * decoded pictures and a bounding box. loadModel picks a reader by extension, has it fill a local
 * ModelData and hands that over on success, so a failed load leaves the caller with an empty
 * model. The OBJ reader goes line by line, faces referring back to vertices already read, and
 * applies the material libraries last. The glTF reader takes the materials first, because
 * primitives refer to them by number, then walks the scene and bakes each node's transform into
 * the vertices.
 */
#include "engine/render/ModelLoader.h"

#include <stb_image.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/platform/FileBytes.h"
#include "engine/render/GltfFile.h"
#include "host/Log.h"
#include "host/Texture.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

// A text file of the model (the OBJ itself, a material library) whole, for reading by lines.
bool readText(const fs::path& path, std::istringstream& text, std::string& reason) {
  std::vector<std::uint8_t> bytes;
  // On failure the reason comes from readFileBytes and the stream stays as it was.
  if (!readFileBytes(path, files::kModel, bytes, reason)) return false;
  text.str(std::string(bytes.begin(), bytes.end()));
  return true;
}

// A PNG, JPEG or other picture stb_image knows, as RGBA rows bottom-up. False with the reason
// for bytes that are no picture or one larger than a texture may be.
bool decodePicture(const std::uint8_t* bytes, std::size_t size, ModelImage& image,
                   std::string& reason) {
  int width = 0, height = 0, channels = 0;
  // stb_image takes the length as an int, so larger sizes are refused before the cast. Reading
  // only the header first lets the dimensions be checked before the full decode allocates its
  // pixels.
  if (size == 0 || size > static_cast<std::size_t>(INT_MAX) ||
      !stbi_info_from_memory(bytes, static_cast<int>(size), &width, &height, &channels)) {
    reason = "not a picture";
    return false;
  }
  if (width < 1 || height < 1 || width > host::Texture::kMaxSize ||
      height > host::Texture::kMaxSize) {
    reason = "a picture of " + std::to_string(width) + " × " + std::to_string(height) +
             " pixels is larger than a texture may be";
    return false;
  }
  // The final 4 asks for RGBA whatever the file holds; channels reports the file's own count and
  // must not be used for the row size.
  stbi_uc* pixels =
      stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &channels, 4);
  if (!pixels) {
    // The failure reason may be null, and a std::string must not be assigned from a null pointer.
    const char* why = stbi_failure_reason();
    reason = why ? why : "cannot be decoded";
    return false;
  }
  // Bytes per row. A 3 × 2 picture has rows of 12 bytes: the file's row 0 is copied to offset 12
  // and its row 1 to offset 0, which gives the bottom-up order that goes with v running upward.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  image.width = width;
  image.height = height;
  image.rgba.resize(row * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)  // the file's top row first
    std::memcpy(image.rgba.data() + row * static_cast<std::size_t>(height - 1 - y),
                pixels + row * static_cast<std::size_t>(y), row);
  // stb_image owns this memory, so it is given back once the rows are copied.
  stbi_image_free(pixels);
  return true;
}

// The fallback covers a zero vector, NaN components (NaN > 0 is false) and components so large
// that the length overflows to infinity; dividing by any of these lengths would give a useless
// normal.
glm::vec3 unitOr(glm::vec3 v, glm::vec3 fallback) {
  const float length = glm::length(v);
  return length > 0.0f && std::isfinite(length) ? v / length : fallback;
}

// The first vertex seeds both corners, so the box is not stretched to take in the values the
// fields held before. With no vertices at all the bounds stay untouched.
void computeBounds(ModelData& model) {
  bool first = true;
  for (const MeshPart& part : model.parts) {
    for (const Vertex& v : part.vertices) {
      model.boundsMin = first ? v.position : glm::min(model.boundsMin, v.position);
      model.boundsMax = first ? v.position : glm::max(model.boundsMax, v.position);
      first = false;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// OBJ and MTL. Numbers and face corners are read by the same rules as the physics loader
// (engine/physics/ObjMesh.cpp), so a file gives both the same triangles.

bool parseFloat(const std::string& text, float& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // The number must use up the whole word: "1.5" passes, "1.5x" and an empty word do not.
  // from_chars ignores the locale, so the decimal sign is a point on every machine.
  return ec == std::errc() && ptr == end;
}

// One part of a face corner ("7", "-1"): 0-based into a list of `count`; false when it names
// nothing there.
bool parseObjIndex(const std::string& text, std::size_t count, std::uint32_t& out) {
  long value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Zero names nothing in an OBJ file, where indices count from 1 upward or from −1 backward.
  if (ec != std::errc() || ptr != text.data() + text.size() || value == 0) return false;
  // With count 8, "7" becomes 6, "-1" becomes 7 (the latest entry) and "-8" becomes 0; "-9" gives
  // −1 and "9" gives 8, both refused below.
  const long index = value > 0 ? value - 1 : static_cast<long>(count) + value;
  if (index < 0 || index >= static_cast<long>(count)) return false;
  out = static_cast<std::uint32_t>(index);
  return true;
}

// Stands for "no index" in a face corner, and so also in the keys of the shared vertex map.
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// One material while its library is read. Colour and opacity arrive in separate statements, so
// each statement changes its own components and keeps the other's; Kd and d may come in either
// order.
struct MtlEntry {
  glm::vec4 color{1.0f};
  fs::path picture;  // empty for none
};

void warnAt(const fs::path& path, int line, const std::string& reason) {
  host::log::warning(path.string() + ":" + std::to_string(line) + ": " + reason);
}

// The materials of a .mtl file by name. Damaged statements are warnings: a material library
// only colours the model.
void readMtl(const fs::path& path, std::map<std::string, MtlEntry>& library) {
  std::istringstream file;
  std::string reason;
  if (!readText(path, file, reason)) {
    host::log::warning(path.string() + ": " + reason + "; the model goes without its materials");
    return;
  }
  // Points into the map. Inserting into a std::map does not move its entries, so the pointer stays
  // good as more materials are added.
  MtlEntry* current = nullptr;
  std::string line;
  int lineNumber = 0;
  while (std::getline(file, line)) {
    ++lineNumber;
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword) || keyword[0] == '#') continue;
    if (keyword == "newmtl") {
      std::string name;
      words >> name;
      // A name defined twice starts again from the defaults, so the last definition wins. This
      // holds across several library files too, since they share the one map.
      current = &library[name];
      *current = {};
      continue;
    }
    // Statements before the first newmtl belong to no material and are passed over.
    if (!current) continue;
    if (keyword == "Kd") {
      std::string r, g, b;
      glm::vec3 kd;
      // The three numbers are parsed into a local first, so a damaged line leaves the earlier
      // colour whole.
      if (words >> r >> g >> b && parseFloat(r, kd.r) && parseFloat(g, kd.g) && parseFloat(b, kd.b))
        current->color = glm::vec4(glm::clamp(kd, 0.0f, 1.0f), current->color.a);
      else
        warnAt(path, lineNumber, "a colour is \"Kd r g b\" with three numbers");
    } else if (keyword == "d" || keyword == "Tr") {
      std::string text;
      float value = 0;
      // "d" is opacity and "Tr" its opposite: "d 0.7" and "Tr 0.3" both give an alpha of 0.7.
      // Values outside 0..1 are clamped.
      if (words >> text && parseFloat(text, value))
        current->color.a = glm::clamp(keyword == "d" ? value : 1.0f - value, 0.0f, 1.0f);
      else
        warnAt(path, lineNumber, "\"" + keyword + "\" needs a number");
    } else if (keyword == "map_Kd") {
      // Options such as "-s 2 2 1" come first; the picture's name is the last word.
      std::string word, last;
      while (words >> word) last = word;
      // The picture is looked for relative to the library's own folder, which may differ from the
      // OBJ's. A later map_Kd in the same material replaces it.
      if (last.empty())
        warnAt(path, lineNumber, "\"map_Kd\" needs a picture file");
      else
        current->picture = path.parent_path() / last;
    }
  }
}

// Reads one OBJ file, once per object: the vertex lists, the material names and the line count
// build up over the whole file and are not reset. Positions, texture coordinates and normals are
// taken as written, with no mirroring, unlike in the glTF reader.
class ObjReader {
 public:
  explicit ObjReader(const fs::path& path) : path_(path) {}

  // Each statement goes to the method for its keyword. The first one that fails ends the load, and
  // the reason it stored is reported with the path and the current line number.
  bool read(ModelData& model, std::string& error) {
    std::istringstream file;
    if (!readText(path_, file, error)) {
      error = path_.string() + ": " + error;
      return false;
    }
    std::string line;
    while (std::getline(file, line)) {
      ++lineNumber_;
      std::istringstream words(line);
      std::string keyword;
      // Blank lines and comments are skipped only after being counted, so reported line numbers
      // match the file.
      if (!(words >> keyword) || keyword[0] == '#') continue;
      bool ok = true;
      if (keyword == "v")
        ok = readPosition(words);
      else if (keyword == "vt")
        ok = readUv(words);
      else if (keyword == "vn")
        ok = readNormal(words);
      else if (keyword == "f")
        ok = readFace(words, model);
      else if (keyword == "usemtl")
        useMaterial(words, model);
      else if (keyword == "mtllib")
        for (std::string name; words >> name;) readMtl(path_.parent_path() / name, library_);
      // Groups, smoothing groups and the rest do not change what is drawn.
      if (!ok) {
        error = path_.string() + ":" + std::to_string(lineNumber_) + ": " + reason_;
        return false;
      }
    }
    // A usemtl with no faces after it leaves an empty part behind. Removing parts is harmless to
    // the material numbers, as the material list itself keeps its entries.
    std::erase_if(model.parts, [](const MeshPart& p) { return p.indices.empty(); });
    if (model.parts.empty()) {
      error = path_.string() + ":" + std::to_string(lineNumber_) + ": the file has no faces";
      return false;
    }
    // Has to wait until every line is read: a mtllib may come after the usemtl and faces that rely
    // on it.
    applyLibrary(model);
    return true;
  }

 private:
  // Stores the reason and gives false, so a caller can write "return fail(...)"; read() adds the
  // path and line.
  bool fail(std::string reason) {
    reason_ = std::move(reason);
    return false;
  }

  // Words after the third number, such as a weight, are left unread.
  bool readPosition(std::istringstream& words) {
    std::string x, y, z;
    glm::vec3 v;
    if (!(words >> x >> y >> z) || !parseFloat(x, v.x) || !parseFloat(y, v.y) ||
        !parseFloat(z, v.z))
      return fail("a vertex is \"v x y z\" with three numbers");
    positions_.push_back(v);
    return true;
  }

  // The second number may be missing and is then 0: "vt 0.5" gives (0.5, 0). If it is present it
  // must be a number. A third one is ignored.
  bool readUv(std::istringstream& words) {
    std::string u, v;
    glm::vec2 uv(0.0f);
    if (!(words >> u) || !parseFloat(u, uv.x) || (words >> v && !parseFloat(v, uv.y)))
      return fail("a texture coordinate is \"vt u v\" with numbers");
    uvs_.push_back(uv);
    return true;
  }

  bool readNormal(std::istringstream& words) {
    std::string x, y, z;
    glm::vec3 n;
    if (!(words >> x >> y >> z) || !parseFloat(x, n.x) || !parseFloat(y, n.y) ||
        !parseFloat(z, n.z))
      return fail("a normal is \"vn x y z\" with three numbers");
    // The zero vector is still stored, because leaving it out would shift the index of every
    // normal after it. readFace gives corners that use it the flat normal instead.
    normals_.push_back(unitOr(n, glm::vec3(0.0f)));  // a zero normal counts as none
    return true;
  }

  // The position is required and set by readFace before use; the other two stay kNone when the
  // corner leaves them out.
  struct Corner {
    std::uint32_t position, uv = kNone, normal = kNone;
  };

  // Reads the corners, works out a flat normal for those without one, then adds vertices and a fan
  // of triangles to the current part. All corners are checked before the model is touched, so a
  // bad face adds nothing.
  bool readFace(std::istringstream& words, ModelData& model) {
    std::vector<Corner> face;
    for (std::string text; words >> text;) {
      Corner corner;
      // Without a slash this is npos, and substr(0, npos) takes the whole word as the position
      // index.
      const std::size_t slash = text.find('/');
      if (!parseObjIndex(text.substr(0, slash), positions_.size(), corner.position))
        return fail("face corner \"" + text + "\" names no vertex defined before it");
      if (slash != std::string::npos) {
        const std::size_t second = text.find('/', slash + 1);
        // For "7/2/5" the slashes are at 1 and 3, so this takes one character, "2". For "7//5" it
        // is empty, meaning no texture coordinate. For "7/2" there is no second slash; the length
        // wraps to a huge number and substr stops at the end of the word.
        const std::string uv = text.substr(slash + 1, second - slash - 1);
        if (!uv.empty() && !parseObjIndex(uv, uvs_.size(), corner.uv))
          return fail("face corner \"" + text + "\" names no texture coordinate defined before it");
        const std::string normal =
            second == std::string::npos ? std::string() : text.substr(second + 1);
        if (!normal.empty() && !parseObjIndex(normal, normals_.size(), corner.normal))
          return fail("face corner \"" + text + "\" names no normal defined before it");
      }
      face.push_back(corner);
    }
    if (face.size() < 3) return fail("a face needs at least three corners");

    // The fan's cross products point out of the face: their sum is its flat normal.
    glm::vec3 sum(0.0f);
    const glm::vec3 origin = positions_[face[0].position];
    // Each cross product is twice its triangle's area long, so large triangles weigh more and
    // degenerate ones add nothing. A unit square in x and y, listed counter-clockwise, sums to (0,
    // 0, 1) + (0, 0, 1) = (0, 0, 2), and unitOr makes that (0, 0, 1).
    for (std::size_t i = 1; i + 1 < face.size(); ++i)
      sum += glm::cross(positions_[face[i].position] - origin,
                        positions_[face[i + 1].position] - origin);
    const glm::vec3 flat = unitOr(sum, glm::vec3(0, 1, 0));

    // The reference stays good for the rest of the method because nothing below adds a part.
    MeshPart& part = currentPart(model);
    std::vector<std::uint32_t> indices;
    for (const Corner& c : face) {
      // An index alone is not enough: the normal it names may be one stored as zero.
      const bool hasNormal = c.normal != kNone && normals_[c.normal] != glm::vec3(0.0f);
      const Vertex vertex{positions_[c.position], hasNormal ? normals_[c.normal] : flat,
                          c.uv != kNone ? uvs_[c.uv] : glm::vec2(0.0f)};
      if (!hasNormal) {  // flat normals belong to this face alone
        indices.push_back(static_cast<std::uint32_t>(part.vertices.size()));
        part.vertices.push_back(vertex);
        continue;
      }
      // The size before the push is the index the new vertex will get; a corner seen before gives
      // back its earlier index. Two triangles sharing an edge need 4 vertices when the shared
      // corners have equal indices, and 6 when they have no normals.
      const auto [it, added] =
          shared_.try_emplace(std::make_tuple(c.position, c.uv, c.normal),
                              static_cast<std::uint32_t>(part.vertices.size()));
      if (added) part.vertices.push_back(vertex);
      indices.push_back(it->second);
    }
    // A fan around the first corner that keeps the winding: a quad gives (0, 1, 2) and (0, 2, 3).
    // It covers the face properly when the face is convex.
    for (std::size_t i = 1; i + 1 < indices.size(); ++i)
      part.indices.insert(part.indices.end(), {indices[0], indices[i], indices[i + 1]});
    return true;
  }

  // Materials are numbered in the order the file first uses them. The map and the model's list
  // grow together, so the list's size is the next free number.
  int materialIndex(const std::string& name, ModelData& model) {
    const auto [it, added] = materials_.try_emplace(name, static_cast<int>(model.materials.size()));
    if (added) model.materials.push_back({.name = name});
    return it->second;
  }

  void useMaterial(std::istringstream& words, ModelData& model) {
    std::string name;
    words >> name;
    const int material = materialIndex(name, model);
    // A part has one material, so a new one starts once the last has faces; an empty last part is
    // simply given the new material. The shared vertices are forgotten with it, since their
    // indices count within the old part's vertices.
    if (model.parts.empty() || !model.parts.back().indices.empty()) {
      model.parts.emplace_back();
      shared_.clear();
    }
    model.parts.back().material = material;
  }

  // Faces before any usemtl get a part with the material "default". It goes through materialIndex,
  // so a later "usemtl default" uses the same entry.
  MeshPart& currentPart(ModelData& model) {
    if (model.parts.empty()) {
      model.parts.emplace_back();
      defaultMaterial_ = materialIndex("default", model);
      model.parts.back().material = defaultMaterial_;
    }
    return model.parts.back();
  }

  // Colours and pictures from the material libraries, whichever line named them.
  void applyLibrary(ModelData& model) {
    // Index into the model's images by path. A picture used by several materials is decoded once,
    // and one that fails keeps −1, so it is neither tried nor warned about again.
    std::map<fs::path, int> pictures;
    for (ModelMaterial& material : model.materials) {
      const auto entry = library_.find(material.name);
      if (entry == library_.end()) {
        // A missing definition is worth a warning only if some library defined materials at all.
        // The material made up for faces before any usemtl is left out, as the file never asked
        // for it.
        if (!library_.empty() && &material - model.materials.data() != defaultMaterial_)
          host::log::warning(path_.string() + ": no material library defines \"" + material.name +
                             "\"");
        continue;
      }
      material.color = entry->second.color;
      // Any opacity below 1 counts as transparent; the glTF reader goes by the material's alpha
      // mode instead.
      material.transparent = material.color.a < 1.0f;
      const fs::path& picture = entry->second.picture;
      if (picture.empty()) continue;
      const auto [it, added] = pictures.try_emplace(picture, -1);
      if (added) {
        std::vector<std::uint8_t> bytes;
        ModelImage image;
        std::string reason;
        if (readFileBytes(picture, files::kPicture, bytes, reason) &&
            decodePicture(bytes.data(), bytes.size(), image, reason)) {
          it->second = static_cast<int>(model.images.size());
          model.images.push_back(std::move(image));
        } else {
          host::log::warning(picture.string() + ": " + reason + "; material \"" + material.name +
                             "\" goes without its picture");
        }
      }
      // Still −1 if the picture failed, on this material or an earlier one with the same path.
      material.image = it->second;
    }
  }

  fs::path path_;
  int lineNumber_ = 0;
  std::string reason_;
  // These three lists run over the whole file, in file order, because face indices count across
  // parts.
  std::vector<glm::vec3> positions_;
  std::vector<glm::vec2> uvs_;
  std::vector<glm::vec3> normals_;
  std::map<std::string, MtlEntry> library_;
  // Material name to its index in the model's list.
  std::map<std::string, int> materials_;
  int defaultMaterial_ = -1;  // the one for faces before any usemtl
  // The current part's vertices by (position, uv, normal) index, for corners with normals.
  std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::uint32_t> shared_;
};

// ---------------------------------------------------------------------------------------------
// glTF 2.0. tinygltf parses the file and loads its buffers; every index and byte range the
// meshes use is checked here before it is read, since tinygltf checks only some of them.

// More elements than one accessor, or vertices than a whole model, of this game could sensibly
// hold: it keeps an accessor without a buffer view (all zeros), or a mesh shown by many nodes,
// from asking for any amount of memory.
constexpr std::size_t kMaxElements = std::size_t{1} << 24;

// Turns a parsed glTF model into ModelData, once per object: visited nodes, decoded pictures and
// the vertex total build up during read(). It keeps a reference to the parsed model, which must
// outlive it.
class GltfReader {
 public:
  GltfReader(const fs::path& path, const tinygltf::Model& gltf) : path_(path), gltf_(gltf) {}

  bool read(ModelData& model, std::string& error) {
    model_ = &model;
    // The order matters. readMaterials adds one entry per glTF material to a still empty list, so
    // a primitive's material number is also its index in ours.
    if (!readMaterials() || !readScene()) {
      error = path_.string() + ": " + reason_;
      return false;
    }
    // A well-formed file can still end up here, for example one with only lines or points, which
    // readPrimitive skips.
    if (model.parts.empty()) {
      error = path_.string() + ": the file holds no triangles";
      return false;
    }
    return true;
  }

 private:
  bool fail(std::string reason) {
    reason_ = std::move(reason);
    return false;
  }

  // The negative test comes first: −1 is tinygltf's value for an absent reference, and casting it
  // to unsigned would make it a huge number.
  template <typename T>
  static bool inRange(int index, const std::vector<T>& list) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
  }

  // A checked byte range of a buffer view: false unless the view and its buffer exist and
  // the view lies inside the buffer.
  bool viewBytes(int index, const std::uint8_t*& data, std::size_t& length) {
    const std::string what = "buffer view " + std::to_string(index);
    if (!inRange(index, gltf_.bufferViews)) return fail(what + " does not exist");
    const tinygltf::BufferView& view = gltf_.bufferViews[index];
    if (!inRange(view.buffer, gltf_.buffers)) return fail(what + " names no buffer");
    const std::vector<unsigned char>& buffer = gltf_.buffers[view.buffer].data;
    // The length is compared with what is left after the offset, as adding the two could wrap
    // round. In a buffer of 100 bytes, offset 80 leaves 20, so a length of 30 is refused.
    if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset)
      return fail(what + " reaches past the end of its buffer");
    data = buffer.data() + view.byteOffset;
    length = view.byteLength;
    return true;
  }

  // Elements of `components` numbers each, `stride` bytes apart, checked to lie inside their
  // view (data is null for an accessor without one, which reads as zeros).
  struct Elements {
    // When this is null the stride stays 0, and component() answers 0 before using either.
    const std::uint8_t* data = nullptr;
    std::size_t stride = 0, count = 0;
    int componentType = 0, components = 0;
    bool normalized = false;
  };

  static bool isIndexType(int type) {
    return type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
           type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
           type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
  }

  // Gives 0 for a type not handled here. elements() refuses that, so the strides and element sizes
  // built from this are above zero.
  static int componentSize(int type) {
    switch (type) {
      case TINYGLTF_COMPONENT_TYPE_BYTE:
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return 1;
      case TINYGLTF_COMPONENT_TYPE_SHORT:
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return 2;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
      case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return 4;
      default:
        return 0;
    }
  }

  // `count` elements of `elementSize` bytes, `stride` apart from `offset`, inside `length`.
  static bool fits(std::size_t offset, std::size_t count, std::size_t stride,
                   std::size_t elementSize, std::size_t length) {
    // With no elements only the offset needs checking; count − 1 below would wrap round to a huge
    // number.
    if (count == 0) return offset <= length;
    if (offset > length || elementSize > length - offset) return false;
    // The last element needs only its own size, not a full stride. Offset 4, stride 16, size 12
    // and length 48 give (48 − 4 − 12) / 16 = 2, so 3 elements fit and 4 do not. The stride must
    // not be zero.
    return (count - 1) <= (length - offset - elementSize) / stride;
  }

  // Describes an accessor's dense elements and checks them, so that component() can read any
  // element below count without further tests. Sparse values are left to readNumbers.
  bool elements(int index, int components, Elements& out) {
    const std::string what = "accessor " + std::to_string(index);
    if (!inRange(index, gltf_.accessors)) return fail(what + " does not exist");
    const tinygltf::Accessor& accessor = gltf_.accessors[index];
    out.componentType = accessor.componentType;
    out.components = components;
    out.count = accessor.count;
    out.normalized = accessor.normalized;
    const int size = componentSize(accessor.componentType);
    if (size == 0) return fail(what + " has an unknown component type");
    if (tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(accessor.type)) != components)
      return fail(what + " does not hold " + std::to_string(components) + "-number elements");
    // Checked before readNumbers sizes its output by this count; an accessor without a view has no
    // buffer length to limit it.
    if (accessor.count > kMaxElements) return fail(what + " has too many elements");
    const std::size_t elementSize = static_cast<std::size_t>(size) * components;
    if (accessor.bufferView >= 0) {  // without a view, all zeros (and maybe sparse values)
      std::size_t length = 0;
      if (!viewBytes(accessor.bufferView, out.data, length)) return false;
      const std::size_t viewStride = gltf_.bufferViews[accessor.bufferView].byteStride;
      // A byteStride of 0 means tightly packed: three floats are then 12 bytes apart.
      out.stride = viewStride ? viewStride : elementSize;
      if (out.stride < elementSize) return fail(what + "'s elements overlap");
      if (!fits(accessor.byteOffset, accessor.count, out.stride, elementSize, length))
        return fail(what + " reaches past the end of its buffer view");
      // The pointer moves only after the range is known to fit.
      out.data += accessor.byteOffset;
    }
    return true;
  }

  // Number k of one element as a double. A double holds every 32-bit integer exactly, so indices
  // can take the same path as positions without loss.
  static double component(const Elements& e, std::size_t element, int k) {
    if (!e.data) return 0.0;
    const std::uint8_t* p = e.data + element * e.stride + k * componentSize(e.componentType);
    // Copied out with memcpy because the address may not be aligned for the type. The argument
    // only supplies that type and the storage.
    const auto load = [p]<typename T>(T value) {
      std::memcpy(&value, p, sizeof value);
      return value;
    };
    // Normalised integers map onto 0..1 (or −1..1), as glTF defines them.
    switch (e.componentType) {
      case TINYGLTF_COMPONENT_TYPE_BYTE: {
        const double v = load(std::int8_t{});
        // The signed range has one more value below zero: −128 / 127 is about −1.008, so it is
        // clamped to −1, while 127 gives 1.
        return e.normalized ? std::max(v / 127.0, -1.0) : v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
        const double v = load(std::uint8_t{});
        return e.normalized ? v / 255.0 : v;
      }
      case TINYGLTF_COMPONENT_TYPE_SHORT: {
        const double v = load(std::int16_t{});
        return e.normalized ? std::max(v / 32767.0, -1.0) : v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        const double v = load(std::uint16_t{});
        return e.normalized ? v / 65535.0 : v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        const double v = load(std::uint32_t{});
        return e.normalized ? v / 4294967295.0 : v;
      }
      default:
        // Float is the one type left here, since elements() lets through only types with a known
        // size.
        return load(float{});
    }
  }

  // An accessor's numbers, `components` per element, with its sparse substitutions made.
  bool readNumbers(int index, int components, std::vector<double>& out) {
    Elements dense;
    if (!elements(index, components, dense)) return false;
    // Flat layout: number k of element i is at i * components + k.
    out.resize(dense.count * components);
    for (std::size_t i = 0; i < dense.count; ++i)
      for (int k = 0; k < components; ++k) out[i * components + k] = component(dense, i, k);

    const tinygltf::Accessor& accessor = gltf_.accessors[index];
    if (!accessor.sparse.isSparse) return true;
    const std::string what = "accessor " + std::to_string(index) + "'s sparse ";
    const auto& sparse = accessor.sparse;
    // tinygltf holds these as signed numbers, and a negative one would turn huge in the casts
    // below.
    if (sparse.count < 0 || static_cast<std::size_t>(sparse.count) > dense.count ||
        sparse.indices.byteOffset < 0 || sparse.values.byteOffset < 0)
      return fail(what + "values do not fit the accessor");
    Elements at{.count = static_cast<std::size_t>(sparse.count),
                .componentType = sparse.indices.componentType,
                .components = 1};
    Elements values{.count = at.count,
                    .componentType = dense.componentType,
                    .components = components,
                    .normalized = dense.normalized};
    // Comes before the stride is worked out: an index type has a size above zero, which fits()
    // needs for its division.
    if (!isIndexType(at.componentType)) return fail(what + "indices are not whole numbers");
    at.stride = componentSize(at.componentType);
    // Sparse indices and values are tightly packed, so both strides come from the element sizes
    // and not from the buffer view.
    values.stride = static_cast<std::size_t>(componentSize(dense.componentType)) * components;
    std::size_t length = 0;
    if (!viewBytes(sparse.indices.bufferView, at.data, length)) return false;
    if (!fits(sparse.indices.byteOffset, at.count, at.stride, at.stride, length))
      return fail(what + "indices reach past the end of their buffer view");
    at.data += sparse.indices.byteOffset;
    if (!viewBytes(sparse.values.bufferView, values.data, length)) return false;
    if (!fits(sparse.values.byteOffset, values.count, values.stride, values.stride, length))
      return fail(what + "values reach past the end of their buffer view");
    values.data += sparse.values.byteOffset;
    for (std::size_t i = 0; i < at.count; ++i) {
      // Compared before it is cast to an index: with 100 elements, 99 is the last target allowed.
      // It cannot be negative, as the index types are unsigned.
      const double target = component(at, i, 0);
      if (target >= static_cast<double>(dense.count))
        return fail(what + "index " + std::to_string(static_cast<std::uint64_t>(target)) +
                    " is past the accessor's end");
      for (int k = 0; k < components; ++k)
        out[static_cast<std::size_t>(target) * components + k] = component(values, i, k);
    }
    return true;
  }

  // ---- materials and pictures

  bool readMaterials() {
    for (std::size_t i = 0; i < gltf_.materials.size(); ++i) {
      const tinygltf::Material& source = gltf_.materials[i];
      ModelMaterial material{.name = source.name};
      const std::vector<double>& factor = source.pbrMetallicRoughness.baseColorFactor;
      // A factor of any other length leaves the material's default colour.
      if (factor.size() == 4)
        material.color =
            glm::clamp(glm::vec4(factor[0], factor[1], factor[2], factor[3]), 0.0f, 1.0f);
      // Only the BLEND mode counts; an alpha below 1 in another mode does not make the material
      // transparent.
      material.transparent = source.alphaMode == "BLEND";
      material.lit = source.extensions.count("KHR_materials_unlit") == 0;
      const int texture = source.pbrMetallicRoughness.baseColorTexture.index;
      if (texture >= 0) {
        // A reference to something that does not exist fails the load, whereas a picture that
        // exists but cannot be decoded costs only a warning in picture().
        if (!inRange(texture, gltf_.textures))
          return fail("material " + std::to_string(i) + " names no texture");
        const int image = gltf_.textures[texture].source;
        if (image >= 0 && !inRange(image, gltf_.images))
          return fail("texture " + std::to_string(texture) + " names no image");
        // A texture may name no image at all (−1); the material then goes without a picture.
        if (image >= 0) material.image = picture(image);
      }
      model_->materials.push_back(std::move(material));
    }
    return true;
  }

  // Our index of the glTF image, decoded the first time; -1 (and a warning) when it fails.
  int picture(int index) {
    // The −1 goes in before decoding, so an image that fails is warned about once however many
    // materials use it.
    const auto [it, added] = pictures_.try_emplace(index, -1);
    if (!added) return it->second;
    const tinygltf::Image& source = gltf_.images[index];
    const std::uint8_t* data = source.image.data();
    std::size_t length = source.image.size();
    std::string reason;
    ModelImage image;
    // The encoded bytes come either from the image itself or from a buffer view. viewBytes leaves
    // its message in reason_, which here only feeds the warning and does not stop the load.
    if (source.bufferView >= 0 && !viewBytes(source.bufferView, data, length)) {
      reason = reason_;
    } else if (source.bufferView < 0 && source.image.empty()) {
      reason = "cannot be read";  // tinygltf has said why
    } else if (decodePicture(data, length, image, reason)) {
      it->second = static_cast<int>(model_->images.size());
      model_->images.push_back(std::move(image));
      return it->second;
    }
    // A "data:" address carries the picture itself as text and would flood the log, so the image's
    // name is shown instead.
    const std::string& label =
        source.uri.empty() || source.uri.starts_with("data:") ? source.name : source.uri;
    host::log::warning(path_.string() + ": image " + std::to_string(index) +
                       (label.empty() ? "" : " (" + label + ")") + ": " + reason +
                       "; drawn without it");
    return -1;
  }

  // Made on first need and added after the glTF materials, so it does not shift their numbers.
  int defaultMaterial() {
    if (defaultMaterial_ < 0) {
      defaultMaterial_ = static_cast<int>(model_->materials.size());
      model_->materials.push_back({.name = "default"});
    }
    return defaultMaterial_;
  }

  // ---- nodes and meshes

  bool readScene() {
    // Without scenes there are no placements to follow, so each mesh is shown once, untransformed.
    if (gltf_.scenes.empty()) {
      for (std::size_t mesh = 0; mesh < gltf_.meshes.size(); ++mesh)
        if (!readMesh(static_cast<int>(mesh), glm::dmat4(1.0))) return false;
      return true;
    }
    const int scene = gltf_.defaultScene >= 0 ? gltf_.defaultScene : 0;
    if (!inRange(scene, gltf_.scenes))
      return fail("the default scene " + std::to_string(scene) + " does not exist");
    // Depth first, children in their order, without recursion: a chain of nodes may be long.
    std::vector<std::pair<int, glm::dmat4>> pending;
    const std::vector<int>& roots = gltf_.scenes[scene].nodes;
    // The stack hands back the last entry first, so pushing in reverse keeps the file's order:
    // roots 4, 7 are pushed as 7, 4 and node 4 is visited first. The 1.0 builds an identity
    // matrix.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) pending.emplace_back(*it, 1.0);
    while (!pending.empty()) {
      // Copied, not referenced, as pop_back destroys the entry and the children pushed below may
      // move the storage.
      const auto [index, parent] = pending.back();
      pending.pop_back();
      if (!inRange(index, gltf_.nodes))
        return fail("node " + std::to_string(index) + " does not exist");
      // A node belongs to one parent; a second visit means a damaged tree (or a loop).
      if (!visited_.insert(index).second)
        return fail("node " + std::to_string(index) + " appears twice in the scene");
      const tinygltf::Node& node = gltf_.nodes[index];
      glm::dmat4 local;
      if (!localTransform(node, local)) return false;
      // The node's own transform applies first, then those of its ancestors.
      const glm::dmat4 world = parent * local;
      if (node.mesh >= 0 && !readMesh(node.mesh, world)) return false;
      for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
        pending.emplace_back(*it, world);
    }
    return true;
  }

  // A node's matrix, when given, is used alone and its translation, rotation and scale are
  // ignored.
  bool localTransform(const tinygltf::Node& node, glm::dmat4& out) {
    if (!node.matrix.empty()) {
      if (node.matrix.size() != 16) return fail("a node's matrix needs 16 numbers");
      out = glm::make_mat4(node.matrix.data());  // both column by column
      return true;
    }
    // The lengths are checked because make_vec3 and the quaternion below read a fixed count of
    // numbers without looking at the vector's size.
    if ((!node.translation.empty() && node.translation.size() != 3) ||
        (!node.rotation.empty() && node.rotation.size() != 4) ||
        (!node.scale.empty() && node.scale.size() != 3))
      return fail("a node's translation, rotation or scale has the wrong length");
    // Built as translation × rotation × scale, so a point is scaled first and moved last. With
    // scale 2 and translation (1, 0, 0), the point (1, 0, 0) lands at (3, 0, 0).
    out = glm::dmat4(1.0);
    if (!node.translation.empty())
      out = glm::translate(out, glm::make_vec3(node.translation.data()));
    if (!node.rotation.empty()) {
      const auto& r = node.rotation;
      // glTF stores a quaternion as x, y, z, w while this constructor takes w first. It is
      // normalised so that an inexact rotation does not also scale.
      out *= glm::mat4_cast(glm::normalize(glm::dquat(r[3], r[0], r[1], r[2])));
    }
    if (!node.scale.empty()) out = glm::scale(out, glm::make_vec3(node.scale.data()));
    return true;
  }

  // Runs for each node that shows the mesh, and reads it afresh under that node's transform.
  bool readMesh(int index, const glm::dmat4& transform) {
    if (!inRange(index, gltf_.meshes))
      return fail("mesh " + std::to_string(index) + " does not exist");
    for (const tinygltf::Primitive& primitive : gltf_.meshes[index].primitives)
      if (!readPrimitive(primitive, transform)) return false;
    return true;
  }

  // Adds one part per triangle primitive: reads and checks the attributes and indices, bounds the
  // vertex total, then converts to our frame. Every check comes before the part is added.
  bool readPrimitive(const tinygltf::Primitive& primitive, const glm::dmat4& transform) {
    // −1 is a mode left unset, which glTF takes as triangles. Strips, fans, lines and points are
    // skipped without an error.
    if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1) return true;
    const auto attribute = [&](const char* name) {
      const auto it = primitive.attributes.find(name);
      return it == primitive.attributes.end() ? -1 : it->second;
    };
    const int positionAccessor = attribute("POSITION");
    if (positionAccessor < 0) return true;  // nothing to draw

    std::vector<double> positions, normals, uvs;
    if (!readNumbers(positionAccessor, 3, positions)) return false;
    const std::size_t count = positions.size() / 3;
    const int normalAccessor = attribute("NORMAL"), uvAccessor = attribute("TEXCOORD_0");
    if (normalAccessor >= 0 && !readNumbers(normalAccessor, 3, normals)) return false;
    if (uvAccessor >= 0 && !readNumbers(uvAccessor, 2, uvs)) return false;
    // The loops below index all three lists by the same vertex number, so their counts must agree.
    // An empty list of normals counts as having none.
    if ((!normals.empty() && normals.size() != count * 3) ||
        (uvAccessor >= 0 && uvs.size() != count * 2))
      return fail("a primitive's attributes have different counts");

    std::vector<std::uint32_t> corners;
    if (primitive.indices >= 0) {
      std::vector<double> indices;
      // Normalised indices would be scaled down to 0..1 and so are refused too. An accessor that
      // does not exist is left for readNumbers to report.
      if (inRange(primitive.indices, gltf_.accessors) &&
          (!isIndexType(gltf_.accessors[primitive.indices].componentType) ||
           gltf_.accessors[primitive.indices].normalized))
        return fail("accessor " + std::to_string(primitive.indices) +
                    " holds indices that are not whole numbers");
      if (!readNumbers(primitive.indices, 1, indices)) return false;
      for (double i : indices) {
        if (i >= static_cast<double>(count))
          return fail("a primitive's index " + std::to_string(static_cast<std::uint64_t>(i)) +
                      " is past its " + std::to_string(count) + " vertices");
        corners.push_back(static_cast<std::uint32_t>(i));
      }
    } else {
      // Without indices, each three vertices in a row form a triangle.
      for (std::size_t i = 0; i < count; ++i) corners.push_back(static_cast<std::uint32_t>(i));
    }
    // Integer division rounds down: 8 corners become 8 / 3 * 3 = 6.
    corners.resize(corners.size() / 3 * 3);  // a partial triangle at the end is dropped
    if (corners.empty()) return true;

    // Every node showing a mesh gets its own copy of it: bound the whole.
    const std::size_t added = normals.empty() ? corners.size() : count;
    // The total never passes the limit, so this subtraction cannot wrap round as an addition
    // might.
    if (added > kMaxElements - vertexCount_)
      return fail("the model has more than " + std::to_string(kMaxElements) + " vertices");
    vertexCount_ += added;

    int material = primitive.material;
    if (material < 0)
      material = defaultMaterial();
    else if (!inRange(material, gltf_.materials))
      return fail("a primitive names material " + std::to_string(material) +
                  ", which does not exist");

    // Into our frame: x mirrored, which turns every triangle inside out, so each one is turned
    // round again, unless the node's transform mirrors too (a negative determinant).
    const glm::dmat3 linear(transform);
    // The inverse transpose keeps normals at right angles to the surface under uneven scaling:
    // with scale (2, 1, 1), normal (1, 1, 0) becomes (0.5, 1, 0). A scale of zero has no inverse;
    // the resulting numbers are not finite and unitOr falls back to straight up.
    const glm::dmat3 normalMatrix = glm::transpose(glm::inverse(linear));
    // Example: (0,0,0), (1,0,0), (0,1,0) faces +z. Mirroring x makes the second corner (−1,0,0)
    // and the cross product point to −z; swapping the last two corners brings it back to +z.
    const bool turn = glm::determinant(linear) >= 0.0;
    std::vector<Vertex> vertices(count);
    for (std::size_t i = 0; i < count; ++i) {
      glm::dvec3 p = glm::dvec3(transform * glm::dvec4(positions[i * 3], positions[i * 3 + 1],
                                                       positions[i * 3 + 2], 1.0));
      // The transform is applied in glTF's frame and in doubles; mirroring and rounding to float
      // come last.
      vertices[i].position = glm::vec3(-p.x, p.y, p.z);
      if (!normals.empty()) {
        glm::dvec3 n =
            normalMatrix * glm::dvec3(normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]);
        vertices[i].normal = unitOr(glm::vec3(-n.x, n.y, n.z), glm::vec3(0, 1, 0));
      }
      // glTF counts v down from the top of the picture, ours runs up: 0.25 becomes 0.75.
      if (!uvs.empty()) vertices[i].uv = glm::vec2(uvs[i * 2], 1.0 - uvs[i * 2 + 1]);
    }
    // Must come before the flat normals below, whose cross products rely on the final winding.
    if (turn)
      for (std::size_t t = 0; t < corners.size(); t += 3) std::swap(corners[t + 1], corners[t + 2]);

    MeshPart part;
    part.material = material;
    if (!normals.empty()) {
      part.vertices = std::move(vertices);
      part.indices = std::move(corners);
    } else {
      // No normals: flat ones, each triangle with vertices of its own.
      for (std::size_t t = 0; t < corners.size(); t += 3) {
        Vertex a = vertices[corners[t]], b = vertices[corners[t + 1]], c = vertices[corners[t + 2]];
        const glm::vec3 normal =
            unitOr(glm::cross(b.position - a.position, c.position - a.position), {0, 1, 0});
        a.normal = b.normal = c.normal = normal;
        // Index of this triangle's first vertex, taken before the three are added.
        const auto base = static_cast<std::uint32_t>(part.vertices.size());
        part.vertices.insert(part.vertices.end(), {a, b, c});
        part.indices.insert(part.indices.end(), {base, base + 1, base + 2});
      }
    }
    model_->parts.push_back(std::move(part));
    return true;
  }

  fs::path path_;
  const tinygltf::Model& gltf_;
  ModelData* model_ = nullptr;
  std::string reason_;
  // glTF image number to index in the model's images, or −1 for one that failed.
  std::map<int, int> pictures_;
  std::set<int> visited_;
  int defaultMaterial_ = -1;
  // Vertices added so far over all parts, kept at or below kMaxElements.
  std::size_t vertexCount_ = 0;
};

bool loadGltf(const fs::path& path, bool binary, ModelData& model, std::string& error) {
  tinygltf::Model gltf;
  if (!readGltf(path, binary, gltf, error)) return false;
  // The parsed model is a local that outlives the reader, which only refers to it.
  return GltfReader(path, gltf).read(model, error);
}

std::string lowerExtension(const fs::path& path) {
  std::string extension = path.extension().string();
  // tolower is undefined for negative values, so the characters pass through as unsigned char.
  // ".GLB" and ".glb" are then treated alike.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

bool loadModel(const std::filesystem::path& file, ModelData& model, std::string& error) {
  // The readers fill this local one, so a load that fails halfway does not leave parts of a model
  // with the caller.
  ModelData loaded;
  const std::string extension = lowerExtension(file);
  bool ok = false;
  if (extension == ".gltf" || extension == ".glb")
    ok = loadGltf(file, extension == ".glb", loaded, error);
  else if (extension == ".obj")
    ok = ObjReader(file).read(loaded, error);
  else
    error = file.string() + ": not a .gltf, .glb or .obj file";
  if (!ok) {
    model = {};
    return false;
  }
  // Needs the finished parts: glTF positions are by now transformed and mirrored, so the box is in
  // our frame.
  computeBounds(loaded);
  model = std::move(loaded);
  return true;
}

}  // namespace engine
