// Reading a whole file into memory, for the decoders of pictures, sounds and models, and
// writing one whole so that nobody ever sees half of it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace engine {

// False with a short reason ("no such file", "cannot read the file") when it is not a regular
// file or cannot be read; `bytes` then holds nothing useful.
bool readFileBytes(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes,
                   std::string& error);

// Writes `bytes` as the whole of `file`, making its folders: into a fresh name beside it (this
// process's, so writers in other processes never share one), flushed to disk, then renamed over
// it, so a reader sees the old file or the new one and a failure leaves the old one in place.
// False with a reason naming the path on any failure; the partial file is removed.
bool writeFileBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                    std::string& error);

}  // namespace engine
