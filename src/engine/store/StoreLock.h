// One game at a time owns a settings store. Two games on one file would each keep their own
// totals in memory and write them over the other's, so the one that starts second is turned
// away. The owner holds an exclusive lock on "<store file>.lock" beside the store for as long as
// it runs; the kernel drops the lock when the process ends, however it ends, so a crashed game
// never leaves a stale lock behind. The lock file holds the owner's process id, for the message
// the second start gives; it is never removed (removing it would let two owners lock two files).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class StoreLock {
 public:
  // Takes the lock for the store at `storeFile`, creating its folder when needed. Empty, with
  // `owner` set to a one-line description of who holds it, when another process does. When no
  // lock file can be made (a read-only folder, where nobody can write the store either) the
  // returned lock holds nothing.
  static std::optional<StoreLock> take(const std::filesystem::path& storeFile, std::string& owner);

  StoreLock(StoreLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  StoreLock& operator=(StoreLock&& other) noexcept;
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  ~StoreLock();

  static std::filesystem::path lockFile(const std::filesystem::path& storeFile);

 private:
  explicit StoreLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace engine
