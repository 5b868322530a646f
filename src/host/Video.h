// Video playback: a component that plays a local video file into a texture and its sound through
// the audio device. Playback follows real time, so a cutscene runs at its own speed whatever the
// time scale; the frames are decoded in the engine's frame (late in it, with the other services)
// and the last frame stays in the texture once the video has ended. With no audio device the
// sound is dropped silently and the picture still plays to time.
//
// A cutscene calls play() on its first frame and moves on once isPaused() is true: a player that
// was never told to play does not read as paused, and one whose file cannot be opened reads as
// paused at once, so a scene waiting for the end never waits for a file that is not there.
//
// To show the picture, name an image widget as targetImage (it is given the picture whenever the
// player has one), or point a material at texture().
#pragma once

#include <memory>
#include <string>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Texture.h"
#include "host/Widgets.h"

namespace host {

// Engine-owned decoding state; game code only reaches it through VideoPlayer.
struct VideoPlayback;

class VideoPlayer : public Component {
 public:
  // The video file: a path, absolute or relative to the working folder, as given; a file of the
  // streaming-assets folder is named by its full path (host::application::streamingAssetsPath()
  // + "/intro.mp4"); one the streaming folder lacks plays from the build's generated streaming
  // folder under the same relative name, as file requests find it. Only local files play: a
  // location that starts with a scheme ("http:", "file:", "pipe:" …) is refused. Read by play().
  std::string url;
  // Start again from the beginning at the end instead of stopping (and reading as paused).
  bool loop = false;
  // Start playing as the component is created, as if play() were called then.
  bool playOnAwake = false;
  // An image widget that shows the frames (its picture is set to the whole video texture once
  // a file has opened); may be empty.
  Ref<Image> targetImage;

  VideoPlayer();
  ~VideoPlayer() override;
  static void fields(Fields<VideoPlayer>& f);
  void onCreate() override;  // joins the video service; plays at once when playOnAwake

  // Any time. Opens `url` when it is not open yet (or was changed) and plays from the
  // beginning; resumes a paused video; starts an ended one again. Opening reads the file's
  // header at once (so texture() and length() are known on return); the first picture is in
  // the texture before the next render, and that frame adds no time to the video. When the file
  // cannot be opened the player reads as paused at once, with one log line naming the file and why
  // (a later play() of the same location tries nothing more and logs nothing more).
  void play();
  // Any time. Holds the picture and the sound where they are; nothing when not playing.
  void pause();
  // Any time. True once pause() stopped it, once it has reached its end (never while looping),
  // or once opening or decoding failed. False before the first play() and while it plays.
  bool isPaused() const;
  // Any time. True from a successful play() until it is paused, ends or fails.
  bool isPlaying() const;
  // Any time. Seconds into the video of the picture now due (real time since play(), less the
  // time spent paused or hidden); where it stopped once it ended or failed; 0 before play() and
  // when opening failed.
  double time() const;
  // Any time. The video's length in seconds as its file gives it; 0 before play(), when opening
  // failed, or while the file does not say (then it is known once the end is reached).
  double length() const;
  // Any time. The sound's gain, 0..1 (clamped), for audio track `track`; only track 0 (the
  // file's main sound) plays, others are ignored. Kept across play() calls; 1 by default.
  void setDirectAudioVolume(int track, float volume);
  // Any time. The gain last set for `track`; 0 for a track other than 0.
  float directAudioVolume(int track) const;
  // Any time. The texture the frames are drawn into: sized to the video, row 0 at the bottom,
  // black until the first frame is decoded; an empty texture until play() has opened a file.
  // The same texture stays while the player shows videos of one size.
  Texture texture() const;

  // Engine use: the decoding state (never nullptr).
  VideoPlayback& playback() const { return *playback_; }

 private:
  std::unique_ptr<VideoPlayback> playback_;
};

}  // namespace host
