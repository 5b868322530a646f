// Sources on the null backend: how long sound plays in real seconds, one-shots over a source's
// own clip, looping, stopping, volume, clip changes, positions and the listener, sources that
// stop playing when disabled or removed, and the voice pool's edges.
#include "engine/render/RenderWorld.h"
#include "engine/services/StandardServices.h"
#include "host/Render.h"
#include "host/Time.h"

#include "AudioTestSupport.h"

namespace audiotest {
namespace {

// Drives audio sources through whole engine frames and reads the outcome from two sides: what the
// source and the audio world report, and what the null backend's voices hold. Most tests build
// their sources with source(), which starts the silent world first, then move real time on with
// run(). Its frames last 0.125 s, a power of two, so their sums are exact and the end of a clip
// can be checked to the frame. Calls such as play(), stop() and setVolume() are checked with no
// frame between; fields written directly are checked after one.
class AudioSourceTest : public AudioTest {};

TEST_F(AudioSourceTest, AClipPlaysForItsLengthInRealSeconds) {
  host::AudioSource& s = source("Beep", toneClip("half.wav", 0.5));
  EXPECT_FALSE(s.isPlaying());
  s.play();
  EXPECT_TRUE(s.isPlaying());
  run(0.375);
  EXPECT_TRUE(s.isPlaying());
  // The fourth frame brings the total to exactly 0.5 s. The voice must be given back in that same
  // frame, both in the world's count and in the backend.
  run(0.125);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(world().voicesInUse(), 0);
  EXPECT_TRUE(activeVoices().empty());
}

TEST_F(AudioSourceTest, SoundRunsOnRealTimeAtTimeScaleZero) {
  host::AudioSource& s = source("Beep", toneClip("half.wav", 0.5));
  // Scale 0 freezes game time, so the clip can only reach its end if the voices are timed by the
  // real frame length.
  host::time::setTimeScale(0);
  s.play();
  run(0.375);
  EXPECT_EQ(host::time::gameTime(), 0.0);
  EXPECT_TRUE(s.isPlaying());
  run(0.125);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, ALoopPlaysUntilStoppedAndLetGoFinishesItsRound) {
  host::AudioSource& s = source("Hum", toneClip("half.wav", 0.5));
  s.loop = true;
  s.play();
  // 17 frames: four full rounds of 0.5 s and 0.125 s of the fifth, so the loop is let go in the
  // middle of a round.
  run(2.125);
  EXPECT_TRUE(s.isPlaying());
  s.loop = false;  // the round that began at 2.0 s ends at 2.5 s
  run(0.25);
  EXPECT_TRUE(s.isPlaying());
  run(0.125);
  EXPECT_FALSE(s.isPlaying());

  s.loop = true;
  s.play();
  run(1.0);
  // Unlike clearing the loop field, stop() does not wait for the round to end: the voice is free
  // before another frame runs.
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(world().voicesInUse(), 0);
}

TEST_F(AudioSourceTest, OneShotsOverlapAndNeverStopTheOwnClip) {
  host::AudioSource& s = source("Gun", toneClip("long.wav", 1.0));
  const host::AudioClip shot = host::AudioClip::load(toneClip("shot.wav", 0.25));
  s.play();
  s.playOneShot(shot);
  s.playOneShot(shot, 0.5f);
  EXPECT_EQ(world().voicesInUse(), 3);
  EXPECT_EQ(activeVoices().size(), 3u);
  EXPECT_TRUE(s.isPlaying());
  run(0.25);
  EXPECT_EQ(world().voicesInUse(), 1);  // both shots are over, the clip goes on
  EXPECT_TRUE(s.isPlaying());

  // Playing the clip again restarts it and leaves a one-shot alone.
  s.playOneShot(host::Asset("sounds/shot.wav"));
  // The own clip is 0.25 s in here. Restarting has to reuse or release its old voice: one for the
  // clip and one for the new shot make 2, where a leaked voice would make 3.
  s.play();
  EXPECT_EQ(world().voicesInUse(), 2);
  // Without the restart the clip would have had 0.75 s left, so still playing after 0.875 s proves
  // it began again from the start.
  run(0.875);
  EXPECT_TRUE(s.isPlaying());  // 0.875 s into the restarted clip
  run(0.125);
  EXPECT_FALSE(s.isPlaying());

  // A source with no clip of its own plays one-shots and is never "playing".
  host::AudioSource& bare = source("Bare");
  // With no clip, play() takes no voice. All earlier sounds have ended by now, so the count of 1
  // below is the one-shot alone; the empty clip after it adds nothing either.
  bare.play();
  bare.playOneShot(shot);
  EXPECT_FALSE(bare.isPlaying());
  EXPECT_EQ(world().voicesInUse(), 1);
  bare.playOneShot(host::AudioClip());
  EXPECT_EQ(world().voicesInUse(), 1);
}

TEST_F(AudioSourceTest, StopEndsTheClipAndTheOneShots) {
  host::AudioSource& s = source("Gun", toneClip("long.wav", 1.0));
  host::AudioSource& other = source("Other", toneClip("long.wav", 1.0));
  s.play();
  s.playOneShot(s.clip);
  other.play();
  // Three voices are in use, two of them this source's. Both must go, while the other source keeps
  // its voice although it plays the same file.
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(other.isPlaying());
  EXPECT_EQ(world().voicesInUse(), 1);
  s.stop();  // nothing plays: nothing happens
  EXPECT_EQ(world().voicesInUse(), 1);
}

TEST_F(AudioSourceTest, VolumeAppliesToWhatPlaysNow) {
  host::AudioSource& s = source("Gun", toneClip("long.wav", 1.0));
  s.volume = 0.8f;
  s.play();
  s.playOneShot(s.clip, 0.5f);
  // Sorted so that the checks do not depend on which voice holds which sound. The one-shot, at
  // half scale, comes before the clip.
  auto gains = [&] {
    std::vector<float> out;
    for (const auto& v : activeVoices()) out.push_back(v.params.gain);
    std::sort(out.begin(), out.end());
    return out;
  };
  // A voice's gain is the source's volume times the one-shot's own scale: 0.8 x 0.5 = 0.4 for the
  // shot and 0.8 for the clip. Later changes of volume keep that 0.5 factor.
  EXPECT_EQ(gains(), (std::vector<float>{0.4f, 0.8f}));
  s.setVolume(0.25f);  // at once
  EXPECT_EQ(gains(), (std::vector<float>{0.125f, 0.25f}));
  s.volume = 1.0f;  // written directly: read in the frame
  run(0.125);
  EXPECT_EQ(gains(), (std::vector<float>{0.5f, 1.0f}));
  // Volume is held to 0..1 before the shot's scale applies: 3 counts as 1, giving 0.5 and 1, and
  // -1 below counts as 0.
  s.volume = 3.0f;
  run(0.125);
  EXPECT_EQ(gains(), (std::vector<float>{0.5f, 1.0f}));
  s.setVolume(-1.0f);
  EXPECT_EQ(gains(), (std::vector<float>{0.0f, 0.0f}));
  EXPECT_TRUE(s.isPlaying());  // silent, but still playing
}

TEST_F(AudioSourceTest, ChangingTheClipStopsTheOldOne) {
  const host::Asset first = toneClip("first.wav", 1.0), second = toneClip("second.wav", 0.25);
  host::AudioSource& s = source("Radio", first);
  s.play();
  s.playOneShot(first);
  s.setClip(second);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(world().voicesInUse(), 1);  // the one-shot goes on
  s.play();
  ASSERT_TRUE(s.isPlaying());
  // 0.25 s is the second clip's whole length but a quarter of the first's, so a source still timed
  // by its old clip would be playing here.
  run(0.25);
  EXPECT_FALSE(s.isPlaying());  // the new clip's length

  s.play();
  // The 0.25 s clip is only half-way through after the next frame, so it is the change of clip
  // that ends it, not its length.
  s.clip = first;  // written directly: noticed in the frame
  run(0.125);
  EXPECT_FALSE(s.isPlaying());
  s.setClip(first);  // the same clip: nothing changes
  s.play();
  s.setClip(first);
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioSourceTest, PositionedSourcesFollowTheirObjects) {
  host::Object ears = host::scene::create("Ears");
  ears.setPosition({10, 0, 0});
  world().setListenerFollows([ears] { return ears; });
  host::AudioSource& flat = source("Flat", toneClip("long.wav", 1.0));
  host::AudioSource& placed = source("Placed", flat.clip);
  host::AudioSource& half = source("Half", flat.clip);
  placed.spatialBlend = 1;
  half.spatialBlend = 0.5f;
  placed.object().setPosition({1, 2, 3});
  half.object().setPosition({20, 0, 4});
  // The half-blended source is placed relative to the listener, so the listener has to be at (10,
  // 0, 0) before play() sets the voices' positions.
  engine().runFrame(0.125);  // the listener's first position
  flat.play();
  placed.play();
  half.play();
  std::vector<engine::VoiceParams> params;
  for (const auto& v : activeVoices()) params.push_back(v.params);
  ASSERT_EQ(params.size(), 3u);
  // Voices are handed out in order: flat, placed, half.
  EXPECT_FALSE(params[0].positioned);
  EXPECT_TRUE(params[1].positioned);
  EXPECT_EQ(params[1].position, glm::vec3(1, 2, 3));
  EXPECT_TRUE(params[2].positioned);
  // Blend 0.5 gives the midpoint of the listener at (10, 0, 0) and the object at (20, 0, 4), which
  // is (15, 0, 2). Blend 1 uses the object's own position, and the flat source has none.
  EXPECT_EQ(params[2].position, glm::vec3(15, 0, 2));  // half-way from the listener

  // A move reaches a playing voice in the next frame. Index 1 is still this source, as no voice
  // has been released since.
  placed.object().setPosition({-5, 0, 7});
  run(0.125);
  EXPECT_EQ(activeVoices()[1].params.position, glm::vec3(-5, 0, 7));
}

TEST_F(AudioSourceTest, TheListenerFollowsItsObjectOrStaysAtTheOrigin) {
  // Starts the audio world before the frame runs, as this test makes no source that would do it.
  world();
  run(0.125);
  EXPECT_EQ(null().listenerPosition(), glm::vec3(0));
  EXPECT_EQ(null().listenerForward(), glm::vec3(0, 0, 1));
  host::Object ears = host::scene::create("Ears");
  ears.setPosition({1, 2, 3});
  ears.setEulerAngles({0, 90, 0});
  world().setListenerFollows([ears] { return ears; });
  run(0.125);
  EXPECT_EQ(null().listenerPosition(), glm::vec3(1, 2, 3));
  // A turn of 90 degrees about Y takes forward from +Z to +X and leaves up at +Y. The tolerance
  // allows for rounding in the rotation.
  EXPECT_NEAR(glm::distance(null().listenerForward(), glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(null().listenerUp(), glm::vec3(0, 1, 0)), 0.0f, 1e-5f);
  // The callback still returns its handle to the removed object; the listener must then fall back
  // to the origin rather than stay at the last position.
  host::scene::removeNow(ears);
  run(0.125);
  EXPECT_EQ(null().listenerPosition(), glm::vec3(0));
}

TEST_F(AudioSourceTest, WithTheStandardServicesTheListenerIsTheMainCamera) {
  engine::registerRenderKinds(host::registry());
  // The standard services bring their own audio world, so this test looks it up from the engine
  // and keeps away from world(), null() and source(), which would start a second one.
  engine::startStandardServices(engine(), folder() / "navmesh");
  auto* audio = engine::Engine::get().service<engine::AudioWorld>();
  ASSERT_NE(audio, nullptr);
  auto* silent = dynamic_cast<engine::NullAudioBackend*>(&audio->backend());
  ASSERT_NE(silent, nullptr);  // no device is tried
  host::Object camera = host::scene::create("Camera");
  camera.addComponent<host::Camera>();
  camera.setPosition({4, 5, 6});
  engine().runFrame(0.125);
  EXPECT_EQ(silent->listenerPosition(), glm::vec3(4, 5, 6));
  camera.setActive(false);
  engine().runFrame(0.125);
  EXPECT_EQ(silent->listenerPosition(), glm::vec3(0));
}

TEST_F(AudioSourceTest, ScenesSetTheFieldsAndPlayOnAwakePlaysOnEveryEnable) {
  toneClip("beep.wav", 1.0);
  // The lambda is called on the spot to turn the JSON text into the byte vector that writeFile
  // takes.
  writeFile(assets() / "scenes" / "menu.json", [] {
    const std::string text = R"({ "objects": [
      { "name": "Menu", "components": [ { "type": "AudioSource", "clip": "asset:sounds/beep.wav",
        "playOnAwake": true, "volume": 0.5, "loop": true, "spatialBlend": 1 } ] },
      { "name": "Quiet", "components": [ { "type": "AudioSource",
        "clip": "asset:sounds/beep.wav" } ] } ] })";
    return std::vector<std::uint8_t>(text.begin(), text.end());
  }());
  // The world has to be there before the scene loads, because a playOnAwake source starts as it is
  // created and the checks below run no frame first.
  world();
  std::string error;
  ASSERT_TRUE(engine().loadScene("menu", &error)) << error;
  auto& menu = host::scene::find("Menu").component<host::AudioSource>();
  auto& quiet = host::scene::find("Quiet").component<host::AudioSource>();
  EXPECT_TRUE(menu.isPlaying());  // from its creation on
  EXPECT_FALSE(quiet.isPlaying());
  ASSERT_EQ(activeVoices().size(), 1u);
  EXPECT_EQ(activeVoices()[0].params.gain, 0.5f);
  EXPECT_TRUE(activeVoices()[0].params.loop);
  EXPECT_TRUE(activeVoices()[0].params.positioned);

