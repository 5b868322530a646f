#include "engine/video/StreamingSound.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>

#include "host/Log.h"

namespace engine {
namespace {

const char* alErrorName(ALenum error) {
  switch (error) {
    case AL_INVALID_NAME:
      return "AL_INVALID_NAME";
    case AL_INVALID_ENUM:
      return "AL_INVALID_ENUM";
    case AL_INVALID_VALUE:
      return "AL_INVALID_VALUE";
    case AL_INVALID_OPERATION:
      return "AL_INVALID_OPERATION";
    case AL_OUT_OF_MEMORY:
      return "AL_OUT_OF_MEMORY";
    default:
      return "an unknown error";
  }
}

float clampGain(float gain) { return gain > 0.0f ? std::min(gain, 1.0f) : 0.0f; }

}  // namespace

std::unique_ptr<StreamingSound> StreamingSound::create(int rate, float gain,
                                                       const std::string& label) {
  ALCcontext* context = alcGetCurrentContext();
  if (!context) return nullptr;
  std::unique_ptr<StreamingSound> sound(new StreamingSound);
  sound->context_ = context;
  sound->rate_ = rate;
  sound->label_ = label;
  alGetError();  // a pending error is someone else's
  alGenSources(1, &sound->source_);
  if (!sound->check("alGenSources")) {
    sound->source_ = 0;
    return nullptr;
  }
  alGenBuffers(kBufferCount, sound->buffers_.data());
  if (!sound->check("alGenBuffers")) {
    sound->buffers_.fill(0);
    return nullptr;
  }
  sound->free_.assign(sound->buffers_.rbegin(), sound->buffers_.rend());
  // At the listener, whatever it does: a video's sound is not a thing in the world.
  alSourcei(sound->source_, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(sound->source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSourcef(sound->source_, AL_ROLLOFF_FACTOR, 0.0f);
  alSourcef(sound->source_, AL_GAIN, clampGain(gain));
  if (!sound->check("source settings")) return nullptr;
  sound->waiting_.reserve(std::size_t(kChunkFrames) * 4);
  return sound;
}

StreamingSound::~StreamingSound() {
  // Names of a context that has gone (or is not current) are not ours to delete there.
  if (!context_ || alcGetCurrentContext() != context_) return;
  if (source_) {
    alSourceStop(source_);
    alDeleteSources(1, &source_);
  }
  if (buffers_[0]) alDeleteBuffers(kBufferCount, buffers_.data());
  alGetError();
}

bool StreamingSound::check(const char* call) {
  const ALenum error = alGetError();
  if (error == AL_NO_ERROR) return true;
  if (!failed_)
    host::log::warning("video \"" + label_ + "\": sound dropped: OpenAL " + call + " failed (" +
                       alErrorName(error) + ")");
  failed_ = true;
  return false;
}

bool StreamingSound::update(bool held) {
  if (failed_) return false;
  if (alcGetCurrentContext() != context_) {
    // The audio device closed: its sources went with it.
    failed_ = true;
    context_ = nullptr;
    return false;
  }
  // A source that has stopped counts every buffer it holds as processed, played or not. So new
  // sound is queued only here, between taking back what was played and reading the state: if
  // the source turns out stopped, what it held before is played and what was just queued is not.
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  if (!check("alGetSourcei") || !unqueue(processed)) return false;
  const int played = queued_;  // if it has stopped
  queueWaiting();
  if (failed_) return false;

  ALint state = AL_INITIAL;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  if (!check("alGetSourcei")) return false;
  if (state == AL_STOPPED) {
    // It ran dry (or was cleared). The rewind makes what is left, all of it new, count as not
    // yet played, however long it waits to play.
    if (!unqueue(played)) return false;
    alSourceRewind(source_);
    if (!check("alSourceRewind")) return false;
    state = AL_INITIAL;
  }
  if (held) {
    if (state == AL_PLAYING) {
      alSourcePause(source_);
      if (!check("alSourcePause")) return false;
    }
    return true;
  }
  // The first start waits for a lead; once it has played (then was paused, or ran dry) it goes
  // on as soon as it has sound.
  if (state != AL_PLAYING && queued_ > 0 && (started_ || !wantsSound() || ended_)) {
    alSourcePlay(source_);
    if (!check("alSourcePlay")) return false;
    started_ = true;
  }
  return true;
}

bool StreamingSound::unqueue(int count) {
  count = std::min(count, queued_);
  if (count <= 0) return true;
  std::array<ALuint, kBufferCount> done{};
  alSourceUnqueueBuffers(source_, count, done.data());
  if (!check("alSourceUnqueueBuffers")) return false;
  free_.insert(free_.end(), done.begin(), done.begin() + count);
  queued_ -= count;
  return true;
}

bool StreamingSound::playingNow() {
  if (failed_ || alcGetCurrentContext() != context_) return false;
  ALint state = AL_INITIAL;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  return check("alGetSourcei") && state == AL_PLAYING;
}

void StreamingSound::queueWaiting() {
  const std::size_t chunk = std::size_t(kChunkFrames) * 2;
  while (!failed_ && !free_.empty() &&
         (waiting_.size() >= chunk || (ended_ && !waiting_.empty()))) {
    const std::size_t count = std::min(chunk, waiting_.size());
    const ALuint buffer = free_.back();
    alBufferData(buffer, AL_FORMAT_STEREO16, waiting_.data(), ALsizei(count * 2), rate_);
    if (!check("alBufferData")) return;
    alSourceQueueBuffers(source_, 1, &buffer);
    if (!check("alSourceQueueBuffers")) return;
    free_.pop_back();
    ++queued_;
    waiting_.erase(waiting_.begin(), waiting_.begin() + std::ptrdiff_t(count));
  }
}

void StreamingSound::setGain(float gain) {
  if (failed_ || alcGetCurrentContext() != context_) return;
  alSourcef(source_, AL_GAIN, clampGain(gain));
  check("alSourcef");
}

void StreamingSound::clear() {
  waiting_.clear();
  ended_ = false;
  started_ = false;
  if (failed_ || alcGetCurrentContext() != context_) return;
  alSourceStop(source_);
  if (!check("alSourceStop")) return;
  // A stopped source lets go of its whole queue at once.
  alSourcei(source_, AL_BUFFER, 0);
  if (!check("alSourcei")) return;
  free_.assign(buffers_.rbegin(), buffers_.rend());
  queued_ = 0;
}

bool StreamingSound::wantsSound() const {
  if (failed_ || free_.empty()) return false;
  const double ahead = double(queued_ * kChunkFrames + int(waiting_.size() / 2)) / rate_;
  return ahead < kLead;
}

void StreamingSound::pushSound(const std::int16_t* samples, int frames, double time, double clock) {
  if (failed_ || frames <= 0) return;
  if (time + double(frames) / rate_ < clock && !playingNow()) {
    waiting_.clear();  // what waits comes before it: later still
    return;
  }
  // Never more than a second waiting, whatever the file's packets are like.
  const std::size_t cap = std::size_t(rate_) * 2;
  if (waiting_.size() + std::size_t(frames) * 2 > cap) return;
  waiting_.insert(waiting_.end(), samples, samples + std::size_t(frames) * 2);
}

void StreamingSound::endOfSound() { ended_ = true; }

}  // namespace engine
