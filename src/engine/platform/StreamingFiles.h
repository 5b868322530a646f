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
#include "engine/platform/Paths.h"

namespace engine::streaming {

// The streaming-assets folder of an assets folder: absolute, normalised, no trailing separator.
std::filesystem::path folderOf(const std::filesystem::path& assetsFolder);

// Where the build writes what it makes for the streaming folder: the generated folder's
// streaming/ as `search` finds it, absolute and normalised; the folder need not exist.
std::filesystem::path generatedFolderOf(const paths::AssetSearch& search);

// The file of `fallback` that stands in for `requested`, a name of `folder` (relative to it, or
// absolute) that `folder` lacks: the same relative name, by the text of the path alone. Empty
// when `fallback` is empty or the name does not stay inside `folder`.
std::filesystem::path fallbackFor(const std::filesystem::path& folder,
                                  const std::filesystem::path& fallback,
                                  std::string_view requested);

// Reads `requested` inside `folder` into `bytes`, a file of `kind`. False with the reason in
// `error` (and `bytes` empty) when the path is empty or leads out of the folder, the file is
// missing, is no regular file, is larger than `kind` may be or cannot be read. The reason reads
// on from the path: "lies outside the streaming folder /…", "is not in the streaming folder",
// "cannot be read: not a regular file (a named pipe)".
bool readInside(const std::filesystem::path& folder, std::string_view requested,
                const FileKind& kind, std::vector<std::uint8_t>& bytes, std::string& error);
// The same, and a file missing from `folder` is looked for under the same name in `fallback`
// (where the build writes what it makes for the streaming folder; see fallbackFor), with the
// same rules; the first folder's reason is reported when neither has it. An empty `fallback` is
// not searched.
bool readInside(const std::filesystem::path& folder, const std::filesystem::path& fallback,
                std::string_view requested, const FileKind& kind, std::vector<std::uint8_t>& bytes,
                std::string& error);

}  // namespace engine::streaming