  // Disabling ends the sound, and enabling again counts as a new awake: the source plays without a
  // call to play(). Switching the whole object off and on, further down, does the same.
  menu.setEnabled(false);
  run(0.125);
  EXPECT_FALSE(menu.isPlaying());
  menu.play();  // a disabled source plays nothing
  EXPECT_FALSE(menu.isPlaying());
  menu.setEnabled(true);
  run(0.125);
  EXPECT_TRUE(menu.isPlaying());

  menu.object().setActive(false);
  quiet.object().setActive(false);
  run(0.125);
  EXPECT_FALSE(menu.isPlaying());
  menu.object().setActive(true);
  quiet.object().setActive(true);
  run(0.125);
  EXPECT_TRUE(menu.isPlaying());
  EXPECT_FALSE(quiet.isPlaying());  // not playOnAwake
}

TEST_F(AudioSourceTest, RemovingTheObjectEndsItsSound) {
  host::AudioSource& gun = source("Gun", toneClip("long.wav", 1.0));
  host::AudioSource& kept = source("Kept", gun.clip);
  gun.play();
  gun.playOneShot(gun.clip);
  kept.play();
  EXPECT_EQ(world().sourceCount(), 2u);
  // remove() is checked after a frame, removeNow() further down with none between. Gun's clip and
  // one-shot both end, leaving 1 of 3 voices. The references to the components are not used once
  // their objects are gone.
  host::scene::remove(gun.object());
  run(0.125);
  EXPECT_EQ(world().voicesInUse(), 1);
  EXPECT_EQ(world().sourceCount(), 1u);
  EXPECT_TRUE(kept.isPlaying());
  host::scene::removeNow(kept.object());
  EXPECT_EQ(world().voicesInUse(), 0);
  EXPECT_EQ(world().sourceCount(), 0u);
}

