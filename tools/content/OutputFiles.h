// Putting generated files in place safely when several builds may run the generator into the
// same folder at once: a file whose bytes are already there is left alone (so its time stamp,
// and whatever depends on it, stays), and a changed file is written under a temporary name
// beside it and renamed over the old one, so a reader never sees half a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace content {

enum class WriteOutcome { Written, Unchanged, Failed };

// Makes missing folders on the way. On Failed, `error` says what went wrong (with the path).
WriteOutcome writeIfChanged(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                            std::string& error);

}  // namespace content
