// A video's sound on the audio device: one OpenAL source fed a queue of small buffers of 16-bit
// stereo as the video decodes it, about kLead seconds ahead of what is heard. The sound is not
// placed in the world (it plays at the listener) and it exists only while an OpenAL context is
// current (the audio service makes one when a device opens); with none there is no sound at
// all. Each OpenAL call is checked where it is made: the first failure drops the sound with one
// log line, and the picture plays on.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/video/VideoStream.h"

namespace engine {

class StreamingSound : public SoundSink {
 public:
  static constexpr int kBufferCount = 8;
  static constexpr int kChunkFrames = 2048;  // sample pairs per buffer (≈ 43 ms at 48 kHz)
  static constexpr double kLead = 0.25;      // s of sound kept queued ahead

  // A source on the current context playing `rate` samples per second at `gain` (0..1).
  // nullptr when no context is current (silently) or OpenAL refuses (one log line naming
  // `label`, the video's file).
  static std::unique_ptr<StreamingSound> create(int rate, float gain, const std::string& label);
  ~StreamingSound() override;
  StreamingSound(const StreamingSound&) = delete;
  StreamingSound& operator=(const StreamingSound&) = delete;

  // Once per frame, after the frame's sound has been pushed: takes back the buffers played,
  // queues what is waiting (nothing else queues), and keeps the source playing (or holds it
  // while `held`). A source that ran dry plays again as soon as it has sound. False once the
  // sound is of no further use: an OpenAL call failed (logged) or the context it was made in is
  // no longer current.
  bool update(bool held);
  void setGain(float gain);
  // Drops everything queued and waiting (the video starts again).
  void clear();

  // SoundSink: sound waits here for the next update(). Sound that arrives already late while
  // the source is not playing (at the start or after it ran dry) is dropped with what waits
  // before it, so the sound stays with the picture.
  bool wantsSound() const override;
  void pushSound(const std::int16_t* samples, int frames, double time, double clock) override;
  void endOfSound() override;

  // For tests: the OpenAL source name, and buffers queued on it now.
  unsigned source() const { return source_; }
  int queuedBuffers() const { return queued_; }

 private:
  StreamingSound() = default;
  // True when no OpenAL error is pending; otherwise logs once and marks the sound failed.
  bool check(const char* call);
  void queueWaiting();
  // Takes the oldest `count` buffers off the source (all of them processed) and frees them.
  bool unqueue(int count);
  // Whether the source plays at this moment.
  bool playingNow();

  void* context_ = nullptr;  // the ALCcontext the names belong to
  unsigned source_ = 0;
  std::array<unsigned, kBufferCount> buffers_{};
  std::vector<unsigned> free_;
  std::vector<std::int16_t> waiting_;  // interleaved stereo not yet in a buffer
  int rate_ = 48000;
  int queued_ = 0;
  bool started_ = false;  // played since it was made or cleared
  bool ended_ = false;    // no more sound is coming: queue a short last buffer
  bool failed_ = false;
  std::string label_;
};

}  // namespace engine
