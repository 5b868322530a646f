// The video player as a cutscene uses it: small clips written by FFmpeg's encoders play to their
// end in real time (whatever the time scale) and then read as paused, with their pictures in the
// texture the right way up; files that cannot be opened, are cut short or are no video read as
// paused at once with one log line; locations that are not local files are refused; looping,
// pausing and a hidden player; and the sound through a real OpenAL device when one is current.
#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioWorld.h"
#include "engine/core/Engine.h"
#include "engine/platform/FileBytes.h"
#include "engine/platform/Log.h"
#include "engine/render/TextureData.h"
#include "engine/ui/UiWorld.h"
#include "engine/video/VideoPlayback.h"
#include "engine/video/VideoService.h"
#include "host/Registry.h"
#include "host/Scene.h"
#include "host/Time.h"
#include "host/Video.h"
#include "host/Widgets.h"

#include "LogLines.h"
#include "NotRegularFiles.h"
#include "TempFolder.h"
#include "TestClips.h"
#include "WaveMix.h"

namespace videotest {
namespace {

constexpr double kDt = 1.0 / 30.0;  // s of real time per frame

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override { start(false); }
  // With `audio`, the audio service comes first, on a sound device, as in the game.
  // With `ownGenerated`, the assets folder has a generated/ of its own, which the engine then
  // searches instead of the build's.
  void start(bool audio, bool ownGenerated = false) {
    engine::registerVideoKinds(host::registry());
    engine::Log::instance().clear();
    folder_ = std::make_unique<testsupport::TempFolder>("video");
    if (ownGenerated) std::filesystem::create_directories(folder_->path() / "generated");
    engine::EngineOptions options;
    options.assets = folder_->path();
    options.storeFile = folder_->path() / "settings.db";
    engine_ = std::make_unique<engine::Engine>(options);
    if (audio)
      engine_->adoptService(
          std::make_unique<engine::AudioWorld>(*engine_, engine::AudioOutput::Device));
    engine_->adoptService(std::make_unique<engine::VideoService>(*engine_));
  }
  void TearDown() override {
    engine_.reset();
    folder_.reset();
  }

  std::filesystem::path folder() const { return folder_->path(); }
  engine::Engine& engine() { return *engine_; }

  std::filesystem::path clip(const std::string& name, const ClipSpec& spec = {}) {
    const std::filesystem::path file = folder() / name;
    const std::string error = writeClip(file, spec);
    EXPECT_EQ(error, "") << name;
    return file;
  }

  host::VideoPlayer& player(const std::string& url) {
    host::Object screen = host::scene::create("Screen");
    auto& player = screen.addComponent<host::VideoPlayer>();
    player.url = url;
    return player;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) engine_->runFrame(kDt);
  }
  // Frames run until the player reads as paused (the frame of play() counts), at most `limit`.
  int framesUntilPaused(const host::VideoPlayer& player, int limit = 400) {
    int n = 0;
    while (!player.isPaused() && n < limit) {
      engine_->runFrame(kDt);
      ++n;
    }
    return n;
  }

  static std::size_t logLines() { return engine::Log::instance().lines().size(); }
  static std::string allLog() {
    std::string text;
    for (const auto& line : engine::Log::instance().lines()) text += line.text + "\n";
    return text;
  }

 private:
  std::unique_ptr<testsupport::TempFolder> folder_;
  std::unique_ptr<engine::Engine> engine_;
};

// Within the tolerance of lossy coding of a solid colour.
::testing::AssertionResult looksLike(const host::Texture& texture, int x, int y, Rgb expected) {
  const host::Color c = texture.pixel(x, y);
  const int got[3] = {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)),
                      int(std::lround(c.b * 255))};
  const int want[3] = {expected.r, expected.g, expected.b};
  for (int i = 0; i < 3; ++i)
    if (std::abs(got[i] - want[i]) > 40 || std::lround(c.a * 255) != 255)
      return ::testing::AssertionFailure()
             << "pixel (" << x << ", " << y << ") is " << got[0] << " " << got[1] << " " << got[2]
             << " alpha " << c.a << ", expected " << want[0] << " " << want[1] << " " << want[2];
  return ::testing::AssertionSuccess();
}

