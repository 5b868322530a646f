/*
 * Starts the video on the first frame, then checks on every frame whether to leave; the video's
 * end and a key lead to the same scene.
 */
#include "game/scenes/Cutscene.h"

#include "game/menus/Ui.h"
#include "host/Application.h"
#include "host/Input.h"
#include "host/Scene.h"

namespace game {

namespace {

// The leading slash joins the name to the folder path, which is put in front as it stands.
constexpr const char* kVideoFile = "/cutscene.mp4";  // in the streaming folder
constexpr const char* kLevelScene = "1";

}  // namespace

void Cutscene::fields(host::Fields<Cutscene>& f) { f("videoPlayer", &Cutscene::videoPlayer); }

void Cutscene::onFirstFrame() {
  host::VideoPlayer* player = videoPlayer.get();
  if (!player) return;
  // Volume and url are set before play(), so playback starts with both in place.
  player->setDirectAudioVolume(0, Ui::AudioVolume);
  player->url = host::application::streamingAssetsPath() + kVideoFile;
  player->play();
}

void Cutscene::onFrame() {
  if (const host::VideoPlayer* player = videoPlayer.get(); player && player->isPaused())
    host::scene::load(kLevelScene);
  if (host::input::anyKeyHeld()) host::scene::load(kLevelScene);
}

void registerCutscene(host::Registry& registry) { registry.component<Cutscene>("Cutscene"); }

}  // namespace game
