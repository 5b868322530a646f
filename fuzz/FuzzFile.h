// The readers that take a path get the fuzzer's bytes through one temporary regular file per
// process, rewritten for each input, so that they go through the same opening and size checks
// as a file of the game's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace fuzz {

// The process's scratch folder (made on first use, removed at exit).
const std::filesystem::path& scratchFolder();

// Writes the bytes to scratchFolder()/name, replacing what an earlier input left, and returns
// that path. Aborts when the file cannot be written: a fuzzer that silently tests nothing is
// worse than one that stops.
std::filesystem::path writeScratch(std::string_view name, const std::uint8_t* data,
                                   std::size_t size);

}  // namespace fuzz
