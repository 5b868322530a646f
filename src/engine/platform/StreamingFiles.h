// Reading one file of the streaming-assets folder for a file request. The requested path is
// taken relative to the folder unless it is absolute, then resolved the way the system would
// open it — every ".", ".." and symbolic link followed — and only a file that still lies inside
// the folder is read. The folder is compared component by component, so a neighbour such as
// "streaming-old" is outside too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/FileBytes.h"

namespace engine::streaming {

// The streaming-assets folder of an assets folder: absolute, normalised, no trailing separator.
std::filesystem::path folderOf(const std::filesystem::path& assetsFolder);

// Reads `requested` inside `folder` into `bytes`, a file of `kind`. False with the reason in
// `error` (and `bytes` empty) when the path is empty or leads out of the folder, the file is
// missing, is no regular file, is larger than `kind` may be or cannot be read. The reason reads
// on from the path: "lies outside the streaming folder /…", "is not in the streaming folder",
// "cannot be read: not a regular file (a named pipe)".
bool readInside(const std::filesystem::path& folder, std::string_view requested,
                const FileKind& kind, std::vector<std::uint8_t>& bytes, std::string& error);
// The same, and a file missing from `folder` is looked for under the same name in `fallback`
// (where the build writes what it makes for the streaming folder), with the same rules; the
// first folder's reason is reported when neither has it. An empty `fallback` is not searched.
bool readInside(const std::filesystem::path& folder, const std::filesystem::path& fallback,
                std::string_view requested, const FileKind& kind, std::vector<std::uint8_t>& bytes,
                std::string& error);

}  // namespace engine::streaming
