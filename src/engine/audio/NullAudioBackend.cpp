/*
 * Plays nothing but remembers for each voice its clip, settings and start time, and works out from
 * the clock whether it would still be sounding. An index out of range throws, through at().
 */
#include "engine/audio/NullAudioBackend.h"

#include <cmath>

#include "engine/audio/ClipData.h"

namespace engine {

NullAudioBackend::NullAudioBackend(int voices, std::function<double()> realTime)
    : voices_(std::size_t(voices)), realTime_(std::move(realTime)) {}

bool NullAudioBackend::start(int voice, const std::shared_ptr<const host::ClipData>& clip,
                             const VoiceParams& params) {
  Voice& v = voices_.at(std::size_t(voice));
  v.clip = clip;
  v.params = params;
  v.started = realTime_();
  return true;
}

void NullAudioBackend::update(int voice, const VoiceParams& params) {
  Voice& v = voices_.at(std::size_t(voice));
  const double length = v.clip ? v.clip->length() : 0.0;
  // For a 2 s clip started at 10 and let go at 15, two whole rounds have passed, so started
  // becomes 14 and the voice ends at 16. The old params must still be in place for this test.
  if (v.params.loop && !params.loop && length > 0) {
    // A loop let go of finishes the round it is in.
    v.started += std::floor((realTime_() - v.started) / length) * length;
  }
  v.params = params;
}

void NullAudioBackend::stop(int voice) { voices_.at(std::size_t(voice)) = Voice{}; }

bool NullAudioBackend::playing(int voice) {
  const Voice& v = voices_.at(std::size_t(voice));
  if (!v.clip) return false;
  return v.params.loop || realTime_() - v.started < v.clip->length();
}

void NullAudioBackend::setListener(glm::vec3 position, glm::vec3 forward, glm::vec3 up) {
  listenerPosition_ = position;
  listenerForward_ = forward;
  listenerUp_ = up;
}

}  // namespace engine
