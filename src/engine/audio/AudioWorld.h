// The audio world, as an engine service. Sources join when their components are created and
// leave with their objects; the world hands out a fixed pool of voices — a source's own clip
// takes one, each one-shot another — and once per frame (the late step, after the frame's
// movement) reads every source's fields, moves positioned voices to their objects, moves the
// listener to what it follows, and frees the voices whose sound has ended. What plays comes out
// of a backend: OpenAL Soft on a sound device, or the null backend, which keeps time silently.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Engine.h"
#include "host/Audio.h"
#include "host/Registry.h"

namespace engine {

// Registers AudioSource.
void registerAudioKinds(host::Registry& registry);

// Where the sound goes: nowhere, without trying a device (headless runs, tests), or to the
// default sound device, falling back to nowhere when it does not open.
enum class AudioOutput : std::uint8_t { Silent, Device };

class AudioWorld : public Service {
 public:
  static constexpr ServiceSlot kSlot = ServiceSlot::Audio;

  static constexpr int kVoices = 32;

  AudioWorld(Engine& engine, AudioOutput output);
  ~AudioWorld() override;

  // The object the listener stands at and faces with (none: the origin, facing +z), asked once
  // per frame. The standard services make it the main camera's.
  void setListenerFollows(std::function<host::Object()> follows) {
    listenerFollows_ = std::move(follows);
  }

  // What the components' calls come to (see host/Audio.h).
  void addSource(host::AudioSource& source);
  void play(host::AudioSource& source);
  void playOneShot(host::AudioSource& source, const host::AudioClip& clip, float volumeScale);
  void stop(host::AudioSource& source);
  bool isPlaying(const host::AudioSource& source) const;
  // The source's clip field changed: its own clip stops.
  void clipChanged(host::AudioSource& source);
  // The source's fields changed: its voices take them at once.
  void refresh(host::AudioSource& source);

  AudioBackend& backend() { return *backend_; }
  // Counts for tests.
  std::size_t sourceCount() const;
  int voicesInUse() const;

  // Service.
  void lateFrame() override;
  void objectRemoved(host::Object object) override;

 private:
  struct SourceRec {
    host::Ref<host::AudioSource> ref;
    host::Object object;
    int ownVoice = -1;     // the voice of its own clip, -1 for none
    host::Asset ownClip;   // the clip field that voice was started for
    bool canPlay = false;  // as of the last frame
  };
  struct VoiceRec {
    std::uint32_t source = 0;  // its source's slot; 0: idle
    bool oneShot = false;
    float volumeScale = 1.0f;
    std::shared_ptr<const host::ClipData> clip;
    std::uint64_t order = 0;  // when it started, in starts since the world began
  };

  SourceRec* record(const host::AudioSource& source);
  const SourceRec* record(const host::AudioSource& source) const;
  SourceRec& join(host::AudioSource& source);
  bool canPlay(const host::AudioSource& source) const;
  // A free voice (cutting off the oldest one-shot when none is), or -1 (logged once).
  int takeVoice(const host::AudioSource& forSource);
  int startVoice(host::AudioSource& source, std::uint32_t slot,
                 const std::shared_ptr<const host::ClipData>& clip, bool oneShot,
                 float volumeScale);
  void releaseVoice(int voice);
  void releaseVoicesOf(std::uint32_t slot);
  void removeSource(std::uint32_t slot);
  VoiceParams paramsOf(const host::AudioSource& source, const VoiceRec& voice) const;
  void moveListener();

  Engine& engine_;
  std::unique_ptr<AudioBackend> backend_;
  std::function<host::Object()> listenerFollows_;
  glm::vec3 listenerPosition_{0.0f};
  std::vector<SourceRec> sources_{1};  // slot 0 stays empty
  std::vector<std::uint32_t> freeSources_;
  std::vector<VoiceRec> voices_;
  std::uint64_t starts_ = 0;
  bool reportedCutOff_ = false;
  bool reportedNoVoice_ = false;
};

}  // namespace engine