TEST_F(VideoTest, PlaysToItsEndInRealTimeThenReadsAsPausedWithTheLastPictureShown) {
  const struct {
    const char* name;
    VideoCodec video;
    AudioCodec audio;
  } cases[] = {{"aac.mp4", VideoCodec::Mpeg4, AudioCodec::Aac},
               {"vorbis.mkv", VideoCodec::Mpeg4, AudioCodec::Vorbis},
               {"silent.avi", VideoCodec::Mjpeg, AudioCodec::None}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClipSpec spec;
    spec.video = c.video;
    spec.audio = c.audio;
    host::VideoPlayer& video = player(clip(c.name, spec).string());
    EXPECT_FALSE(video.isPaused());  // never told to play: a cutscene must not move on
    EXPECT_FALSE(video.isPlaying());
    EXPECT_FALSE(video.texture());

    video.play();
    EXPECT_TRUE(video.isPlaying());
    EXPECT_FALSE(video.isPaused());
    EXPECT_NEAR(video.length(), 2.0, 0.01);
    const host::Texture texture = video.texture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture.width(), 64);
    EXPECT_EQ(texture.height(), 48);

    frames(1);  // the frame of play(): the first picture, at 0 s
    EXPECT_DOUBLE_EQ(video.time(), 0.0);
    EXPECT_TRUE(looksLike(texture, 32, 10, kRed));
    EXPECT_TRUE(looksLike(texture, 32, 46, kGreen)) << "the picture's top rows are at the top";
    frames(44);  // 1.47 s
    EXPECT_NEAR(video.time(), 44 * kDt, 1e-9);
    EXPECT_TRUE(video.isPlaying());
    EXPECT_TRUE(looksLike(texture, 32, 10, kBlue));
    EXPECT_TRUE(looksLike(texture, 32, 46, kGreen));

    const int rest = framesUntilPaused(video);
    const int total = 45 + rest;
    EXPECT_GE(total, 60);  // 2 s at 30 frames a second, and the frame that started it
    EXPECT_LE(total, 63);
    EXPECT_TRUE(video.isPaused());
    EXPECT_FALSE(video.isPlaying());
    EXPECT_NEAR(video.time(), 2.0, 0.01);  // a Matroska file rounds to milliseconds
    const std::uint64_t version = texture.data()->pixelVersion;
    frames(10);
    EXPECT_TRUE(video.isPaused());
    EXPECT_TRUE(looksLike(texture, 32, 10, kBlue));  // the last picture stays
    EXPECT_EQ(texture.data()->pixelVersion, version);
    host::scene::removeNow(video.object());
    frames(1);
  }
  EXPECT_EQ(logLines(), 0u) << allLog();
}

TEST_F(VideoTest, ATargetImageShowsTheFrames) {
  engine::registerWidgetKinds(host::registry());
  host::VideoPlayer& video = player(clip("clip.mp4").string());
  host::Object screen = host::scene::create("Picture");
  auto& image = screen.addComponent<host::Image>();
  video.targetImage = image;
  frames(1);
  EXPECT_FALSE(image.picture);  // nothing opened yet
  video.play();
  frames(1);
  ASSERT_TRUE(image.picture);
  EXPECT_EQ(image.picture.texture, video.texture());
  EXPECT_EQ(image.picture.rect, glm::vec4(0, 0, 64, 48));
  EXPECT_TRUE(looksLike(image.picture.texture, 32, 10, kRed));
}

TEST_F(VideoTest, TimeScaleZeroDoesNotHoldItUp) {
  host::VideoPlayer& video = player(clip("clip.mp4").string());
  host::time::setTimeScale(0.0f);
  video.play();
  const int total = framesUntilPaused(video);
  EXPECT_GE(total, 60);
  EXPECT_LE(total, 63);
  EXPECT_EQ(host::time::gameTime(), 0.0);
  EXPECT_TRUE(looksLike(video.texture(), 32, 10, kBlue));
}

