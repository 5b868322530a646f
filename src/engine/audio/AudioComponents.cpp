// The AudioSource component's fields and calls, which come to the audio world of the running
// engine (and do nothing when none runs), and its registration.
#include "engine/audio/AudioWorld.h"
#include "host/Audio.h"

namespace host {

// The fields are bound as plain members, not through setClip() or setVolume(), which are what
// notify the world.
void AudioSource::fields(Fields<AudioSource>& f) {
  f("clip", &AudioSource::clip)("volume", &AudioSource::volume)("loop", &AudioSource::loop);
  f("playOnAwake", &AudioSource::playOnAwake)("spatialBlend", &AudioSource::spatialBlend);
  f.handler("play", &AudioSource::play).handler("stop", &AudioSource::stop);
}

// The source is added before it is played, so the world knows it by then. Without a world it is
// neither added nor played.
void AudioSource::onCreate() {
  auto* world = engine::runningService<engine::AudioWorld>();
  if (!world) return;
  world->addSource(*this);
  if (playOnAwake) world->play(*this);
}

void AudioSource::play() {
  if (auto* world = engine::runningService<engine::AudioWorld>()) world->play(*this);
}

void AudioSource::playOneShot(const AudioClip& clip, float volumeScale) {
  if (auto* world = engine::runningService<engine::AudioWorld>())
    world->playOneShot(*this, clip, volumeScale);
}

// An unset reference returns before load(), which would log it as a failure. A load that fails
// still reaches the world, as an empty clip.
void AudioSource::playOneShot(const Asset& clip, float volumeScale) {
  if (clip.empty()) return;
  playOneShot(AudioClip::load(clip), volumeScale);
}

void AudioSource::stop() {
  if (auto* world = engine::runningService<engine::AudioWorld>()) world->stop(*this);
}

bool AudioSource::isPlaying() const {
  const auto* world = engine::runningService<engine::AudioWorld>();
  return world && world->isPlaying(*this);
}

// The field is written first because the world is handed only the source, not the new value. It is
// kept even when no world runs.
void AudioSource::setClip(const Asset& newClip) {
  clip = newClip;
  if (auto* world = engine::runningService<engine::AudioWorld>()) world->clipChanged(*this);
}

// Same order as setClip(): store the volume, then have the world refresh from the source.
void AudioSource::setVolume(float newVolume) {
  volume = newVolume;
  if (auto* world = engine::runningService<engine::AudioWorld>()) world->refresh(*this);
}

}  // namespace host

namespace engine {

void registerAudioKinds(host::Registry& registry) {
  registry.component<host::AudioSource>("AudioSource");
}

}  // namespace engine
