// Videos the engine did not write itself: files made by the ffmpeg program with the codecs
// people use (H.264 and AAC in MP4, VP9 and Opus in WebM), and the intro video the build makes
// (tools/film). Each plays through host::VideoPlayer to its end in real time, with its pictures
// moving in the texture and its sound decoded onto the audio service's device (OpenAL Soft's
// null driver, which plays in real time to nowhere).
#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>
#include <stdlib.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioWorld.h"
#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "engine/render/TextureData.h"
#include "engine/video/StreamingSound.h"
#include "engine/video/VideoPlayback.h"
#include "engine/video/VideoService.h"
#include "host/Registry.h"
#include "host/Scene.h"
#include "host/Video.h"

#include "TempFolder.h"

namespace {

constexpr double kDt = 1.0 / 30.0;  // s of real time per frame

class OutsideVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ALSOFT_DRIVERS", "null", 1);
    engine::registerVideoKinds(host::registry());
    folder_ = std::make_unique<testsupport::TempFolder>("outside-video");
    engine::EngineOptions options;
    options.assets = folder_->path();
    options.storeFile = folder_->path() / "settings.db";
    engine_ = std::make_unique<engine::Engine>(options);
    engine_->adoptService(
        std::make_unique<engine::AudioWorld>(*engine_, engine::AudioOutput::Device));
    engine_->adoptService(std::make_unique<engine::VideoService>(*engine_));
    engine::Log::instance().clear();  // the device's opening; playing should log nothing
  }
  void TearDown() override {
    engine_.reset();
    folder_.reset();
  }

  std::filesystem::path folder() const { return folder_->path(); }

  // What playing a file to its end showed.
  struct Played {
    int frames = 0;    // engine frames until it read as paused, the frame of play() included
    int pictures = 0;  // times the texture's pixels were replaced
    bool picturesDiffer = false;  // the last picture is not the first
    int mostQueued = 0;           // sound buffers queued on the source at once
    bool soundPlayed = false;     // the source was playing at some frame
    double length = 0;            // s, as the file gives it
    std::string log;
  };

  Played playToEnd(const std::filesystem::path& file, int limit) {
    Played played;
    host::Object screen = host::scene::create("Screen");
    auto& video = screen.addComponent<host::VideoPlayer>();
    video.url = file.string();
    video.play();
    played.length = video.length();
    const host::Texture texture = video.texture();
    if (!texture) {
      played.log = allLog();
      return played;
    }
    std::vector<std::uint8_t> first;
    std::uint64_t version = texture.data()->pixelVersion;
    while (!video.isPaused() && played.frames < limit) {
      engine_->runFrame(kDt);
      ++played.frames;
      const host::TextureData& pixels = *texture.data();
      if (pixels.pixelVersion != version) {
        version = pixels.pixelVersion;
        ++played.pictures;
        if (first.empty()) first = pixels.pixels;
      }
      if (const engine::StreamingSound* sound = video.playback().sound.get()) {
        played.mostQueued = std::max(played.mostQueued, sound->queuedBuffers());
        ALint state = 0;
        alGetSourcei(sound->source(), AL_SOURCE_STATE, &state);
        played.soundPlayed = played.soundPlayed || state == AL_PLAYING;
      }
    }
    played.picturesDiffer = !first.empty() && texture.data()->pixels != first;
    played.log = allLog();
    host::scene::removeNow(screen);
    return played;
  }

  static std::string allLog() {
    std::string text;
    for (const auto& line : engine::Log::instance().lines()) text += line.text + "\n";
    return text;
  }

 private:
  std::unique_ptr<testsupport::TempFolder> folder_;
  std::unique_ptr<engine::Engine> engine_;
};

bool haveFfmpeg() { return std::system("command -v ffmpeg >/dev/null 2>&1") == 0; }

