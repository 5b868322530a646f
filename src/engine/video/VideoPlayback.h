// What a VideoPlayer is doing: its state, its open file, its sound and the texture it draws
// into, and the clock that says which picture is due. The player's methods change the state;
// the video service advances it once per frame by the frame's real delta (so the time scale
// never slows a video), and only while the player is enabled on an active object.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/video/StreamingSound.h"
#include "engine/video/VideoStream.h"
#include "host/Texture.h"

namespace host {

struct VideoPlayback {
  enum class State { Idle, Playing, Paused, Ended, Failed };
  // How far short of the length its file gives a video may end before it counts as cut short.
  static constexpr double kShortEndTolerance = 0.5;  // s

  State state = State::Idle;
  std::string location;  // what the stream was opened from, or failed to open from
  std::unique_ptr<engine::VideoStream> stream;
  std::unique_ptr<engine::StreamingSound> sound;
  Texture texture;
  double clock = 0;        // s into the video
  double knownLength = 0;  // s: the file's length, or where it ended when the file did not say
  float volume = 1;        // 0..1, audio track 0
  bool skipDelta = false;  // the frame play() was called in adds no time
  // The streaming-assets folder, and where the build writes what it makes for it (see
  // engine::streaming::fallbackFor); set by the video service, empty without one.
  std::filesystem::path streamingFolder;
  std::filesystem::path streamingFallback;

  void play(const std::string& url);
  void pause();
  // One frame of `realDelta` seconds; `shown`: the player is enabled on an active object.
  void advance(double realDelta, bool shown, bool loop);

 private:
  bool open(const std::string& url);
  // The file to open for `url`: a file the streaming folder lacks comes from the fallback when
  // it is there; anything else is `url` as given.
  std::string fileFor(const std::string& url) const;
  bool decode();
  // Ends playback with one log line; the last picture stays in the texture.
  void fail(const std::string& reason);
};

}  // namespace host
