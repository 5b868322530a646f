// The video service: keeps the players that were created and advances each one late in every
// frame (after the frame's hooks and routines, before the render), by the frame's real delta.
#pragma once

#include <filesystem>
#include <vector>

#include "engine/core/Engine.h"
#include "host/Registry.h"
#include "host/Video.h"

namespace engine {

// Registers VideoPlayer.
void registerVideoKinds(host::Registry& registry);

class VideoService : public Service {
 public:
  static constexpr ServiceSlot kSlot = ServiceSlot::Video;

  explicit VideoService(Engine& engine);
  ~VideoService() override;

  // Also tells the player where the streaming folder and its generated stand-in are.
  void add(host::VideoPlayer& player);
  // Live players, in creation order.
  const std::vector<host::Ref<host::VideoPlayer>>& players();

  // Service.
  void lateFrame() override;

 private:
  bool shows(const host::VideoPlayer& player) const;

  Engine& engine_;
  std::filesystem::path streamingFolder_;
  std::filesystem::path streamingFallback_;
  std::vector<host::Ref<host::VideoPlayer>> players_;
  std::vector<host::VideoPlayer*> snapshot_;
};

}  // namespace engine