TEST_F(AudioSourceTest, AFullPoolCutsOffTheOldestOneShot) {
  constexpr int kVoices = engine::AudioWorld::kVoices;
  ASSERT_EQ(null().voiceCount(), kVoices);
  // This source has no clip of its own, so the pool fills with one-shots, which may be cut off;
  // own clips may not.
  host::AudioSource& gun = source("Gun");
  const host::AudioClip shot = host::AudioClip::load(toneClip("shot.wav", 1.0));
  const host::AudioClip last = host::AudioClip::load(toneClip("last.wav", 1.0));
  for (int i = 0; i < kVoices; ++i) {
    gun.playOneShot(shot);
    // One frame here makes voice 0 older than the others, which all start at the same time. The
    // shots last 1 s, so none ends by itself during the test.
    if (i == 0) run(0.125);  // the first one is the oldest
  }
  EXPECT_EQ(world().voicesInUse(), kVoices);
  EXPECT_EQ(testsupport::logLinesContaining("voices are busy"), 0);
  gun.playOneShot(last);  // one past the end
  EXPECT_EQ(world().voicesInUse(), kVoices);
  EXPECT_TRUE(null().voice(0).clip == last.data());  // the first voice was the oldest
  // Voice 0 now holds the newest sound, so the next to go is voice 1, the earliest started of
  // those left. The second overflow adds no second log line.
  gun.playOneShot(last);
  EXPECT_TRUE(null().voice(1).clip == last.data());  // then the next oldest
  EXPECT_EQ(testsupport::logLinesContaining("voices are busy"), 1);
}

