// Reading a glTF 2.0 file (.gltf or .glb) into tinygltf's model the way every part of the engine
// that reads one does: the file and the buffers it names come through the engine's file reader
// (a model's size limit, no waiting on a named pipe), a binary file's layout is checked before
// tinygltf sees it, and pictures are kept as their encoded bytes (Image::image, as_is) for the
// caller to decode or ignore. The model loader reads meshes from the result, the animator world
// node animations.
#pragma once

#include <filesystem>
#include <string>

namespace tinygltf {
class Model;
}

namespace engine {

// Any time. False with "path: reason" in `error` for a file that cannot be read or parsed;
// tinygltf's warnings go to the log. `binary`: a .glb file.
bool readGltf(const std::filesystem::path& path, bool binary, tinygltf::Model& gltf,
              std::string& error);

}  // namespace engine
