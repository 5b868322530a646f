// The audio world on real OpenAL Soft, with its wave driver standing in for a sound card: the
// mixed sound goes to a WAV file, which the test reads back for loudness and for which speaker a
// positioned sound comes out of. OpenAL Soft picks its driver and reads its configuration once,
// at the first device call of the process, so the suite sets both up before any such call: the
// rest of this program only ever runs the silent backend, which makes no OpenAL call at all,
// and CTest runs every test in a process of its own anyway. The same set-up gives the case of
// a machine without a sound device: once the driver's output folder is gone, the device does
// not open.
#include <chrono>
#include <thread>

#include "engine/audio/OpenAlBackend.h"

#include "AudioTestSupport.h"
#include "WaveMix.h"

namespace audiotest {
namespace {

constexpr int kRate = 44100;  // Hz, the output the configuration asks for

class OpenAlDeviceTest : public AudioTest {
 public:
  static void SetUpTestSuite() {
    if (engine::OpenAlBackend::deviceLayerUsed()) return;  // too late to choose the driver
    suiteFolder_ = new testsupport::TempFolder("openal");
    testsupport::installWaveDriver(suiteFolder_->path(), output(), kRate);
  }
  static void TearDownTestSuite() {
    delete suiteFolder_;
    suiteFolder_ = nullptr;
  }

 protected:
  static std::filesystem::path output() { return suiteFolder_->path() / "out" / "mix.wav"; }

  void SetUp() override {
    AudioTest::SetUp();
    if (!suiteFolder_)
      GTEST_SKIP() << "OpenAL was used in this process before the suite started, so its driver "
                      "can no longer be chosen; run this suite on its own";
  }

  // A real-time frame of about 5 ms.
  void frame() {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    engine().runFrame(0.005);
  }
  // After a pause that parts it from the sound before (in which the frames move the listener to
  // where the test put it), plays and runs frames until the device reports the clip over; the
  // real seconds that took (or -1 when it never ended).
  double playToTheEnd(host::AudioSource& source) {
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < 10; ++i) frame();
    const Clock::time_point start = Clock::now();
    source.play();
    while (source.isPlaying()) {
      frame();
      if (Clock::now() - start > std::chrono::seconds(5)) return -1;
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

 private:
  static testsupport::TempFolder* suiteFolder_;
};

testsupport::TempFolder* OpenAlDeviceTest::suiteFolder_ = nullptr;

TEST_F(OpenAlDeviceTest, TheDeviceGetsTheSoundAtItsVolumeAndPlace) {
  std::filesystem::create_directories(output().parent_path());
  engine::AudioWorld& audio = world(engine::AudioOutput::Device);
  if (dynamic_cast<engine::NullAudioBackend*>(&audio.backend()))
    GTEST_SKIP() << "OpenAL Soft's wave driver does not open on this machine";
  EXPECT_NE(audio.backend().name().find("OpenAL Soft"), std::string::npos);
  EXPECT_EQ(testsupport::logLinesContaining("audio: playing through OpenAL Soft"), 1);

  const WavSpec stereo{2, 44100, 16}, mono{1, 44100, 16};
  const host::Asset music = sound("stereo.wav", wavBytes(stereo, tone(stereo, 0.2, 440, 1.0)));
  const host::Asset beep = sound("mono.wav", wavBytes(mono, tone(mono, 0.2, 440, 1.0)));
  host::Object ears = host::scene::create("Ears");
  audio.setListenerFollows([ears] { return ears; });
  host::AudioSource& flat = source("Flat", music);
  host::AudioSource& placed = source("Placed", beep);
  placed.spatialBlend = 1;

  flat.volume = 0.5f;
  const double played = playToTheEnd(flat);
  EXPECT_GT(played, 0.15);
  EXPECT_LT(played, 1.0);
  flat.volume = 0.0f;
  EXPECT_GT(playToTheEnd(flat), 0.15);  // it plays, silently
  // 3 m to the right of a listener facing +z …
  placed.object().setPosition({3, 0, 0});
  EXPECT_GT(playToTheEnd(placed), 0.15);
  // … and 3 m behind on z, which is its right once it faces +x.
  ears.setEulerAngles({0, 90, 0});
  placed.object().setPosition({0, 0, -3});
  EXPECT_GT(playToTheEnd(placed), 0.15);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  stopEngine();  // closes the device, which finishes the file

  std::string error;
  const std::vector<float> mix = testsupport::readMix(output(), error);
  ASSERT_TRUE(error.empty()) << error;
  const std::vector<testsupport::Stretch> heard = testsupport::stretches(mix, kRate);
  ASSERT_EQ(heard.size(), 3u);  // volume 0 left no trace
  EXPECT_NEAR(heard[0].seconds, 0.2, 0.02);
  EXPECT_NEAR(heard[0].peakLeft, 0.5f, 0.03f);
  EXPECT_NEAR(heard[0].peakRight, 0.5f, 0.03f);
  // From the right only, at 1 / distance.
  for (int i : {1, 2}) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(heard[std::size_t(i)].peakRight, 1.0f / 3.0f, 0.03f);
    EXPECT_LT(heard[std::size_t(i)].peakLeft, 0.1f * heard[std::size_t(i)].peakRight);
  }
}

TEST_F(OpenAlDeviceTest, WithoutADeviceTheGameRunsSilentAndKeepsTime) {
  std::filesystem::remove_all(output().parent_path());  // the driver cannot write: no device
  engine::AudioWorld& audio = world(engine::AudioOutput::Device);
  ASSERT_NE(dynamic_cast<engine::NullAudioBackend*>(&audio.backend()), nullptr);
  EXPECT_EQ(testsupport::logLinesContaining("the game runs silent"), 1);
  host::AudioSource& s = source("Beep", toneClip("half.wav", 0.5));
  s.play();
  run(0.375);
  EXPECT_TRUE(s.isPlaying());
  run(0.125);
  EXPECT_FALSE(s.isPlaying());
}

}  // namespace
}  // namespace audiotest
