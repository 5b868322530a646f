// The backend that plays through a sound device with OpenAL Soft. Voices are OpenAL sources made
// once when the device opens; clips become OpenAL buffers the first time they play and stay
// until their clip is gone. OpenAL's frame is right-handed (it looks along −z), ours left-handed
// (we look along +z), so every position and direction crosses over with z negated. Each OpenAL
// call is checked where it is made; a failure is logged once per call site and the voice or
// listener simply keeps its old state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class OpenAlBackend : public AudioBackend {
 public:
  // Opens the default device with up to `voices` voices; nullptr with `error` when no device,
  // context or voice can be had.
  static std::unique_ptr<OpenAlBackend> open(int voices, std::string& error);
  ~OpenAlBackend() override;
  OpenAlBackend(const OpenAlBackend&) = delete;
  OpenAlBackend& operator=(const OpenAlBackend&) = delete;

  std::string name() const override { return "OpenAL Soft: " + deviceName_; }
  int voiceCount() const override { return int(sources_.size()); }
  bool start(int voice, const std::shared_ptr<const host::ClipData>& clip,
             const VoiceParams& params) override;
  void update(int voice, const VoiceParams& params) override;
  void stop(int voice) override;
  bool playing(int voice) override;
  void setListener(glm::vec3 position, glm::vec3 forward, glm::vec3 up) override;

  // Whether this process has made any call to OpenAL's device layer (which reads OpenAL Soft's
  // configuration once, at the first such call).
  static bool deviceLayerUsed();

 private:
  OpenAlBackend() = default;
  struct Buffer {
    std::weak_ptr<const host::ClipData> clip;
    std::uint32_t name = 0;
  };
  // True when no OpenAL error is pending; otherwise logs it once for `what`.
  bool check(const char* what);
  std::uint32_t bufferFor(const std::shared_ptr<const host::ClipData>& clip);
  void dropUnusedBuffers();
  void apply(int voice, const VoiceParams& params);

  void* device_ = nullptr;   // ALCdevice
  void* context_ = nullptr;  // ALCcontext
  std::string deviceName_;
  bool spatializeControl_ = false;  // AL_SOFT_source_spatialize: stereo clips can be positioned
  std::vector<std::uint32_t> sources_;
  std::vector<VoiceParams> applied_;                   // per voice, as last given to OpenAL
  std::unordered_map<std::uint64_t, Buffer> buffers_;  // by clip serial
  std::unordered_set<std::string> reported_;
};

}  // namespace engine
