// host::VideoPlayer over VideoPlayback: opening a location (local files only), the state a
// cutscene waits on, and each frame's step of decoding, pictures and sound.
#include <AL/alc.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/platform/StreamingFiles.h"
#include "engine/render/TextureData.h"
#include "engine/video/VideoPlayback.h"
#include "engine/video/VideoService.h"
#include "host/Log.h"
#include "host/Video.h"

namespace host {
namespace {

// "http:", "file:", "pipe:", "concat:" …: a scheme (a letter, then letters, digits, "+", "-" or
// "." up to a colon) starts the location. Such a string would pick one of FFmpeg's protocols.
bool startsWithScheme(const std::string& location) {
  // The casts to unsigned char matter: the cctype functions are undefined for a negative char,
  // which a UTF-8 path can hold.
  if (location.empty() || !std::isalpha(static_cast<unsigned char>(location[0]))) return false;
  // "concat:a" reaches its colon and counts as a scheme; "clips/a:b.mp4" stops at the slash and
  // does not.
  for (char c : location) {
    if (c == ':') return true;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
      return false;
  }
  return false;
}

// Written so that NaN fails the comparison and gives 0; 1.7 becomes 1 and -0.2 becomes 0.
float clampVolume(float volume) { return volume > 0.0f ? std::min(volume, 1.0f) : 0.0f; }

}  // namespace

// Frees the stream, so a caller must return without touching it again. The location stays, which
// lets play() recognise a repeat of the failed url.
void VideoPlayback::fail(const std::string& reason) {
  log::warning("video \"" + location + "\": " + reason);
  state = State::Failed;
  sound.reset();
  stream.reset();
}

std::string VideoPlayback::fileFor(const std::string& url) const {
  namespace fs = std::filesystem;
  if (streamingFallback.empty()) return url;
  std::error_code ec;
  const fs::path asked = fs::absolute(url, ec);
  // Only a file known to be absent is looked up in the fallback. One that exists but cannot be
  // examined keeps its url, so opening it reports the real cause.
  if (ec || fs::status(asked, ec).type() != fs::file_type::not_found) return url;
  const fs::path other =
      engine::streaming::fallbackFor(streamingFolder, streamingFallback, asked.string());
  // When neither has it, the reason names the location as it was given.
  if (other.empty() || fs::status(other, ec).type() == fs::file_type::not_found) return url;
  return other.string();
}

bool VideoPlayback::open(const std::string& url) {
  sound.reset();
  stream.reset();
  // Set before any check, because fail() puts it in its log line. It holds the url as asked, not
  // the fallback file, since play() compares against it.
  location = url;
  clock = 0;
  knownLength = 0;
  if (url.empty()) {
    fail("nothing to play: the player has no location");
    return false;
  }
  if (startsWithScheme(url)) {
    fail("refused: only local files play, and this looks like a URL or protocol");
    return false;
  }
  std::string reason;
  stream = engine::VideoStream::open(fileFor(url), reason);
  if (!stream) {
    fail(reason);
    return false;
  }
  knownLength = stream->length();
  if (!texture || texture.width() != stream->width() || texture.height() != stream->height())
    texture = Texture::create(stream->width(), stream->height());
  // Opaque black until the first picture is converted.
  TextureData& data = *texture.data();
  for (std::size_t i = 0; i < data.pixels.size(); i += 4) {
    data.pixels[i] = data.pixels[i + 1] = data.pixels[i + 2] = 0;
    data.pixels[i + 3] = 255;
  }
  // Marks the pixels as changed, as takePicture() does after it writes a picture.
  ++data.pixelVersion;
  if (stream->hasSound() && alcGetCurrentContext())
    sound = engine::StreamingSound::create(stream->soundRate(), volume, url);
  return true;
}

// The same url resumes a paused video at its clock, restarts an ended one from 0 and leaves a
// playing one alone; another url opens afresh.
void VideoPlayback::play(const std::string& url) {
  if (stream && url == location) {
    switch (state) {
      case State::Playing:
        return;
      case State::Paused:
        break;
      case State::Ended: {
        std::string reason;
        if (!stream->rewind(reason)) return fail(reason);
        if (sound) sound->clear();
        clock = 0;
        break;
      }
      case State::Idle:
      case State::Failed:
        break;
    }
  } else if (state == State::Failed && url == location) {
    return;  // already reported; nothing has changed
  } else if (!open(url)) {
    return;
  }
  state = State::Playing;
  // The next shown frame decodes at the clock as it stands: 0 for a new video, 3.2 for one paused
  // at 3.2.
  skipDelta = true;
}

void VideoPlayback::pause() {
  if (state != State::Playing) return;
  state = State::Paused;
  // The source is held here because advance() returns early once the state is Paused.
  if (sound && !sound->update(true)) sound.reset();
}

bool VideoPlayback::decode() {
  std::string reason;
  // The stream first picks the newest picture due at the clock, then converts it. With none due,
  // the texture keeps what it shows.
  if (!stream->advance(clock, sound.get(), reason) ||
      !stream->takePicture(*texture.data(), reason)) {
    fail("playback stops: " + reason);
    return false;
  }
  return true;
}

void VideoPlayback::advance(double realDelta, bool shown, bool loop) {
  if (state != State::Playing) return;
  if (!shown) {
    // While hidden, the clock stands still and nothing is decoded, so picture and sound resume
    // together.
    if (sound && !sound->update(true)) sound.reset();
    return;
  }
  if (skipDelta)
    skipDelta = false;
  else
    clock += realDelta;
  // A failed decode has already freed the stream that the next lines use.
  if (!decode()) return;
  // The last picture must also have its time on screen: one at 9.96 s lasting 0.04 s is handed out
  // at 9.96, but the video ends at 10.0.
  if (stream->finished() && clock >= stream->end()) {
    // A stream whose end is 0 would rewind on every frame, so it ends instead.
    if (loop && stream->end() > 0) {
      std::string reason;
      if (!stream->rewind(reason)) return fail("cannot loop: " + reason);
      if (sound) sound->clear();
      clock = 0;
      if (!decode()) return;
    } else {
      state = State::Ended;
      // Takes back the overshoot of the last frame, so time() stops exactly at the end.
      clock = stream->end();
      if (knownLength <= 0) knownLength = clock;
      const double expected = stream->videoLength();
      // With 10 s expected, an end at 9.6 s passes and one at 9.4 s is logged.
      if (expected > 0 && clock < expected - kShortEndTolerance) {
        char text[96];
        std::snprintf(text, sizeof text, "ends at %.2f s of its %.2f s: the file is cut short",
                      clock, expected);
        log::warning("video \"" + location + "\": " + text);
      }
    }
  }
  // Comes after decode(), which pushed this frame's sound; losing the sound leaves the picture
  // playing.
  if (sound && !sound->update(false)) sound.reset();
}

VideoPlayer::VideoPlayer() : playback_(std::make_unique<VideoPlayback>()) {}

// Defined where VideoPlayback is complete, which unique_ptr needs to delete it.
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::fields(Fields<VideoPlayer>& f) {
  f("url", &VideoPlayer::url)("loop", &VideoPlayer::loop)("playOnAwake", &VideoPlayer::playOnAwake);
  f("targetImage", &VideoPlayer::targetImage);
  f.handler("play", &VideoPlayer::play).handler("pause", &VideoPlayer::pause);
}

void VideoPlayer::onCreate() {
  if (auto* service = engine::runningService<engine::VideoService>()) service->add(*this);
  // Must follow add(), which sets the folders fileFor() reads when the video opens.
  if (playOnAwake) play();
}

void VideoPlayer::play() { playback_->play(url); }

void VideoPlayer::pause() { playback_->pause(); }

// Also true once the video has ended or failed, so a wait on it finishes either way; false while
// Idle.
bool VideoPlayer::isPaused() const {
  using State = VideoPlayback::State;
  const State state = playback_->state;
  return state == State::Paused || state == State::Ended || state == State::Failed;
}

bool VideoPlayer::isPlaying() const { return playback_->state == VideoPlayback::State::Playing; }

double VideoPlayer::time() const { return playback_->clock; }

double VideoPlayer::length() const { return playback_->knownLength; }

void VideoPlayer::setDirectAudioVolume(int track, float volume) {
  if (track != 0) return;
  // Kept even without a sound, since open() passes it to the next one created.
  playback_->volume = clampVolume(volume);
  if (playback_->sound) playback_->sound->setGain(playback_->volume);
}

float VideoPlayer::directAudioVolume(int track) const {
  return track == 0 ? playback_->volume : 0.0f;
}

Texture VideoPlayer::texture() const { return playback_->texture; }

}  // namespace host
