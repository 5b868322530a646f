#include "engine/platform/StreamingFiles.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/platform/FileBytes.h"

namespace engine::streaming {

namespace fs = std::filesystem;

namespace {

// True when `path` is `folder` or lies below it; both are canonical.
bool within(const fs::path& folder, const fs::path& path) {
  auto f = folder.begin();
  auto p = path.begin();
  for (; f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // the empty last element of a path ending in a separator
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

}  // namespace

fs::path folderOf(const fs::path& assetsFolder) {
  std::error_code ec;
  fs::path folder = fs::absolute(assetsFolder / "streaming", ec);
  if (ec) folder = assetsFolder / "streaming";
  folder = folder.lexically_normal();
  if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
  return folder;
}

fs::path generatedFolderOf(const paths::AssetSearch& search) {
  return (fs::absolute(search.find("generated")) / "streaming").lexically_normal();
}

fs::path fallbackFor(const fs::path& folder, const fs::path& fallback, std::string_view requested) {
  if (fallback.empty()) return {};
  // Relative to the first folder, as the game builds paths from the streaming folder's own.
  // Only a name that stays inside the first folder is looked for.
  const fs::path asked(requested);
  const fs::path relative = asked.is_absolute()
                                ? asked.lexically_normal().lexically_relative(folder)
                                : asked.lexically_normal();
  if (relative.empty() || *relative.begin() == "..") return {};
  return fallback / relative;
}

namespace {

enum class Outcome { Read, Missing, Refused };

Outcome readIn(const fs::path& folder, std::string_view requested, const FileKind& kind,
               std::vector<std::uint8_t>& bytes, std::string& error) {
  bytes.clear();
  if (requested.empty()) {
    error = "names no file";
    return Outcome::Refused;
  }
  if (requested.find('\0') != std::string_view::npos) {
    error = "has a NUL character in it";
    return Outcome::Refused;
  }
  const fs::path asked(requested);
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(folder, ec);
  if (ec) {
    error = "cannot be read: the streaming folder " + folder.string() +
            " cannot be resolved: " + ec.message();
    return Outcome::Refused;
  }
  const fs::path target =
      fs::weakly_canonical(asked.is_absolute() ? asked : folder / asked, ec).lexically_normal();
  if (ec) {
    error = "cannot be resolved: " + ec.message();
    return Outcome::Refused;
  }
  if (!within(base, target)) {
    error = "lies outside the streaming folder " + folder.string();
    return Outcome::Refused;
  }

  ReadOnlyFile file(target);
  if (!file.isOpen()) {
    if (file.openError() == ENOENT) {
      error = "is not in the streaming folder";
      return Outcome::Missing;
    }
    error = std::string("cannot be read: ") + std::strerror(file.openError());
    return Outcome::Refused;
  }
  // The resolution above normalises the part of the path that does not exist yet by its text
  // alone, which a link reached again through ".." can lead past; what was opened is the
  // truth.
  const fs::path opened =
      fs::read_symlink("/proc/self/fd/" + std::to_string(file.descriptor()), ec);
  if (ec) {
    error = "cannot tell where the path leads: " + ec.message();
    return Outcome::Refused;
  }
  if (!within(base, opened)) {
    error = "lies outside the streaming folder " + folder.string();
    return Outcome::Refused;
  }
  if (!file.readAll(kind, bytes, error)) {
    error = "cannot be read: " + error;
    return Outcome::Refused;
  }
  return Outcome::Read;
}

}  // namespace

bool readInside(const fs::path& folder, std::string_view requested, const FileKind& kind,
                std::vector<std::uint8_t>& bytes, std::string& error) {
  return readIn(folder, requested, kind, bytes, error) == Outcome::Read;
}

bool readInside(const fs::path& folder, const fs::path& fallback, std::string_view requested,
                const FileKind& kind, std::vector<std::uint8_t>& bytes, std::string& error) {
  const Outcome first = readIn(folder, requested, kind, bytes, error);
  if (first != Outcome::Missing || fallback.empty()) return first == Outcome::Read;
  const fs::path other = fallbackFor(folder, fallback, requested);
  if (other.empty()) return false;
  std::string fallbackError;
  if (readIn(fallback, other.string(), kind, bytes, fallbackError) == Outcome::Read) return true;
  bytes.clear();
  return false;  // the first folder's reason stands
}

}  // namespace engine::streaming