TEST_F(VideoTest, FilesThatCannotBeOpenedReadAsPausedAtOnceWithOneLogLine) {
  const std::filesystem::path cut = clip("cut.mp4");  // the index sits at the end of an mp4
  cutFile(cut, 0.5);
  ClipSpec soundOnly;
  soundOnly.video = VideoCodec::None;
  soundOnly.audio = AudioCodec::Vorbis;
  const std::filesystem::path sound = clip("sound.mka", soundOnly);
  const std::filesystem::path text = folder() / "notes.mp4";
  std::ofstream(text) << "not a video at all\n";
  const std::filesystem::path empty = folder() / "empty.mkv";
  std::ofstream(empty).flush();

  struct Case {
    std::string url;
    std::string why;  // a part of the log line
  };
  std::vector<Case> cases = {
      {(folder() / "missing.mp4").string(), "No such file"},
      {cut.string(), ""},
      {sound.string(), "no video stream"},
      {text.string(), "cannot open it"},
      {empty.string(), "cannot"},
      {folder().string(), "cannot"},
      {"", "no location"},
  };
  // FFmpeg would wait on a pipe and read a device to no end: these are refused before it opens
  // them.
  for (const auto& c :
       testsupport::makeNotRegularFiles(folder(), "video", ".mp4", engine::files::kVideo.maxBytes))
    cases.push_back({c.path.string(), c.reason});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    engine::Log::instance().clear();
    host::VideoPlayer& video = player(c.url);
    video.play();
    EXPECT_TRUE(video.isPaused());
    EXPECT_FALSE(video.isPlaying());
    EXPECT_EQ(video.time(), 0.0);
    EXPECT_EQ(video.length(), 0.0);
    frames(3);
    video.play();  // a second try at the same location says nothing more
    frames(1);
    EXPECT_TRUE(video.isPaused());
    ASSERT_EQ(logLines(), 1u) << allLog();
    const std::string& line = engine::Log::instance().lines().front().text;
    EXPECT_NE(line.find("\"" + c.url + "\""), std::string::npos) << line;
    EXPECT_NE(line.find(c.why), std::string::npos) << line;
    host::scene::removeNow(video.object());
  }
}

// A file of the streaming folder that it lacks plays from the generated folder's streaming/
// (the folder's own copy first); a name that leads out of the streaming folder, or one neither
// has, is not looked for there, and the log names the location as given.
TEST_F(VideoTest, AStreamingFileTheFolderLacksPlaysFromTheGeneratedFolder) {
  namespace fs = std::filesystem;
  TearDown();
  start(false, /*ownGenerated=*/true);
  const fs::path streaming = folder() / "streaming";
  const fs::path generated = folder() / "generated" / "streaming";
  fs::create_directories(streaming / "films");
  fs::create_directories(generated / "films");
  writeClip(generated / "films" / "made.mp4", {});
  ClipSpec blue;
  blue.seconds = {kBlue};
  writeClip(generated / "own.mp4", {});
  writeClip(streaming / "own.mp4", blue);
  // What "streaming/../x/outside.mp4" would name if ".." were followed into the fallback.
  fs::create_directories(folder() / "generated" / "x");
  writeClip(folder() / "generated" / "x" / "outside.mp4", {});

  host::VideoPlayer& made = player((streaming / "films" / "made.mp4").string());
  made.play();
  frames(1);
  EXPECT_TRUE(made.isPlaying());
  EXPECT_TRUE(looksLike(made.texture(), 32, 10, kRed));
  host::VideoPlayer& own = player((streaming / "own.mp4").string());
  own.play();
  frames(1);
  EXPECT_TRUE(looksLike(own.texture(), 32, 10, kBlue)) << "the streaming folder's own comes first";
  EXPECT_EQ(logLines(), 0u) << allLog();

  for (const std::string& location :
       {(streaming / "missing.mp4").string(), (streaming / ".." / "x" / "outside.mp4").string()}) {
    engine::Log::instance().clear();
    host::VideoPlayer& lacking = player(location);
    lacking.play();
    EXPECT_TRUE(lacking.isPaused()) << location;
    ASSERT_EQ(logLines(), 1u) << location;
    EXPECT_NE(allLog().find("\"" + location + "\""), std::string::npos) << allLog();
  }
}

