// Writing the intro video: H.264 pictures (yuv420p) and an AAC sound track in an MP4 whose
// index sits at the front, so that a player can start reading it at once. Pictures come one at
// a time as they are drawn; the sound is the whole track, given when the file is opened, and
// goes into the file in step with the pictures. Every FFmpeg call is checked where it is made:
// a failure is one line naming the step and FFmpeg's reason.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Image.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

namespace film {

struct Mp4Settings {
  int width = 640, height = 360;  // pixels of the video
  int fps = 25;
  // The sound track: interleaved 16-bit samples.
  std::vector<std::int16_t> sound;
  int soundChannels = 1;  // 1 or 2
  int soundRate = 22050;  // Hz
};

class Mp4Writer {
 public:
  enum class Status {
    Ok,
    Unavailable,  // this machine's FFmpeg has no H.264 or AAC encoder
    Failed,
  };

  // Opens `file` for writing and writes its header. nullptr with `status` and `error` set.
  static std::unique_ptr<Mp4Writer> open(const std::filesystem::path& file,
                                         const Mp4Settings& settings, Status& status,
                                         std::string& error);
  ~Mp4Writer();
  Mp4Writer(const Mp4Writer&) = delete;
  Mp4Writer& operator=(const Mp4Writer&) = delete;

  // The next picture (rows bottom-up, any size: it is scaled to the video's), and the sound up
  // to its end. False with `error` set.
  bool addPicture(const engine::Image& picture, std::string& error);
  // The rest of the sound, the encoders' last packets and the index; the file is complete once
  // this returns true.
  bool finish(std::string& error);

 private:
  Mp4Writer() = default;
  bool openVideo(const Mp4Settings& settings, Status& status, std::string& error);
  bool openAudio(const Mp4Settings& settings, Status& status, std::string& error);
  bool convertSound(const Mp4Settings& settings, std::string& error);
  // Encodes sound frames while the next one starts before `sample` (at the track's rate).
  bool addSoundUntil(std::int64_t sample, std::string& error);
  // Sends `frame` (nullptr: the end) to `codec` and writes every packet it gives back.
  bool encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame, const char* what,
              std::string& error);

  AVFormatContext* format_ = nullptr;
  bool headerWritten_ = false;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  AVStream* videoStream_ = nullptr;
  AVStream* audioStream_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVFrame* soundFrame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scaler_ = nullptr;
  std::int64_t pictures_ = 0;
  // The track as the AAC encoder takes it: one plane per channel at its rate.
  std::vector<std::vector<float>> planes_;
  std::int64_t soundWritten_ = 0;  // samples per channel
};

}  // namespace film
