// Sound: clips and the sources that play them. A clip is decoded sound (a WAV or Ogg Vorbis file
// under the assets folder), decoded once per path and shared by every handle to it. A source is a
// component ("AudioSource") that plays its own clip — one at a time, started again by play() —
// and any number of overlapping one-shots on top. Scenes give clips as asset fields
// ("clip": "asset:sounds/door.wav"), so a source holds its clip as a host::Asset and game code
// may simply set `clip` and `volume`: the audio world reads the fields every frame.
//
// A source with spatialBlend 0 sounds the same wherever it is (menus, the player's own sounds);
// at 1 it is heard from its object, relative to the listener, which follows the main camera
// (the origin looking along +z when there is none). Positioned sound is at full volume within
// 1 m and falls off as 1 / distance beyond, down to nothing more at 500 m; in between 0 and 1 it
// is placed that share of the way from the listener to its object. Sound runs on real time: it
// goes on at time scale 0. Without a sound device (and always in the headless runner) the game
// is silent but sources keep time as if they played.
#pragma once

#include <memory>
#include <string>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"

namespace host {

// Engine-owned samples; game code only holds them through AudioClip.
struct ClipData;

// A value handle to decoded sound; copies share the samples.
class AudioClip {
 public:
  // An empty clip: it plays nothing and its length is 0.
  AudioClip() = default;
  // Any time. The sound file under the assets folder: WAV (8-, 16-, 24- or 32-bit integer or
  // 32- or 64-bit float samples) or Ogg Vorbis, mono or stereo, any rate up to 384 kHz. Decoded
  // once per path and shared. An empty clip and one log line per path when the file is missing,
  // damaged, not a sound, has more than two channels or no samples, or the path leaves the assets
  // folder.
  static AudioClip load(const Asset& sound);

  explicit operator bool() const { return data_ != nullptr; }
  friend bool operator==(const AudioClip& a, const AudioClip& b) { return a.data_ == b.data_; }

  // Seconds of sound; 0 for an empty clip.
  float length() const;
  // 1 or 2; 0 for an empty clip.
  int channels() const;
  // Samples per second (Hz); 0 for an empty clip.
  int frequency() const;
  // Samples per channel; 0 for an empty clip.
  int samples() const;
  // The asset it was loaded from; empty for an empty clip.
  const Asset& asset() const;

  // Engine use.
  explicit AudioClip(std::shared_ptr<const ClipData> data) : data_(std::move(data)) {}
  const std::shared_ptr<const ClipData>& data() const { return data_; }

 private:
  std::shared_ptr<const ClipData> data_;
};

// Plays sound from its object. It plays only while it is enabled on an active object: disabling
// it or deactivating the object stops everything it plays, and removing the object ends it.
class AudioSource : public Component {
 public:
  Asset clip;                 // its own clip (WAV or Ogg Vorbis); none: play() plays nothing
  float volume = 1.0f;        // 0..1 (clamped), applies to the clip and the one-shots playing now
  bool loop = false;          // its own clip starts again at its end until stop()
  bool playOnAwake = false;   // plays its clip when created, and whenever enabled again
  float spatialBlend = 0.0f;  // 0 the same everywhere, 1 heard from its object (clamped 0..1)

  static void fields(Fields<AudioSource>& f);
  // Joins the audio world; plays at once when playOnAwake.
  void onCreate() override;

  // Any time. Plays its clip from the start, restarting it when it already plays; one-shots go
  // on. Nothing when it has no clip, the clip cannot be loaded, the source is disabled or its
  // object inactive, or every voice is taken by a source's own clip (logged once).
  void play();
  // Any time. Plays `clip` once at volume × volumeScale (0..1), over whatever plays already; it
  // never stops the source's own clip, and play() never stops it (stop() does). When every voice
  // is busy the oldest one-shot of any source is cut off (logged once). Nothing for an empty
  // clip, or while the source is disabled or its object inactive.
  void playOneShot(const AudioClip& clip, float volumeScale = 1.0f);
  // The same, loading the clip first (see AudioClip::load).
  void playOneShot(const Asset& clip, float volumeScale = 1.0f);
  // Any time. Stops its own clip and its one-shots; nothing when nothing plays.
  void stop();
  // Any time. Whether its own clip plays (one-shots do not count): from play() until the clip
  // has run its length in real seconds, forever when looping, until stop(). False when no audio
  // world runs.
  bool isPlaying() const;
  // Any time. Sets `clip`. Changing the clip stops the old one; play() starts the new one.
  void setClip(const Asset& clip);
  // Any time. Sets `volume`, applied at once to what plays now.
  void setVolume(float volume);

  // Engine use.
  std::uint32_t audioSlot = 0;  // 0: not in the audio world
};

}  // namespace host
