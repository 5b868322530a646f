#include "engine/video/VideoService.h"

#include "engine/platform/StreamingFiles.h"
#include "engine/video/VideoPlayback.h"

namespace engine {

void registerVideoKinds(host::Registry& registry) {
  registry.component<host::VideoPlayer>("VideoPlayer");
}

VideoService::VideoService(Engine& engine)
    : engine_(engine),
      streamingFolder_(streaming::folderOf(engine.assetsFolder())),
      // The intro video is made by the build, so it is found where file requests find what the
      // build writes for the streaming folder.
      streamingFallback_(streaming::generatedFolderOf(engine.assetSearch())) {}

void VideoService::add(host::VideoPlayer& player) {
  player.playback().streamingFolder = streamingFolder_;
  player.playback().streamingFallback = streamingFallback_;
  players_.emplace_back(player);
}

VideoService::~VideoService() {
  // The players outlive the services; their sound goes now, while the audio service that made
  // the OpenAL context may still have it current.
  for (const auto& ref : players()) ref->playback().sound.reset();
}

const std::vector<host::Ref<host::VideoPlayer>>& VideoService::players() {
  std::erase_if(players_, [](const host::Ref<host::VideoPlayer>& r) { return !r; });
  return players_;
}

bool VideoService::shows(const host::VideoPlayer& player) const {
  return engine_.objects().inPlay(player);
}

void VideoService::lateFrame() {
  snapshot_.clear();
  for (const auto& ref : players()) snapshot_.push_back(ref.get());
  const double delta = engine_.clock().realDelta;
  for (host::VideoPlayer* player : snapshot_) {
    if (!player->alive()) continue;
    const bool shown = shows(*player);
    engine_.contain(*player, "video", [&] {
      player->playback().advance(delta, shown, player->loop);
      if (host::Image* image = player->targetImage.get()) {
        const host::Texture frames = player->texture();
        if (frames && image->picture.texture != frames)
          image->picture = host::Picture::whole(frames);
      }
    });
  }
}

}  // namespace engine
