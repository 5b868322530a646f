// The backend of silent runs: no device, but every voice keeps time. A voice sounds for its
// clip's length in real seconds from its start (forever when looping), so game code that waits
// for a sound to end behaves as with a sound card, and headless runs stay deterministic: the
// time is the engine's real-time clock, which the runner drives in fixed steps. Tests read back
// what each voice was given.
#pragma once

#include <functional>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

class NullAudioBackend : public AudioBackend {
 public:
  struct Voice {
    std::shared_ptr<const host::ClipData> clip;  // nullptr: idle
    VoiceParams params;
    double started = 0;  // real s
  };

  // `realTime` gives the real seconds the voices run on.
  NullAudioBackend(int voices, std::function<double()> realTime);

  std::string name() const override { return "null"; }
  int voiceCount() const override { return int(voices_.size()); }
  bool start(int voice, const std::shared_ptr<const host::ClipData>& clip,
             const VoiceParams& params) override;
  void update(int voice, const VoiceParams& params) override;
  void stop(int voice) override;
  bool playing(int voice) override;
  void setListener(glm::vec3 position, glm::vec3 forward, glm::vec3 up) override;

  const Voice& voice(int index) const { return voices_.at(std::size_t(index)); }
  glm::vec3 listenerPosition() const { return listenerPosition_; }
  glm::vec3 listenerForward() const { return listenerForward_; }
  glm::vec3 listenerUp() const { return listenerUp_; }

 private:
  std::vector<Voice> voices_;
  std::function<double()> realTime_;
  glm::vec3 listenerPosition_{0.0f};
  glm::vec3 listenerForward_{0.0f, 0.0f, 1.0f};
  glm::vec3 listenerUp_{0.0f, 1.0f, 0.0f};
};

}  // namespace engine
