#include "engine/platform/StreamingFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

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

std::string megabytes(std::size_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

// Closes the descriptor on every way out.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

fs::path folderOf(const fs::path& assetsFolder) {
  std::error_code ec;
  fs::path folder = fs::absolute(assetsFolder / "streaming", ec);
  if (ec) folder = assetsFolder / "streaming";
  folder = folder.lexically_normal();
  if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
  return folder;
}

bool readInside(const fs::path& folder, std::string_view requested, std::size_t maxBytes,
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

  // Non-blocking, so that a pipe in the folder is refused below instead of stalling the frame.
  Descriptor file{::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) {
    error = errno == ENOENT ? "is not in the streaming folder"
                            : std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  // The resolution above normalises the part of the path that does not exist yet by its text
  // alone, which a link reached again through ".." can lead past; what was opened is the
  // truth.
  const fs::path opened = fs::read_symlink("/proc/self/fd/" + std::to_string(file.fd), ec);
  if (ec) {
    error = "cannot tell where the path leads: " + ec.message();
    return false;
  }
  if (!within(base, opened)) {
    error = "lies outside the streaming folder " + folder.string();
    return false;
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) {
    error = std::string("cannot be read: ") + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = "is not a file";
    return false;
  }
  const auto tooLarge = [&] {
    bytes.clear();
    bytes.shrink_to_fit();
    error = "is larger than " + megabytes(maxBytes) + ", the most a request reads";
    return false;
  };
  if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return tooLarge();

  // The size read first, then on to the end: the file may have grown meanwhile.
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t filled = 0;
  std::uint8_t chunk[1 << 16];
  while (true) {
    const bool intoBytes = filled < bytes.size();
    std::uint8_t* into = intoBytes ? bytes.data() + filled : chunk;
    const std::size_t room = intoBytes ? bytes.size() - filled : sizeof chunk;
    const ssize_t got = ::read(file.fd, into, room);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = std::string("cannot be read: ") + std::strerror(errno);
      bytes.clear();
      return false;
    }
    if (got == 0) break;
    const auto count = static_cast<std::size_t>(got);
    if (!intoBytes) {
      if (filled + count > maxBytes) return tooLarge();
      bytes.insert(bytes.end(), chunk, chunk + count);
    }
    filled += count;
  }
  bytes.resize(filled);
  return true;
}

}  // namespace engine::streaming
