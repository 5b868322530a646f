// The components that move the game from scene to scene, on small fixture scenes stepped frame
// by frame at the runner's step: the splash timer (game time), the intro chant (real time), the
// loading overlay (the wall clock, pinned here as the runner pins it) and the cutscene's way out
// on a key. The cutscene's video is run by the app tests, on a real clip.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/platform/WallClock.h"
#include "game/scenes/LoadingScreen.h"
#include "game/scenes/Tarnquil.h"
#include "host/Texture.h"
#include "host/Widgets.h"

#include "PlayerTestSupport.h"

namespace {

using playertest::kFrameSeconds;

class SceneFlowTest : public playertest::PlayerTest {
 protected:
  void TearDown() override {
    engine::pinWallClock(std::nullopt);
    PlayerTest::TearDown();
  }
  // Frames until the loaded scene is no longer `scene`, at most `limit`.
  int framesUntilLeaving(const std::string& scene, int limit) {
    int n = 0;
    while (host::scene::currentName() == scene && n < limit) {
      frame();
      ++n;
    }
    return n;
  }
};

// Two game seconds at scale 1 are 240 frames; a scale of 0.5 left before the splash is made is
// set back to 1 at creation, so it takes no longer; a scale of 0.5 from the second frame on
// stretches it to 1 + 478 frames.
// What the splash asks for is "0", which the fixture folder has.
TEST_F(SceneFlowTest, TheSplashLeavesForTheMenuAfterTwoGameSeconds) {
  struct Case {
    float scaleBefore, scaleAfter;
    int frames;
  } cases[] = {{1.0f, 1.0f, 240}, {0.5f, 1.0f, 240}, {1.0f, 0.5f, 479}};
  for (const Case& c : cases) {
    start({});
    host::time::setTimeScale(c.scaleBefore);
    load("flow-splash");
    frame();  // the first frame runs at the scale the creation set: 1
    host::time::setTimeScale(c.scaleAfter);
    // The frame whose time brings the count to 2 s asks for the load; it takes effect at its end.
    // Frame times summed in float may fall a hair short of 2 s, which costs one more frame.
    const int frames = framesUntilLeaving("flow-splash", 2000) + 1;
    EXPECT_GE(frames, c.frames) << c.scaleBefore << " / " << c.scaleAfter;
    EXPECT_LE(frames, c.frames + 1) << c.scaleBefore << " / " << c.scaleAfter;
    EXPECT_EQ(host::scene::currentName(), "0");
  }
}

// Picture 0 from the first frame, picture 1 one real second later, then the image is off; time
// scale 0 holds none of it. The chant's clip is given to the source and played.
TEST_F(SceneFlowTest, TheChantShowsItsTwoPicturesASecondEachOnRealTime) {
  load("flow-splash");
  host::time::setTimeScale(0.0f);
  frame();
  host::Object splash = named("SplashScreen");
  const game::Tarnquil& chant = splash.component<game::Tarnquil>();
  const host::Image& image = named("Chant").component<host::Image>();
  const host::Texture first = host::textures::load(chant.kuva[0]);
  const host::Texture second = host::textures::load(chant.kuva[1]);
  ASSERT_TRUE(first && second && !(first == second));
  EXPECT_EQ(splash.component<host::AudioSource>().clip, chant.audioClips[0]);
  EXPECT_TRUE(splash.component<host::AudioSource>().isPlaying());

  const int second1 = int(std::lround(1.0 / kFrameSeconds));
  frames(second1 - 2);
  EXPECT_EQ(image.picture.texture, first);
  frames(2);
  EXPECT_EQ(image.picture.texture, second);
  EXPECT_TRUE(image.enabled());
  frames(second1 - 2);
  EXPECT_TRUE(image.enabled());
  frames(2);
  EXPECT_FALSE(image.enabled());
  EXPECT_EQ(image.picture.texture, second);
}

class LoadingTest : public SceneFlowTest {
 protected:
  static constexpr std::int64_t kStart = 1'700'000'000;  // s, the pinned wall clock's first moment

