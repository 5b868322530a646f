// The service behind host::files::request. A request made in one frame is read in the input
// step of the next (requests made before the first frame, in the first), so it never completes
// in the call that made it and a routine waiting for it resumes in that same later frame.
// Reading happens right there on the frame's thread, whole files at a time up to
// host::files::kMaxRequestBytes. It is a service, not part of platform/, because it needs the
// frame; the path rules are engine::streaming's. A file the assets' streaming folder lacks is
// looked for in the generated folder's streaming/, where the build writes what it makes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "host/Files.h"

namespace engine {

class FileRequests : public Service {
 public:
  static constexpr ServiceSlot kSlot = ServiceSlot::FileRequests;

  explicit FileRequests(Engine& engine);
  // Requests still pending fail ("the engine stopped"), so that nobody waits for them forever.
  ~FileRequests() override;

  std::shared_ptr<host::files::FileRequest> request(std::string_view path);
  std::size_t pending() const { return pending_.size(); }

  void afterInput() override;

  // Sees each request's outcome as it completes, in order (a recording keeps them); a request
  // nobody holds any more is dropped unread and unseen. Empty: nobody.
  using ReadObserver = std::function<void(std::string_view path,
                                          std::span<const std::uint8_t> bytes, bool succeeded)>;
  void setReadObserver(ReadObserver observer) { observer_ = std::move(observer); }

 private:
  struct Pending {
    std::weak_ptr<host::files::FileRequest> request;  // nobody holding it: dropped unread
    long frame;                                       // the frame it was made in
  };
  Engine& engine_;
  std::filesystem::path folder_;
  std::filesystem::path generatedFolder_;  // searched for what folder_ lacks
  std::vector<Pending> pending_;
  std::vector<Pending> due_;  // reused each frame
  ReadObserver observer_;
};

}  // namespace engine
