/*
 * Holds an flock lock through an open file descriptor, which moves from object to object and is
 * closed by the last one to own it. A descriptor of -1 marks a lock that holds nothing, so take
 * returns nullopt only when the lock is held elsewhere.
 */
#include "engine/store/StoreLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

fs::path StoreLock::lockFile(const fs::path& storeFile) {
  fs::path lock = storeFile;
  lock += ".lock";
  return lock;
}

std::optional<StoreLock> StoreLock::take(const fs::path& storeFile, std::string& owner) {
  const fs::path path = lockFile(storeFile);
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  bool writable = true;
  // Without O_CLOEXEC, a program the game starts would inherit the descriptor and could keep the
  // lock after the game ends.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    writable = false;
    // flock needs no write access, so a read-only lock file still excludes a second game.
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) return StoreLock(-1);
  int rc;
  while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    const bool held = errno == EWOULDBLOCK;
    if (!held) {
      close(fd);
      return StoreLock(-1);  // a file system without locks: nothing to hold
    }
    char text[32] = {};
    // Empty if the owner has locked the file but not yet written its number.
    const ssize_t length = pread(fd, text, sizeof text - 1, 0);
    close(fd);
    const std::string_view pid(text, length > 0 ? static_cast<std::size_t>(length) : 0);
    owner = "another game is running on " + storeFile.string();
    if (!pid.empty()) owner += " (process " + std::string(pid) + ")";
    return std::nullopt;
  }
  // Emptied first, since 678 written over 12345 would read 67845.
  if (writable && ftruncate(fd, 0) == 0) {
    // Should this fail, only the second start's message misses the number.
    const std::string pid = std::to_string(getpid());
    [[maybe_unused]] const ssize_t written = pwrite(fd, pid.data(), pid.size(), 0);
  }
  return StoreLock(fd);
}

StoreLock& StoreLock::operator=(StoreLock&& other) noexcept {
  // Moving onto itself would otherwise close the descriptor and lose the lock.
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

StoreLock::~StoreLock() {
  if (fd_ >= 0) close(fd_);  // closing the descriptor releases the lock
}

}  // namespace engine
