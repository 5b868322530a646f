/*
 * Turns a path into size-checked bytes in memory, and bytes into a file that is replaced in one
 * step. On the reading side regularSize tests the open descriptor, not the path, so the file that
 * was tested is the one that gets read. Both check and readAll rest on it, and readFileBytes wraps
 * opening and reading for callers that need no descriptor. Failures return false with text in
 * `error`; success leaves `error` untouched.
 */
#include "engine/platform/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine {

namespace {

// What a file that is not a regular one is, for the message.
const char* whatItIs(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "neither a file nor a folder";
}

// "80 MB"; the exact count of bytes when whole megabytes would not show it is over `limit`.
std::string sizeOver(std::uintmax_t bytes, std::size_t limit) {
  // Both divisions round down, so megabytes are shown only when they differ: 80 MB against 64 MB
  // gives "80 MB", but one byte over 64 MB compares 64 with 64 and gives "67108865 bytes".
  if (bytes / files::kMB > limit / files::kMB) return std::to_string(bytes / files::kMB) + " MB";
  return std::to_string(bytes) + " bytes";
}

std::string limitOf(const FileKind& kind) {
  const std::size_t n = kind.maxBytes;
  // A limit that is not a whole number of megabytes is given exactly: 64 MB + 64 reads "67108928
  // bytes".
  return "the " +
         (n % files::kMB == 0 ? std::to_string(n / files::kMB) + " MB"
                              : std::to_string(n) + " bytes") +
         " " + kind.name + " may be";
}

// The size of the regular file open on `fd`, if it is within `kind`'s limit.
bool regularSize(int fd, int openErrno, const FileKind& kind, std::size_t& size,
                 std::string& error) {
  struct stat info {};
  // The open's error is passed in because errno may have changed since; only a failed fstat uses
  // the current one.
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    error = std::string("cannot read: ") + std::strerror(fd < 0 ? openErrno : errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = std::string("not a regular file (") + whatItIs(info.st_mode) + ")";
    return false;
  }
  if (static_cast<std::uintmax_t>(info.st_size) > kind.maxBytes) {
    error = sizeOver(static_cast<std::uintmax_t>(info.st_size), kind.maxBytes) + ", more than " +
            limitOf(kind);
    return false;
  }
  size = static_cast<std::size_t>(info.st_size);
  return true;
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // Interrupted before anything was written, so the same range is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A return of zero sets no errno, so one is supplied for the caller's message.
      if (n == 0) errno = EIO;
      return false;
    }
    done += std::size_t(n);
  }
  return true;
}

}  // namespace

// fd_ is declared before openErrno_, so the open runs first and its errno is taken straight
// afterwards; keep the members in that order.
ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& path)
    : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)),
      openErrno_(fd_ < 0 ? errno : 0) {}

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool ReadOnlyFile::check(const FileKind& kind, std::string& error) const {
  std::size_t size = 0;
  return regularSize(fd_, openErrno_, kind, size, error);
}

// Reads from the descriptor's current position and does not rewind, so the whole file comes only
// from the first call.
bool ReadOnlyFile::readAll(const FileKind& kind, std::vector<std::uint8_t>& bytes,
                           std::string& error) {
  bytes.clear();
  std::size_t size = 0;
  if (!regularSize(fd_, openErrno_, kind, size, error)) return false;
  // The size fstat gave plus one byte, to see whether the file has grown since.
  bytes.resize(size + 1);
  std::size_t filled = 0;
  while (true) {
    if (filled == bytes.size()) {
      // The resize below stops at maxBytes + 1, so a full buffer of that size proves the file is
      // over its limit.
      if (filled > kind.maxBytes) {
        bytes = {};
        error = "grew past " + limitOf(kind) + " while it was read";
        return false;
      }
      // Adds 64 KiB at a time: a 100-byte file that grew goes from a buffer of 101 to 65637. There
      // must be room left here, since a read of zero bytes would look like the end of the file.
      bytes.resize(std::min(kind.maxBytes + 1, filled + (std::size_t{1} << 16)));
    }
    const ssize_t got = ::read(fd_, bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      bytes = {};
      error = std::string("cannot read: ") + std::strerror(errno);
      return false;
    }
    if (got == 0) break;
    filled += std::size_t(got);
  }
  // Drops the spare byte, and more if the file shrank meanwhile.
  bytes.resize(filled);
  return true;
}

bool readFileBytes(const std::filesystem::path& path, const FileKind& kind,
                   std::vector<std::uint8_t>& bytes, std::string& error) {
  bytes.clear();
  ReadOnlyFile file(path);
  if (!file.isOpen()) {
    error = std::string("cannot open: ") + std::strerror(file.openError());
    return false;
  }
  return file.readAll(kind, bytes, error);
}

bool writeFileBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                    std::string& error) {
  std::error_code ec;
  if (file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      error = "cannot make the folder " + file.parent_path().string() + ": " + ec.message();
      return false;
    }
  }
  // Beside the target, so the rename stays within one file system and replaces it whole.
  static std::atomic<unsigned> serial{0};
  // The serial keeps threads of this process apart, and O_EXCL below makes the open fail on a name
  // already taken instead of overwriting it.
  std::filesystem::path partial = file;
  partial += ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + partial.string() + ": " + std::strerror(errno);
    return false;
  }
  // The data is flushed before the rename, so the final name is not given to contents still
  // waiting to be written.
  const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
  // Saved because close may overwrite errno.
  const int writeErrno = errno;
  // close stands first so that it runs even after a failed write.
  if (::close(fd) != 0 || !written) {
    error = "cannot write " + partial.string() + ": " + std::strerror(written ? errno : writeErrno);
    std::filesystem::remove(partial, ec);
    return false;
  }
  std::filesystem::rename(partial, file, ec);
  if (ec) {
    error = "cannot rename " + partial.string() + " to " + file.filename().string() + ": " +
            ec.message();
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    return false;
  }
  return true;
}

}  // namespace engine
