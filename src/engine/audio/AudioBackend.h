// What the audio world plays its voices through. A backend has a fixed number of voices, each
// playing one clip at a time; the world decides which voice plays what and tells the backend
// every frame where each voice is and how loud. Positions and directions are in our own frame
// (left-handed: x right, y up, z forward); a backend converts them to its library's.
#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "host/Audio.h"

namespace engine {

struct VoiceParams {
  float gain = 1.0f;  // 0..1
  bool loop = false;
  bool positioned = false;   // false: the same wherever the listener is
  glm::vec3 position{0.0f};  // m, world, when positioned
  friend bool operator==(const VoiceParams&, const VoiceParams&) = default;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // For the log and tests ("null", "OpenAL Soft: <device>").
  virtual std::string name() const = 0;
  virtual int voiceCount() const = 0;
  // Plays `clip` on `voice` from its start, replacing what the voice played. False (logged by
  // the backend) when it cannot.
  virtual bool start(int voice, const std::shared_ptr<const host::ClipData>& clip,
                     const VoiceParams& params) = 0;
  // The voice's settings as they stand this frame.
  virtual void update(int voice, const VoiceParams& params) = 0;
  // Silences the voice and lets go of its clip.
  virtual void stop(int voice) = 0;
  // Whether the voice still sounds (a looping voice always does until stopped).
  virtual bool playing(int voice) = 0;
  // Where the listener is and which way it faces (unit vectors, world).
  virtual void setListener(glm::vec3 position, glm::vec3 forward, glm::vec3 up) = 0;
};

}  // namespace engine
