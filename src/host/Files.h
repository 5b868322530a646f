// Files read while the game runs, from the streaming-assets folder (assets/streaming, see
// host::application::streamingAssetsPath()). A request is asynchronous in the frame's sense: it
// never completes in the call that made it, but in a later frame's input step, so a routine can
// wait for it:
//
//   host::Routine Load() {
//     auto file = host::files::request("levels.txt");
//     co_await host::waitFor(*file);
//     if (file->succeeded()) parse(file->text());
//   }
//
// Only files inside that folder can be read; a path that leads out of it (through "..", an
// absolute path elsewhere or a symbolic link) completes with an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/Routine.h"

namespace host::files {

// The largest file a request reads, in bytes.
inline constexpr std::size_t kMaxRequestBytes = std::size_t{64} << 20;

class FileRequest : public Request {
 public:
  explicit FileRequest(std::string path) : path_(std::move(path)) {}

  // Any time. True once the file was read or the request failed.
  bool done() const override { return done_; }
  // Any time. True once done with the file's bytes; false while pending or after a failure.
  bool succeeded() const { return done_ && error_.empty(); }
  // Any time. The file's bytes once succeeded; empty otherwise.
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  // Any time. The same bytes as text (no encoding check); empty unless succeeded.
  std::string_view text() const {
    return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
  }
  // Any time. Why the request failed, starting with the quoted path ("\"a.txt\" is not in the
  // streaming folder", "\"../a.txt\" lies outside the streaming folder …"); empty while pending
  // or after success.
  const std::string& error() const { return error_; }
  // Any time. The path as it was requested.
  const std::string& path() const { return path_; }

 private:
  friend struct FileRequestAccess;  // the engine, which completes requests
  std::string path_;
  std::vector<std::uint8_t> bytes_;
  std::string error_;
  bool done_ = false;
};

// Any time while the engine runs. Reads `path` — relative to the streaming-assets folder, or
// absolute inside it — in a later frame. Keep the pointer while waiting; a request nobody holds
// any more is dropped unread. Never null: without a running engine (or its file service) it comes
// back already failed.
std::shared_ptr<FileRequest> request(std::string_view path);

}  // namespace host::files