  void SetUp() override {
    SceneFlowTest::SetUp();
    clock(0);
    load("flow-loading");
  }
  void clock(std::int64_t seconds) { engine::pinWallClock(host::time::WallTime{kStart + seconds}); }
  game::LoadingScreen& screen() { return named("Doorway").component<game::LoadingScreen>(); }
  host::Object overlay() { return screen().Loading; }
  const host::Image& picture() { return *screen().Image; }
  void enter(const char* who) { screen().onTriggerEnter(named(who).component<host::Collider>()); }
};

// Hidden until the player enters (another object does nothing); then time stands at 0 on every
// frame, whatever sets it, until 1.5 minutes of wall clock after the last entry; then the scale
// is 1 again and the bar full.
TEST_F(LoadingTest, TheOverlayHoldsTimeUntilOneAndAHalfMinutesAfterTheLastEntry) {
  frame();
  EXPECT_FALSE(overlay().activeSelf());
  enter("Crate");
  EXPECT_FALSE(overlay().activeSelf());
  EXPECT_EQ(host::time::timeScale(), 1.0f);

  enter("Player");
  EXPECT_TRUE(overlay().activeSelf());
  EXPECT_EQ(host::time::timeScale(), 0.0f);
  frame();
  EXPECT_EQ(screen().LoadingBar->fillAmount, 1.0f);
  host::time::setTimeScale(1.0f);
  frame();  // runs at the 1 just written, and writes 0 again
  EXPECT_EQ(host::time::timeScale(), 0.0f) << "held at 0 on every frame";
  frame();
  EXPECT_EQ(host::time::frameTime(), 0.0f);

  clock(60);
  enter("Player");  // the end moves to 60 + 90 s
  clock(149);
  frame();
  EXPECT_TRUE(overlay().activeSelf());
  EXPECT_EQ(host::time::timeScale(), 0.0f);
  clock(150);
  frame();
  EXPECT_FALSE(overlay().activeSelf());
  EXPECT_EQ(host::time::timeScale(), 1.0f);
  frame();
  EXPECT_EQ(host::time::frameTime(), float(kFrameSeconds));
}

// The first frame shows one of the pictures; while the overlay is up a new draw comes on every
// 300th frame, at any time scale, and a repeat of the picture on screen gets a second draw. With
// one picture it stays.
TEST_F(LoadingTest, ThePictureChangesEvery300FramesAndASingleOneStays) {
  frame();
  const host::Texture shownFirst = picture().picture.texture;
  EXPECT_TRUE(shownFirst);
  enter("Player");
  frames(299);
  EXPECT_EQ(picture().picture.texture, shownFirst);
  EXPECT_NEAR(screen().LoadingImageFloat, 2.99f, 1e-3f);
  int changes = 0;
  std::set<const void*> seen;
  host::Texture before = picture().picture.texture;
  for (int round = 0; round < 12; ++round) {
    frames(round == 0 ? 1 : 300);
    EXPECT_EQ(screen().LoadingImageFloat, 0.0f) << round;
    seen.insert(picture().picture.texture.data());
    if (!(picture().picture.texture == before)) ++changes;
    before = picture().picture.texture;
  }
  // Two pictures and two draws per change: a change comes three times in four.
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_GE(changes, 5);

  start({});
  clock(0);
  load("flow-loading");
  screen().sprites.resize(1);
  frame();
  const host::Texture only = picture().picture.texture;
  enter("Player");
  frames(900);
  EXPECT_EQ(picture().picture.texture, only);
  EXPECT_NEAR(screen().LoadingImageFloat, 0.0f, 1e-6f);
}

// An empty slideshow ends each call (one logged failure), and nothing else breaks: the overlay
// still opens and closes on time.
TEST_F(LoadingTest, AnEmptySlideshowEndsItsCallsOnly) {
  engine::Log::instance().setEcho(false);
  start({});
  clock(0);
  load("flow-loading");
  screen().sprites.clear();
  frame();
  enter("Player");
  frames(300);
  EXPECT_TRUE(overlay().activeSelf());
  EXPECT_EQ(host::time::timeScale(), 0.0f);
  clock(90);
  frame();
  EXPECT_FALSE(overlay().activeSelf());
  EXPECT_EQ(host::time::timeScale(), 1.0f);
}

// Without a video player the cutscene stays until a key goes down, then loads the level.
TEST_F(SceneFlowTest, ACutsceneWithoutAPlayerLeavesOnAKeyOnly) {
  load("flow-cutscene");
  frames(120);
  EXPECT_EQ(host::scene::currentName(), "flow-cutscene");
  frame([](engine::Input& input) { input.keyDown(host::Key::Space, engine::InputSource::Script); });
  EXPECT_EQ(host::scene::currentName(), "1");
  EXPECT_EQ(engine::Log::instance().lines().size(), 0u);
}

}  // namespace
