#include "game/menus/Ui.h"

#include <algorithm>
#include <utility>

#include "game/menus/Crosshair.h"
#include "game/motor/PlayerMotor.h"
#include "game/player/Player.h"
#include "game/state/StoreKeys.h"
#include "host/Application.h"
#include "host/Scene.h"
#include "host/Text.h"
#include "host/Time.h"

namespace game {

namespace {

constexpr int kSensitivityPlaces = 1;  // the look-speed label: 1.5, 10
constexpr int kVolumePlaces = 2;       // the volume label: 0.25, 0.1, 1

// "HH:mm", 24-hour, two digits each.
std::string clockText(const host::time::LocalTime& time) {
  const auto digits = [](int value, char* out) {
    value = std::clamp(value, 0, 99);
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
  };
  char text[5] = {0, 0, ':', 0, 0};
  digits(time.hour, text);
  digits(time.minute, text + 3);
  return std::string(text, sizeof text);
}

// What the dropdown says for a mode.
std::string modeText(const host::screen::Resolution& mode) {
  return host::text::formatInt(mode.width) + " \xC3\x97 " + host::text::formatInt(mode.height);
}

void setText(host::Label& label, const std::string& text) {
  if (label.text != text) label.text = text;
}

}  // namespace

void Ui::fields(host::Fields<Ui>& f) {
  f("TimeText", &Ui::TimeText)("MouseSensSlider", &Ui::MouseSensSlider);
  f("MouseSensText", &Ui::MouseSensText)("AudioSlider", &Ui::AudioSlider);
  f("AudioText", &Ui::AudioText)("versiontext", &Ui::versiontext)("audios", &Ui::audios);
  f("ResolutionDropdown", &Ui::ResolutionDropdown)("FullScreenToggle", &Ui::FullScreenToggle);
  f("CrosshairSliders1", &Ui::CrosshairSliders1)("CrosshairSliders2", &Ui::CrosshairSliders2);
  f("CrosshairSliders3", &Ui::CrosshairSliders3);
  f.handler("savesettings", &Ui::savesettings);
  f.handler("loadscene", &Ui::loadscene);
  f.handler("openurl", &Ui::openurl);
  f.handler("cinematic", &Ui::cinematic);
  f.handler("zombie", &Ui::zombie);
  f.handler("Slow", &Ui::Slow);
  f.handler("playsound", &Ui::playsound);
  f.handler("Quit", &Ui::Quit);
  f.handler("SetFullscreen", &Ui::SetFullscreen);
  f.handler("SetResolution", &Ui::SetResolution);
}

void Ui::onCreate() {
  // The screen's modes first: they touch no stored value and need no slider, so a menu that
  // lacks one of its sliders still offers the screen settings.
  showScreenModes();

  // A display that does not know its refresh rate keeps the frame rate it has (0 would mean
  // "as fast as possible").
  if (const int rate = host::screen::currentResolution().refreshRate; rate > 0)
    host::application::setTargetFrameRate(rate);
  host::time::setTimeScale(1.0f);  // whatever slow motion the last scene left
  MouseSensSlider->setValue(
      storekeys::read(storekeys::kMouseSensitivity, storekeys::kMouseSensitivityAtMenuCreation));
  Player::DrawDistance =
      storekeys::read(storekeys::kDrawDistance, storekeys::kDrawDistanceAtMenuCreation);
  AudioSlider->setValue(
      storekeys::read(storekeys::kAudioVolume, storekeys::kAudioVolumeAtMenuCreation));
  if (versiontext) versiontext->text = std::string(host::application::version());
  // Setting a slider to a different value runs its change event: that is how the stored
  // measures reach the crosshair (and the game-wide values) through its setters.
  CrosshairSliders1->setValue(
      static_cast<float>(storekeys::read(storekeys::kCrosshairGap, Crosshair::gap)));
  CrosshairSliders2->setValue(
      static_cast<float>(storekeys::read(storekeys::kCrosshairSize, Crosshair::size)));
  CrosshairSliders3->setValue(
      static_cast<float>(storekeys::read(storekeys::kCrosshairThickness, Crosshair::thickness)));
}

// The dropdown lists the display's sizes and shows the one the game draws at: a window of a
// size the display does not offer is listed too, so that the list tells the truth and every
// display size is a change that runs SetResolution. The toggle shows the real full-screen state.
// Neither runs its change event: opening the menu must not change the screen.
void Ui::showScreenModes() {
  resolutions.clear();
  const auto add = [&](const host::screen::Resolution& mode) {
    // One entry per size: the refresh rate is not applied, so a size at two rates is one choice.
    const auto same = [&](const host::screen::Resolution& r) {
      return r.width == mode.width && r.height == mode.height;
    };
    if (std::find_if(resolutions.begin(), resolutions.end(), same) == resolutions.end())
      resolutions.push_back(mode);
  };
  for (const host::screen::Resolution& mode : host::screen::resolutions()) add(mode);
  const host::screen::Resolution drawn{host::screen::width(), host::screen::height(), 0};
  add(drawn);
  // Smallest first, as the display lists them.
  std::stable_sort(resolutions.begin(), resolutions.end(), [](const auto& a, const auto& b) {
    return std::pair(a.width * a.height, a.width) < std::pair(b.width * b.height, b.width);
  });
  if (host::Dropdown* dropdown = ResolutionDropdown.get()) {
    dropdown->options.clear();
    int shown = 0;
    for (const host::screen::Resolution& mode : resolutions) {
      if (mode.width == drawn.width && mode.height == drawn.height)
        shown = static_cast<int>(dropdown->options.size());
      dropdown->options.push_back(modeText(mode));
    }
    dropdown->setValueWithoutNotify(shown);
  }
  if (host::Toggle* toggle = FullScreenToggle.get())
    toggle->setIsOnWithoutNotify(host::screen::fullScreen());
}

void Ui::onFrame() {
  if (TimeText) setText(*TimeText, clockText(host::time::localNow()));
  // The label shows the stored value, which the end of the last frame wrote.
  setText(
      *MouseSensText,
      host::text::formatFloat(host::text::roundToPlaces(
          storekeys::read(storekeys::kMouseSensitivity, storekeys::kMouseSensitivityInMenuLabel),
          kSensitivityPlaces)));
  PlayerMotor::mouseSensitivity = MouseSensSlider->value();
  setText(*AudioText,
          host::text::formatFloat(host::text::roundToPlaces(AudioVolume, kVolumePlaces)));
  audios->setVolume(AudioVolume);
  AudioVolume = AudioSlider->value();
  savesettings();
}

void Ui::savesettings() {
  storekeys::write(storekeys::kMouseSensitivity, PlayerMotor::mouseSensitivity);
  storekeys::write(storekeys::kAudioVolume, AudioVolume);
}

void Ui::loadscene(std::string scene) { host::scene::load(scene); }

void Ui::openurl(std::string url) { host::application::openUrl(url); }

void Ui::cinematic(bool boolean) { Player::Cinematic = boolean; }

void Ui::zombie(bool boolean) { Player::Zombie = boolean; }

void Ui::Slow(bool boolean) { Player::Slow = boolean; }

void Ui::playsound() { audios->play(); }

void Ui::Quit() { host::application::quit(); }

void Ui::SetFullscreen(bool boolean) { host::screen::setFullScreen(boolean); }

void Ui::SetResolution(int intti) {
  resoid = intti;
  if (intti < 0 || intti >= static_cast<int>(resolutions.size())) return;
  const host::screen::Resolution& mode = resolutions[static_cast<std::size_t>(intti)];
  host::screen::setResolution(mode.width, mode.height, host::screen::fullScreen());
  storekeys::write(storekeys::kResoid, resoid);
}

void registerUi(host::Registry& registry) { registry.component<Ui>("Ui"); }

}  // namespace game
