// Reading a whole file into memory, for the decoders of pictures, sounds and models.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// False with a short reason ("no such file", "cannot read the file") when it is not a regular
// file or cannot be read; `bytes` then holds nothing useful.
bool readFileBytes(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes,
                   std::string& error);

}  // namespace engine