TEST_F(VideoTest, LocationsThatAreNotLocalFilesAreRefused) {
  const std::string file = clip("clip.mp4").string();
  const std::string cases[] = {"http://example.com/intro.mp4",
                               "https://example.com/intro.mp4",
                               "file:" + file,
                               "pipe:0",
                               "concat:" + file + "|" + file,
                               "tcp://127.0.0.1:9",
                               "data:video/mp4;base64,AAAA"};
  for (const std::string& url : cases) {
    SCOPED_TRACE(url);
    engine::Log::instance().clear();
    host::VideoPlayer& video = player(url);
    video.play();
    frames(1);
    EXPECT_TRUE(video.isPaused());
    EXPECT_FALSE(video.texture());
    ASSERT_EQ(logLines(), 1u) << allLog();
    EXPECT_EQ(testsupport::logLinesContaining("refused"), 1) << allLog();
    host::scene::removeNow(video.object());
  }
  // What FFmpeg itself would read as a protocol with options is only ever a file name here.
  engine::Log::instance().clear();
  host::VideoPlayer& subfile = player("subfile,,start,0,end,0,,:" + file);
  subfile.play();
  EXPECT_TRUE(subfile.isPaused());
  EXPECT_EQ(testsupport::logLinesContaining("No such file"), 1) << allLog();
  // A relative path with a colon further on is still a file name.
  std::filesystem::create_directory(folder() / "a");
  std::filesystem::copy_file(file, folder() / "a" / "b:c.mp4");
  std::filesystem::current_path(folder());
  engine::Log::instance().clear();
  host::VideoPlayer& relative = player("a/b:c.mp4");
  relative.play();
  frames(1);
  EXPECT_TRUE(relative.isPlaying()) << allLog();
}

TEST_F(VideoTest, AFileCutShortPlaysWhatItHasThenReadsAsPausedWithOneLogLine) {
  ClipSpec spec;
  spec.video = VideoCodec::Mjpeg;  // every picture whole, so half the file is half the video
  const std::filesystem::path file = clip("cut.mkv", spec);  // its header comes first
  cutFile(file, 0.5);
  host::VideoPlayer& video = player(file.string());
  video.play();
  EXPECT_TRUE(video.isPlaying()) << allLog();
  const int total = framesUntilPaused(video);
  EXPECT_GT(total, 15);
  EXPECT_LT(total, 50);
  EXPECT_TRUE(video.isPaused());
  EXPECT_TRUE(looksLike(video.texture(), 32, 10, kRed));
  frames(5);
  ASSERT_EQ(logLines(), 1u) << allLog();
  EXPECT_EQ(testsupport::logLinesContaining(file.string()), 1);
}

TEST_F(VideoTest, DamageInTheMiddleEndsPlaybackWithOneLogLine) {
  ClipSpec spec;
  spec.video = VideoCodec::Mjpeg;
  const std::filesystem::path file = clip("damaged.avi", spec);
  {
    // Junk over the coded pixels (the last bytes) of the picture that follows 70 % of the file
    // (past the AVI headers, which take its first few kilobytes); its chunk header ("00dc",
    // then the size) and the JPEG tables stay whole.
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(bytes)), {});
    const std::size_t chunk = content.find("00dc", content.size() * 7 / 10);
    ASSERT_NE(chunk, std::string::npos);
    std::uint32_t size = 0;
    for (int i = 3; i >= 0; --i) size = size << 8 | std::uint8_t(content[chunk + 4 + i]);
    ASSERT_GT(size, 100u);
    bytes.seekp(std::streamoff(chunk + 8 + size - 60));
    const std::string junk(50, '\xA5');
    bytes.write(junk.data(), std::streamsize(junk.size()));
  }
  host::VideoPlayer& video = player(file.string());
  video.play();
  EXPECT_TRUE(video.isPlaying()) << allLog();
  framesUntilPaused(video);
  EXPECT_TRUE(video.isPaused());
  EXPECT_FALSE(video.isPlaying());
  EXPECT_GT(video.time(), 0.5);  // stopped at the damage
  EXPECT_LT(video.time(), 1.8);
  // The last good picture stays.
  EXPECT_TRUE(looksLike(video.texture(), 32, 10, video.time() < 1.0 ? kRed : kBlue));
  frames(5);
  EXPECT_EQ(logLines(), 1u) << allLog();
  EXPECT_EQ(testsupport::logLinesContaining(file.string()), 1) << allLog();
}

// However far behind the picture is, one frame reads a bounded number of packets.
TEST_F(VideoTest, OneStepReadsWithinItsBudgetAndLaterStepsCatchUp) {
  ClipSpec spec;
  spec.video = VideoCodec::Mjpeg;
  spec.fps = 300;  // 600 pictures in 2 s
  const std::filesystem::path file = clip("dense.avi", spec);
  std::string reason;
  const auto stream = engine::VideoStream::open(file.string(), reason);
  ASSERT_NE(stream, nullptr) << reason;
  int calls = 0;
  while (!stream->finished() && calls < 100) {
    ASSERT_TRUE(stream->advance(10.0, nullptr, reason)) << reason;
    ++calls;
  }
  EXPECT_TRUE(stream->finished());
  EXPECT_GE(calls, 600 / engine::VideoStream::kPacketBudget);
  EXPECT_NEAR(stream->end(), 2.0, 1e-6);
}