TEST_F(OutsideVideoTest, FilesFromTheFfmpegProgramPlayToTheirEndWithPicturesAndSound) {
  if (!haveFfmpeg()) GTEST_SKIP() << "no ffmpeg program (scripts/setup installs it)";
  // Two seconds of a moving test picture and a tone, at 25 pictures a second.
  const std::string sources =
      "-f lavfi -i testsrc=size=160x120:rate=25:duration=2 "
      "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 ";
  const struct {
    const char* name;
    const char* codecs;
  } cases[] = {
      {"h264-aac.mp4", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac"},
      {"vp9-opus.webm", "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -c:a libopus"},
  };
  if (!alcGetCurrentContext()) GTEST_SKIP() << "the audio service opened no device";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = folder() / c.name;
    const std::string command = "ffmpeg -nostdin -v error -y " + sources + c.codecs +
                                " -shortest " + file.string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const Played played = playToEnd(file, 200);
    EXPECT_NEAR(played.length, 2.0, 0.1);
    // 2 s at 30 frames a second, and the frame that started it.
    EXPECT_GE(played.frames, 58);
    EXPECT_LE(played.frames, 63);
    EXPECT_GE(played.pictures, 45) << "about 50 pictures in 2 s";
    EXPECT_TRUE(played.picturesDiffer);
    EXPECT_GT(played.mostQueued, 0) << "no sound was decoded";
    EXPECT_TRUE(played.soundPlayed);
    EXPECT_EQ(played.log, "");
  }
}

// The top-level boxes of an MP4 file, in order ("ftyp", "moov", "mdat" …).
std::vector<std::string> topBoxes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> boxes;
  for (;;) {
    unsigned char head[16];
    if (!in.read(reinterpret_cast<char*>(head), 8)) break;
    std::uint64_t size = std::uint64_t(head[0]) << 24 | head[1] << 16 | head[2] << 8 | head[3];
    boxes.emplace_back(reinterpret_cast<char*>(head) + 4, 4);
    std::uint64_t headSize = 8;
    if (size == 1) {  // a 64-bit size follows
      if (!in.read(reinterpret_cast<char*>(head + 8), 8)) break;
      size = 0;
      for (int i = 8; i < 16; ++i) size = size << 8 | head[i];
      headSize = 16;
    }
    if (size < headSize) break;  // 0: to the end of the file
    in.seekg(std::streamoff(size - headSize), std::ios::cur);
  }
  return boxes;
}

TEST_F(OutsideVideoTest, TheIntroVideoTheBuildMakesIsH264AndAacWithItsIndexFirstAndPlaysToItsEnd) {
  const std::filesystem::path file =
      std::filesystem::path(TARNQUIL_GENERATED_ASSETS) / "streaming" / "cutscene.mp4";
  if (!std::filesystem::exists(file))
    GTEST_SKIP() << "the build made no " << file.string()
                 << " (no display, OpenGL context or encoder where it ran: its output says so)";

  AVFormatContext* format = nullptr;
  ASSERT_EQ(avformat_open_input(&format, file.c_str(), nullptr, nullptr), 0);
  ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
  AVCodecID video = AV_CODEC_ID_NONE, sound = AV_CODEC_ID_NONE;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVCodecParameters* stream = format->streams[i]->codecpar;
    if (stream->codec_type == AVMEDIA_TYPE_VIDEO) video = stream->codec_id;
    if (stream->codec_type == AVMEDIA_TYPE_AUDIO) sound = stream->codec_id;
  }
  avformat_close_input(&format);
  EXPECT_EQ(video, AV_CODEC_ID_H264);
  EXPECT_EQ(sound, AV_CODEC_ID_AAC);
  // A player reads the index before any picture, so it can start at once.
  const std::vector<std::string> boxes = topBoxes(file);
  const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
  const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
  ASSERT_NE(mdat, boxes.end());
  EXPECT_LT(moov, mdat) << "the index (moov) comes after the pictures (mdat)";

  if (!alcGetCurrentContext()) GTEST_SKIP() << "the audio service opened no device";
  const Played played = playToEnd(file, 600);
  EXPECT_GE(played.length, 12.0);
  EXPECT_LE(played.length, 16.0);
  EXPECT_NEAR(played.frames * kDt, played.length, 0.1);
  EXPECT_GE(played.pictures, int(played.length * 24) - 5);
  EXPECT_TRUE(played.picturesDiffer);
  EXPECT_GT(played.mostQueued, 0) << "no sound was decoded";
  EXPECT_TRUE(played.soundPlayed);
  EXPECT_EQ(played.log, "");
}

}  // namespace
