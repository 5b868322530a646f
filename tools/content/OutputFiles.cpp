// Writes with POSIX calls so that every failure can say why (errno); the temporary name carries
// the process id, so two generators never share one.
#include "OutputFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace content {

namespace {

std::string describe(const std::string& what, const std::filesystem::path& path, int error) {
  return what + " " + path.string() + ": " + std::strerror(error);
}

// Whether `file` is a regular file holding exactly `bytes` (false when it cannot be read).
bool sameBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              std::uint64_t(info.st_size) == bytes.size();
  std::vector<std::uint8_t> buffer(64 * 1024);
  std::size_t offset = 0;
  while (same && offset < bytes.size()) {
    const ssize_t n = ::read(fd, buffer.data(), std::min(buffer.size(), bytes.size() - offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || std::memcmp(buffer.data(), bytes.data() + offset, std::size_t(n)) != 0) {
      same = false;
      break;
    }
    offset += std::size_t(n);
  }
  ::close(fd);
  return same;
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += std::size_t(n);
  }
  return true;
}

}  // namespace

WriteOutcome writeIfChanged(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                            std::string& error) {
  if (sameBytes(file, bytes)) return WriteOutcome::Unchanged;

  const std::filesystem::path folder = file.parent_path();
  std::error_code made;
  if (!folder.empty()) std::filesystem::create_directories(folder, made);
  if (made) {
    error = "cannot make the folder " + folder.string() + ": " + made.message();
    return WriteOutcome::Failed;
  }

  static std::atomic<unsigned> counter{0};
  std::string name = ".";
  name += file.filename().string();
  name += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  const std::filesystem::path temporary = folder / name;
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = describe("cannot create", temporary, errno);
    return WriteOutcome::Failed;
  }
  const bool wrote = writeAll(fd, bytes);
  const int writeError = errno;
  const bool closed = ::close(fd) == 0;
  const int closeError = errno;
  if (!wrote || !closed) {
    ::unlink(temporary.c_str());
    error = describe("cannot write", temporary, wrote ? closeError : writeError);
    return WriteOutcome::Failed;
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(temporary.c_str());
    error = describe("cannot put in place", file, renameError);
    return WriteOutcome::Failed;
  }
  return WriteOutcome::Written;
}

}  // namespace content