TEST_F(VideoTest, PauseHoldsItsTimeAndPlayGoesOnFromThere) {
  host::VideoPlayer& video = player(clip("clip.mp4").string());
  video.pause();  // not playing yet: nothing happens
  EXPECT_FALSE(video.isPaused());
  video.play();
  frames(16);
  const double held = video.time();
  EXPECT_NEAR(held, 15 * kDt, 1e-9);
  video.pause();
  EXPECT_TRUE(video.isPaused());
  EXPECT_FALSE(video.isPlaying());
  frames(30);
  EXPECT_EQ(video.time(), held);
  video.play();
  EXPECT_TRUE(video.isPlaying());
  frames(1);  // the frame of play() adds no time
  EXPECT_EQ(video.time(), held);
  // A hidden player waits too, and goes on once shown again.
  video.object().setActive(false);
  frames(30);
  EXPECT_EQ(video.time(), held);
  EXPECT_TRUE(video.isPlaying());
  video.object().setActive(true);
  frames(10);
  EXPECT_NEAR(video.time(), held + 10 * kDt, 1e-9);
  // An ended video plays again from the start.
  framesUntilPaused(video);
  video.play();
  frames(1);
  EXPECT_TRUE(video.isPlaying());
  EXPECT_EQ(video.time(), 0.0);
  EXPECT_TRUE(looksLike(video.texture(), 32, 10, kRed));
  EXPECT_EQ(logLines(), 0u) << allLog();
}

TEST_F(VideoTest, ALoopingVideoStartsAgainAndNeverReadsAsPaused) {
  host::VideoPlayer& video = player(clip("clip.mkv").string());
  video.loop = true;
  video.play();
  frames(75);  // 2.47 s
  EXPECT_TRUE(video.isPlaying());
  EXPECT_FALSE(video.isPaused());
  EXPECT_LT(video.time(), 1.0);
  EXPECT_TRUE(looksLike(video.texture(), 32, 10, kRed));
  frames(30);  // 3.47 s
  EXPECT_TRUE(looksLike(video.texture(), 32, 10, kBlue));
  video.loop = false;
  EXPECT_LT(framesUntilPaused(video), 30);
  EXPECT_EQ(logLines(), 0u) << allLog();
}

TEST_F(VideoTest, ASceneSetsItsFieldsAndPlaysOnAwake) {
  const std::string file = clip("intro.mp4").string();
  std::filesystem::create_directory(folder() / "scenes");
  std::ofstream(folder() / "scenes" / "intro.json")
      << R"({ "objects": [ { "name": "Screen", "components": [
             { "type": "VideoPlayer", "url": ")"
      << file << R"(", "playOnAwake": true, "loop": true } ] } ] })";
  std::string error;
  ASSERT_TRUE(engine().loadScene("intro", &error)) << error;
  auto* video = host::scene::find("Screen").findComponent<host::VideoPlayer>();
  ASSERT_NE(video, nullptr);
  EXPECT_TRUE(video->loop);
  EXPECT_TRUE(video->isPlaying());
  frames(100);
  EXPECT_TRUE(video->isPlaying());
}

