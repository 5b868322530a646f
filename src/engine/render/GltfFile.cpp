#include "engine/render/GltfFile.h"

#include <tiny_gltf.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/platform/FileBytes.h"
#include "host/Log.h"

namespace engine {

namespace {

// Pictures are decoded here rather than by tinygltf, so that one that fails is a warning and
// not a failed model. Pictures inside buffer views are cut out later, once the view has been
// checked: tinygltf hands them over without checking the view's offset.
bool keepPictureBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                      const unsigned char* bytes, int size, void*) {
  if (image->bufferView < 0 && bytes && size > 0) image->image.assign(bytes, bytes + size);
  image->as_is = true;
  return true;
}

// tinygltf checks a binary file's chunk lengths against the file, but not the 8-byte header
// of the binary chunk: a length that stops short of it would let it read past the end.
bool glbLayoutFits(const std::vector<std::uint8_t>& bytes, std::string& reason) {
  const auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;  // little-endian, as on every machine we build for
  };
  if (bytes.size() < 20 || std::memcmp(bytes.data(), "glTF", 4) != 0) {
    reason = "not a binary glTF file";
    return false;
  }
  const std::uint64_t total = word(8), jsonEnd = 20ull + word(12);
  if (total > bytes.size() || jsonEnd > total) {
    reason = "the binary glTF file is cut short";
    return false;
  }
  if (jsonEnd < total && (jsonEnd + 8 > total || jsonEnd + 8 + word(jsonEnd) > total)) {
    reason = "the binary chunk reaches past the end of the file";
    return false;
  }
  return true;
}

// tinygltf's message, one line and short (it may quote a whole data URI).
std::string firstLine(const std::string& text) {
  constexpr std::size_t kLongest = 160;
  std::string line = text.substr(0, text.find('\n'));
  if (line.size() > kLongest) line = line.substr(0, kLongest) + "…";
  return line.empty() ? "cannot be read" : line;
}

// The files a glTF file names (buffers, pictures) go through the engine's reader like the
// file itself; tinygltf's own would open a named pipe and wait on it.
bool gltfFileExists(const std::string& path, void*) { return ReadOnlyFile(path).isOpen(); }

bool readGltfFile(std::vector<unsigned char>* out, std::string* err, const std::string& path,
                  void*) {
  std::string reason;
  if (readFileBytes(path, files::kModel, *out, reason)) return true;
  if (err) *err = reason;
  return false;
}

}  // namespace

bool readGltf(const std::filesystem::path& path, bool binary, tinygltf::Model& gltf,
              std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!readFileBytes(path, files::kModel, bytes, error)) {
    error = path.string() + ": " + error;
    return false;
  }
  std::string reason;
  if (bytes.size() > std::numeric_limits<unsigned>::max()) {
    error = path.string() + ": the file is too large";
    return false;
  }
  if (binary && !glbLayoutFits(bytes, reason)) {
    error = path.string() + ": " + reason;
    return false;
  }
  tinygltf::TinyGLTF loader;
  loader.SetImageLoader(keepPictureBytes, nullptr);
  loader.SetFsCallbacks({&gltfFileExists, &tinygltf::ExpandFilePath, &readGltfFile,
                         &tinygltf::WriteWholeFile, nullptr});
  std::string err, warn;
  const std::string folder = path.parent_path().string();
  const auto size = static_cast<unsigned>(bytes.size());
  bool loaded = false;
  try {
    loaded =
        binary ? loader.LoadBinaryFromMemory(&gltf, &err, &warn, bytes.data(), size, folder)
               : loader.LoadASCIIFromString(
                     &gltf, &err, &warn, reinterpret_cast<const char*>(bytes.data()), size, folder);
  } catch (const std::exception& e) {  // the JSON library throws on some damaged values
    err = e.what();
  }
  if (!loaded) {
    error = path.string() + ": " + firstLine(err);
    return false;
  }
  if (!warn.empty()) host::log::warning(path.string() + ": " + firstLine(warn));
  return true;
}

}  // namespace engine
