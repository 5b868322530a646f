// Reading a whole file into memory, for the decoders of pictures, sounds and models, and
// writing one whole so that nobody ever sees half of it.
//
// Every file the game or the runner reads from outside comes through ReadOnlyFile: opened once,
// without blocking (a named pipe opens at once instead of waiting for a writer), and then only
// read when the open descriptor is a regular file within the size its kind may have. A device,
// a pipe or a file that keeps growing can then neither stall a frame nor fill the memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "host/Files.h"

namespace engine {

// What a file is to the game, for the size it may have and for messages ("a picture").
struct FileKind {
  const char* name;
  std::size_t maxBytes;
};

// The largest file of each kind the game reads. Text files are written by hand or by a tool and
// stay small; decoded media are larger; videos are streamed by FFmpeg, not read whole.
namespace files {
inline constexpr std::size_t kMB = std::size_t{1} << 20;
inline constexpr FileKind kScene{"a scene", 4 * kMB};
inline constexpr FileKind kTemplate{"a template", 4 * kMB};
inline constexpr FileKind kInputScript{"an input script", 16 * kMB};
inline constexpr FileKind kPicture{"a picture", 64 * kMB};
inline constexpr FileKind kModel{"a model", 64 * kMB};
inline constexpr FileKind kSound{"a sound", 64 * kMB};
inline constexpr FileKind kVideo{"a video", 4096 * kMB};
inline constexpr FileKind kStreaming{"a streaming file", host::files::kMaxRequestBytes};
inline constexpr FileKind kFont{"a font", 64 * kMB};
// Animator controllers and clip files in the scene format: text, but a long clip has many keys.
inline constexpr FileKind kAnimation{"an animation file", 16 * kMB};
// A built navigation mesh with its header: Detour's data for a level stays far below this.
inline constexpr FileKind kNavigationCache{"a navigation mesh cache", 64 * kMB + 64};
}  // namespace files

// One file opened for reading; the descriptor closes with it.
class ReadOnlyFile {
 public:
  // Opens `path` read-only, non-blocking and closed on exec. Whether it worked: isOpen().
  explicit ReadOnlyFile(const std::filesystem::path& path);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  int descriptor() const { return fd_; }
  // The system's error number when the open failed (ENOENT …), else 0.
  int openError() const { return openErrno_; }

  // True when what was opened is a regular file of at most `kind.maxBytes`; else false with the
  // reason, which reads on after the path and a colon: "not a regular file (a named pipe)",
  // "80 MB, more than the 64 MB a picture may be".
  bool check(const FileKind& kind, std::string& error) const;
  // check(), then the whole file into `bytes`, reading no more than `kind.maxBytes` + 1 bytes so
  // that a file growing meanwhile is refused too. False with the reason ("cannot read: …" or
  // one of check()'s) and `bytes` empty.
  bool readAll(const FileKind& kind, std::vector<std::uint8_t>& bytes, std::string& error);

 private:
  int fd_ = -1;
  int openErrno_ = 0;
};

// A file of `kind` whole into `bytes`. False with a reason that reads on after the path and a
// colon ("cannot open: No such file or directory", or one of ReadOnlyFile's); `bytes` is then
// empty.
bool readFileBytes(const std::filesystem::path& path, const FileKind& kind,
                   std::vector<std::uint8_t>& bytes, std::string& error);

// Writes `bytes` as the whole of `file`, making its folders: into a fresh name beside it (this
// process's, so writers in other processes never share one), flushed to disk, then renamed over
// it, so a reader sees the old file or the new one and a failure leaves the old one in place.
// False with a reason naming the path on any failure; the partial file is removed.
bool writeFileBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                    std::string& error);

}  // namespace engine