// The sound needs a context: the null device of OpenAL Soft plays in real time to nowhere.
TEST_F(VideoTest, TheSoundPlaysThroughAStreamingSourceWhoseGainIsTheDirectVolume) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) GTEST_SKIP() << "no OpenAL device, not even the null one";
  ALCcontext* context = alcCreateContext(device, nullptr);
  ASSERT_NE(context, nullptr);
  ASSERT_TRUE(alcMakeContextCurrent(context));

  ClipSpec spec;
  spec.audio = AudioCodec::Aac;
  spec.sampleRate = 48000;
  host::VideoPlayer& video = player(clip("loud.mp4", spec).string());
  video.setDirectAudioVolume(0, 0.5f);
  video.play();
  frames(3);
  engine::StreamingSound* sound = video.playback().sound.get();
  ASSERT_NE(sound, nullptr) << allLog();
  EXPECT_GT(sound->queuedBuffers(), 0);
  ALint state = 0;
  alGetSourcei(sound->source(), AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PLAYING);
  ALfloat gain = 0;
  alGetSourcef(sound->source(), AL_GAIN, &gain);
  EXPECT_FLOAT_EQ(gain, 0.5f);

  video.setDirectAudioVolume(0, 0.25f);
  video.setDirectAudioVolume(1, 0.9f);  // there is no second track
  alGetSourcef(sound->source(), AL_GAIN, &gain);
  EXPECT_FLOAT_EQ(gain, 0.25f);
  EXPECT_FLOAT_EQ(video.directAudioVolume(0), 0.25f);
  EXPECT_FLOAT_EQ(video.directAudioVolume(1), 0.0f);
  video.setDirectAudioVolume(0, 3.0f);
  alGetSourcef(sound->source(), AL_GAIN, &gain);
  EXPECT_FLOAT_EQ(gain, 1.0f);

  video.pause();
  alGetSourcei(sound->source(), AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PAUSED);
  video.play();
  frames(1);
  alGetSourcei(sound->source(), AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PLAYING);

  const int total = framesUntilPaused(video);
  EXPECT_GE(total, 60 - 5);
  EXPECT_LE(total, 63 - 5);
  EXPECT_EQ(logLines(), 0u) << allLog();

  TearDown();  // the players let go of their sources while the context is current
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
}

// In the game the audio service opens the device and keeps its context current; the video's
// sound plays there and lets go of its source before that service closes the device.
class VideoWithAudioTest : public VideoTest {
 protected:
  void SetUp() override {
    setenv("ALSOFT_DRIVERS", "null", 1);
    start(true);
  }
};

TEST_F(VideoWithAudioTest, TheSoundPlaysOnTheAudioServicesDevice) {
  if (!alcGetCurrentContext()) GTEST_SKIP() << "the audio service opened no device";
  ClipSpec spec;
  spec.audio = AudioCodec::Vorbis;
  host::VideoPlayer& video = player(clip("sound.mkv", spec).string());
  video.play();
  frames(3);
  ASSERT_NE(video.playback().sound, nullptr);
  ALint state = 0;
  alGetSourcei(video.playback().sound->source(), AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PLAYING);
  framesUntilPaused(video);
  TearDown();
  EXPECT_EQ(testsupport::logLinesContaining("video"), 0) << allLog();
}

// A sound card that writes what it plays to a file, so a test hears the whole track.
class VideoOnAWaveDeviceTest : public VideoTest {
 public:
  static constexpr int kRate = 48000;  // Hz, the device's and the clip's

  static void SetUpTestSuite() {
    suiteFolder_ = new testsupport::TempFolder("video-wave");
    std::filesystem::create_directories(output().parent_path());
    testsupport::installWaveDriver(suiteFolder_->path(), output(), kRate);
  }
  static void TearDownTestSuite() {
    delete suiteFolder_;
    suiteFolder_ = nullptr;
  }

 protected:
  static std::filesystem::path output() { return suiteFolder_->path() / "out" / "mix.wav"; }

  void SetUp() override {
    start(true);
    // The driver makes its file when the device opens.
    if (!alcGetCurrentContext() || !std::filesystem::exists(output()))
      GTEST_SKIP() << "OpenAL Soft's wave driver is not what plays here (another OpenAL device "
                      "was opened first in this process?); run this test on its own";
  }

