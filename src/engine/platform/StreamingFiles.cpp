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

bool readInside(const fs::path& folder, std::string_view requested, const FileKind& kind,
                std::vector<std::uint8_t>& bytes, std::string& error) {
  bytes.clear();
  if (requested.empty()) {
    error = "names no file";
    return false;
  }
  if (requested.find('\0') != std::string_view::npos) {
    error = "has a NUL character in it";
    return false;
  }
  const fs::path asked(requested);
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(folder, ec);
  if (ec) {
    error = "cannot be read: the streaming folder " + folder.string() +
            " cannot be resolved: " + ec.message();
    return false;
  }
  const fs::path target =
      fs::weakly_canonical(asked.is_absolute() ? asked : folder / asked, ec).lexically_normal();
  if (ec) {
    error = "cannot be resolved: " + ec.message();
    return false;
  }
  if (!within(base, target)) {
    error = "lies outside the streaming folder " + folder.string();
    return false;
  }

  ReadOnlyFile file(target);
  if (!file.isOpen()) {
    error = file.openError() == ENOENT
                ? "is not in the streaming folder"
                : std::string("cannot be read: ") + std::strerror(file.openError());
    return false;
  }
  // The resolution above normalises the part of the path that does not exist yet by its text
  // alone, which a link reached again through ".." can lead past; what was opened is the
  // truth.
  const fs::path opened =
      fs::read_symlink("/proc/self/fd/" + std::to_string(file.descriptor()), ec);
  if (ec) {
    error = "cannot tell where the path leads: " + ec.message();
    return false;
  }
  if (!within(base, opened)) {
    error = "lies outside the streaming folder " + folder.string();
    return false;
  }
  if (!file.readAll(kind, bytes, error)) {
    error = "cannot be read: " + error;
    return false;
  }
  return true;
}

}  // namespace engine::streaming
