/*
 * Queues file reads and carries them out at a fixed point of the frame. A request is stamped with
 * the current frame and kept by weak pointer; afterInput moves the older ones to a second list,
 * reads each, tells the observer and then fills in the result. Requests that cannot be read still
 * finish, with an error text, whether the read fails, the service is destroyed or no service is
 * there to ask.
 */
#include "engine/services/FileRequests.h"

#include <string>
#include <utility>

#include "engine/platform/LogText.h"
#include "engine/platform/StreamingFiles.h"
#include "host/Log.h"

namespace host::files {

// Sets a request's private result. Bytes and error exclude each other: each function clears the
// other's field, then marks the request done.
struct FileRequestAccess {
  static void complete(FileRequest& request, std::vector<std::uint8_t> bytes) {
    request.bytes_ = std::move(bytes);
    request.error_.clear();
    request.done_ = true;
  }
  static void fail(FileRequest& request, std::string error) {
    request.bytes_.clear();
    request.error_ = std::move(error);
    request.done_ = true;
  }
};

}  // namespace host::files

namespace engine {

using host::files::FileRequest;
using host::files::FileRequestAccess;

namespace {

void failRequest(FileRequest& request, const std::string& reason) {
  host::log::warning("file request " + quotedForLog(request.path()) + ": " + reason);
  FileRequestAccess::fail(request, quotedForLog(request.path()) + " " + reason);
}

}  // namespace

FileRequests::FileRequests(Engine& engine)
    : engine_(engine),
      folder_(streaming::folderOf(engine.assetsFolder())),
      // What the build makes for the streaming folder (skin previews …) is in the generated
      // folder's streaming/, found after the assets' own, like every generated file.
      generatedFolder_(streaming::generatedFolderOf(engine.assetSearch())) {}

FileRequests::~FileRequests() {
  for (Pending& p : pending_)
    if (auto request = p.request.lock())
      FileRequestAccess::fail(*request,
                              quotedForLog(request->path()) + " was not read: the engine stopped");
}

// The caller's pointer is the only owning one; dropping it cancels the read.
std::shared_ptr<FileRequest> FileRequests::request(std::string_view path) {
  auto request = std::make_shared<FileRequest>(std::string(path));
  pending_.push_back({request, engine_.clock().frame});
  return request;
}

void FileRequests::afterInput() {
  const long frame = engine_.clock().frame;
  due_.clear();
  std::erase_if(pending_, [&](Pending& p) {
    // A request made in frame 7 stays queued during frame 7 and is read in frame 8.
    if (p.frame >= frame) return false;
    due_.push_back(std::move(p));
    return true;
  });
  std::vector<std::uint8_t> bytes;
  std::string error;
  for (Pending& p : due_) {
    // Holds the request for the whole step, so the observer cannot cause it to vanish before its
    // result is set.
    const std::shared_ptr<FileRequest> request = p.request.lock();
    if (!request) continue;
    const bool read = streaming::readInside(folder_, generatedFolder_, request->path(),
                                            files::kStreaming, bytes, error);
    // Must come before complete, which moves the bytes away.
    if (observer_) observer_(request->path(), bytes, read);
    if (read)
      FileRequestAccess::complete(*request, std::move(bytes));
    else
      failRequest(*request, error);
    // Gives the next read a fresh buffer, as the old one may have been moved from.
    bytes = {};
  }
  due_.clear();
}

}  // namespace engine

namespace host::files {

// Does not return null: without an engine or its service, the caller gets a request that has
// already failed.
std::shared_ptr<FileRequest> request(std::string_view path) {
  engine::Engine* engine = engine::Engine::running();
  engine::FileRequests* service = engine ? engine->service<engine::FileRequests>() : nullptr;
  if (service) return service->request(path);
  auto request = std::make_shared<FileRequest>(std::string(path));
  engine::failRequest(*request, engine ? "cannot be read: the engine's file service is not running"
                                       : "cannot be read: no engine is running");
  return request;
}

}  // namespace host::files