  // One frame of kDt, at least kDt of real time after the last: the picture's clock never runs
  // ahead of the device, however slow the machine.
  void realTimeFrame() {
    std::this_thread::sleep_until(lastFrame_ + std::chrono::duration<double>(kDt));
    lastFrame_ = std::chrono::steady_clock::now();
    engine().runFrame(kDt);
  }
  // Waits (without frames) until `done` holds for the source's state, for at most 10 s of real
  // time; whether it came to that.
  static bool waitForState(unsigned source, bool (*done)(ALint)) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < limit) {
      ALint state = 0;
      alGetSourcei(source, AL_SOURCE_STATE, &state);
      if (done(state)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // What the device played.
  struct Heard {
    double seconds = 0;         // of tone
    std::size_t stretches = 0;  // parted by silence
    double lastPitch = 0;       // Hz, over the last kPitchWindow of it
  };
  static constexpr double kRise = 400;          // Hz per second the clip's tone rises
  static constexpr double kPitchWindow = 0.05;  // s

  // Plays a 2 s clip with a rising tone, with a stall of the game after 0.47 s: no frame until
  // the sound has played all it had queued and stopped, and a while more so that the silence
  // shows in the mix (a longer stall shows too). Then `lateFrames` frames that each come the
  // longest real delta a frame may have after the last, longer than the sound queued ahead (a
  // game that crawls at 3 frames a second for a while), and on to the end.
  Heard playWithAStall(int lateFrames) {
    ClipSpec spec;
    spec.audio = AudioCodec::Aac;
    spec.sampleRate = kRate;
    spec.toneRise = kRise;
    host::VideoPlayer& video = player(clip("tone.mp4", spec).string());
    video.play();
    for (int i = 0; i < 15; ++i) realTimeFrame();
    const engine::StreamingSound* sound = video.playback().sound.get();
    if (!sound) {
      ADD_FAILURE() << "no sound: " << allLog();
      return {};
    }
    const unsigned source = sound->source();
    EXPECT_TRUE(waitForState(source, [](ALint state) { return state == AL_STOPPED; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    const auto late = std::chrono::duration<double>(engine::Engine::kMaxRealDelta);
    for (int i = 0; i < lateFrames; ++i) {
      std::this_thread::sleep_for(late);
      lastFrame_ = std::chrono::steady_clock::now();
      engine().runFrame(late.count());
    }
    for (int n = 0; !video.isPaused() && n < 400; ++n) realTimeFrame();
    EXPECT_TRUE(video.isPaused());
    EXPECT_NEAR(video.time(), 2.0, 0.01);
    // What the last frame queued plays out.
    EXPECT_TRUE(waitForState(source, [](ALint state) { return state != AL_PLAYING; }));
    EXPECT_EQ(testsupport::logLinesContaining("video"), 0) << allLog();
    TearDown();  // closes the device, which finishes the file

    std::string error;
    const std::vector<float> mix = testsupport::readMix(output(), error);
    EXPECT_TRUE(error.empty()) << error;
    const std::vector<testsupport::Stretch> stretches = testsupport::stretches(mix, kRate);
    Heard heard;
    heard.stretches = stretches.size();
    for (const testsupport::Stretch& s : stretches) {
      heard.seconds += s.seconds;
      EXPECT_NEAR(s.peakLeft, 0.3f, 0.05f);  // the clip's tone, at full volume
    }
    if (!stretches.empty()) {
      const double end = stretches.back().start + stretches.back().seconds;
      heard.lastPitch = testsupport::pitch(mix, kRate, end - kPitchWindow, end);
    }
    return heard;
  }
  // The pitch of the track's own last kPitchWindow.
  static double endPitch() { return 440 + kRise * (2.0 - kPitchWindow / 2); }

 private:
  static testsupport::TempFolder* suiteFolder_;
  std::chrono::steady_clock::time_point lastFrame_{};
};

testsupport::TempFolder* VideoOnAWaveDeviceTest::suiteFolder_ = nullptr;

// While the game stands still its clock does too: once frames come again the sound goes on from
// where it stopped, and every bit of the track reaches the device, once.
TEST_F(VideoOnAWaveDeviceTest, SoundStarvedForAMomentStillPlaysItsWholeTrack) {
  const Heard heard = playWithAStall(0);
  EXPECT_EQ(heard.stretches, 2u) << "the stall parts the sound in two";
  EXPECT_NEAR(heard.seconds, 2.0, 0.03) << heard.stretches << " stretches";
  EXPECT_NEAR(heard.lastPitch, endPitch(), 50);
}

// When the frames come late, the picture's clock moves on past what the source last played:
// the sound that is late by then is skipped, and the rest plays in step with the pictures, to
// the track's end (a sound that went on from where it ran dry would lag further behind with
// every late frame, and be cut off when the video ends).
TEST_F(VideoOnAWaveDeviceTest, SoundStarvedByLateFramesGoesOnInStepWithThePictures) {
  const int lateFrames = 3;
  const Heard heard = playWithAStall(lateFrames);
  EXPECT_GE(heard.stretches, 2u) << "the stall parts the sound";
  EXPECT_GT(heard.seconds, 2.0 - lateFrames * engine::Engine::kMaxRealDelta);
  EXPECT_NEAR(heard.lastPitch, endPitch(), 50);
}

}  // namespace
}  // namespace videotest