TEST_F(AudioSourceTest, OwnClipsAreNeverCutOff) {
  constexpr int kVoices = engine::AudioWorld::kVoices;
  const host::Asset clip = toneClip("long.wav", 1.0);
  std::vector<host::AudioSource*> sources;
  // Runs to kVoices inclusive, which makes one source more than there are voices: S0 to S32 for a
  // pool of 32. The log text checked below relies on that number.
  for (int i = 0; i <= kVoices; ++i) sources.push_back(&source("S" + std::to_string(i), clip));
  for (int i = 0; i < kVoices; ++i) sources[std::size_t(i)]->play();
  EXPECT_TRUE(sources[kVoices - 1]->isPlaying());  // the last voice
  sources.back()->play();
  // A one-shot cannot get in either, since own clips hold all the voices. Both refusals come from
  // the same source and together leave a single log line.
  sources.back()->playOneShot(clip);
  EXPECT_FALSE(sources.back()->isPlaying());
  EXPECT_EQ(world().voicesInUse(), kVoices);
  EXPECT_EQ(testsupport::logLinesContaining("S32 plays nothing"), 1);
  EXPECT_EQ(testsupport::logLinesContaining("plays nothing"), 1);  // once only
  // One freed voice is enough for the refused source to play: being turned down before, and
  // logged, does not bar it later.
  sources.front()->stop();
  sources.back()->play();
  EXPECT_TRUE(sources.back()->isPlaying());
}

TEST_F(AudioSourceTest, WithoutAnAudioWorldSourcesDoNothing) {
  // Built by hand because source() would start an audio world. With none, the calls must do
  // nothing and not crash, though setVolume() still stores its value in the field.
  host::Object object = host::scene::create("Lonely");
  auto& s = object.addComponent<host::AudioSource>();
  s.clip = toneClip("beep.wav", 0.5);
  s.play();
  s.playOneShot(s.clip);
  s.setVolume(0.5f);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.volume, 0.5f);
  s.stop();
}

}  // namespace
}  // namespace audiotest
