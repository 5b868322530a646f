// One open video file: FFmpeg's demuxer and decoders for its picture and its main sound, driven
// by the player's clock on the engine's one thread. Each frame, advance() reads and decodes just
// enough to know the picture due at the clock (and, when there is somewhere to play it, enough
// sound to stay ahead of it), within a budget, so that a heavy file lags rather than stalls a
// frame: kPacketBudget packets read and kTimeBudget of wall time, whichever runs out first (at
// least one step always goes through). Pictures that fall due together are decoded but only the
// newest is converted to RGBA. Read-ahead is capped (kQueueBytesCap or kQueuePacketsCap of
// packets waiting for their decoder) so a badly interleaved file costs gaps in the sound or a
// late picture, never unbounded memory.
//
// Every FFmpeg call is checked where it is made; a failure becomes the reason string the player
// logs once.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

namespace host {
struct TextureData;
}

namespace engine {

// Where decoded sound goes: 16-bit stereo at VideoStream::soundRate().
class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // Whether more sound would be taken now.
  virtual bool wantsSound() const = 0;
  // Interleaved stereo samples (`frames` pairs) that start `time` seconds into the video; the
  // sink may drop sound that is already late at `clock`.
  virtual void pushSound(const std::int16_t* samples, int frames, double time, double clock) = 0;
  // No more sound is coming (the end of the file): play what is held.
  virtual void endOfSound() = 0;
};

class VideoStream {
 public:
  static constexpr int kPacketBudget = 64;
  static constexpr std::chrono::milliseconds kTimeBudget{8};
  static constexpr std::size_t kQueueBytesCap = 8u << 20;
  static constexpr std::size_t kQueuePacketsCap = 2048;

  // The file at `path` (already checked to be a local path), opened with only the file protocol
  // allowed once it is known to be a regular file within engine::files::kVideo. nullptr with
  // `reason` set when it is not, cannot be read, holds no decodable video stream, or its picture
  // is larger than a texture may be.
  static std::unique_ptr<VideoStream> open(const std::string& path, std::string& reason);
  ~VideoStream();
  VideoStream(const VideoStream&) = delete;
  VideoStream& operator=(const VideoStream&) = delete;

  int width() const { return width_; }    // pixels
  int height() const { return height_; }  // pixels
  // Seconds as the file gives them; 0 when unknown.
  double length() const { return length_; }
  // Seconds the picture track should last as the file gives it (its own length if it says,
  // else the file's); 0 when unknown.
  double videoLength() const { return videoLength_; }
  bool hasSound() const { return audio_ != nullptr; }
  // Samples per second of the sound handed to a sink: 44100 for 44.1 kHz files, else 48000.
  int soundRate() const { return soundRate_; }

  // Decodes toward `clock` (seconds into the video). `sink` nullptr: the sound is skipped
  // without decoding. False with `reason` set when the file turns out damaged (or a decoder
  // fails); the stream is then of no further use.
  bool advance(double clock, SoundSink* sink, std::string& reason);
  // Converts the newest picture due since the last call, if any, into `texture` (RGBA8, row 0
  // at the bottom, scaled to the texture's size) and moves its pixel version on. False with
  // `reason` set when the picture cannot be converted.
  bool takePicture(host::TextureData& texture, std::string& reason);
  // Every picture has been decoded and shown: the video is over once the clock passes end().
  bool finished() const;
  // Seconds at which the last picture decoded so far stops being shown.
  double end() const { return end_; }
  // Back to the beginning, with everything read ahead dropped. False with `reason` on failure.
  bool rewind(std::string& reason);

 private:
  struct Picture {
    AVFrame* frame;
    double time;  // s into the video
  };

  VideoStream() = default;
  bool readPacket(bool keepSound, std::string& reason);
  bool feedVideo(bool& progressed, std::string& reason);
  bool feedAudio(SoundSink& sink, double clock, bool& progressed, std::string& reason);
  bool receiveVideo(std::string& reason);
  bool receiveAudio(SoundSink& sink, double clock, std::string& reason);
  bool resample(SoundSink& sink, double clock, std::string& reason);
  void dropQueues();
  void dropSoundPackets();
  double secondsOf(std::int64_t timestamp, int streamIndex) const;

  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  int videoIndex_ = -1, audioIndex_ = -1;
  SwsContext* scaler_ = nullptr;
  SwrContext* resampler_ = nullptr;
  // What the resampler was made for; a change mid-stream makes a new one.
  int resamplerFormat_ = -1, resamplerRate_ = 0, resamplerChannels_ = 0;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  std::deque<AVPacket*> videoPackets_, audioPackets_;
  std::size_t queuedBytes_ = 0;
  std::deque<Picture> pictures_;  // decoded, not yet due, in time order
  AVFrame* due_ = nullptr;        // the newest picture due, not yet converted
  std::vector<std::int16_t> samples_;
  int width_ = 0, height_ = 0;
  int soundRate_ = 48000;
  double length_ = 0, videoLength_ = 0;
  double start_ = 0;  // s: the file's own start time, subtracted from every timestamp
  double frameDuration_ = 0.04;
  double end_ = 0;       // s: where the last decoded picture stops being shown
  double soundEnd_ = 0;  // s: where the last decoded sound ends
  bool anyDue_ = false;  // a picture has been due since the start
  bool readEnded_ = false;
  bool videoFlushed_ = false, videoDrained_ = false;
  bool audioFlushed_ = false, audioDrained_ = false;
};

}  // namespace engine
