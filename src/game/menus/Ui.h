// The settings menu: look sensitivity, volume, the crosshair's measures, screen resolution and
// full screen, a clock and the version, and the handlers its buttons and toggles call.
//
// At creation it brings the stored settings back into its sliders (the crosshair sliders' change
// events carry the stored measures on to the crosshair); every frame it shows them, copies the
// look-sensitivity and volume sliders into the game and writes both to the store. The labels
// read what the previous frame left, so they follow a slider one frame late.
#pragma once

#include <string>
#include <vector>

#include "host/Audio.h"
#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Screen.h"
#include "host/Widgets.h"

namespace game {

class Ui : public host::Component {
 public:
  // Game-wide (defined with the others in game/state/): the master volume 0..1 of the game's
  // sounds; a flag nothing reads; the index of the last screen resolution chosen.
  static float AudioVolume;
  static bool Ftime;
  static int resoid;

  // Scene fields. TimeText and versiontext may be left empty; every other widget is expected.
  host::Ref<host::Label> TimeText;
  host::Ref<host::Slider> MouseSensSlider;
  host::Ref<host::Label> MouseSensText;
  host::Ref<host::Slider> AudioSlider;
  host::Ref<host::Label> AudioText;
  host::Ref<host::Label> versiontext;
  host::Ref<host::AudioSource> audios;  // the menu's own sound, at the game's volume
  host::Ref<host::Dropdown> ResolutionDropdown;
  host::Ref<host::Toggle> FullScreenToggle;
  // Gap, arm length and arm width; their change events are bound to the crosshair's setters.
  host::Ref<host::Slider> CrosshairSliders1;
  host::Ref<host::Slider> CrosshairSliders2;
  host::Ref<host::Slider> CrosshairSliders3;

  static void fields(host::Fields<Ui>& f);

  void onCreate() override;
  void onFrame() override;

  // Stores the look sensitivity and the volume, in that order.
  void savesettings();

  // Handlers bound in scenes.
  void loadscene(std::string scene);
  void openurl(std::string url);
  void cinematic(bool boolean);
  void zombie(bool boolean);
  void Slow(bool boolean);
  void playsound();
  void Quit();
  void SetFullscreen(bool boolean);
  // Takes entry `intti` of `resolutions` (the dropdown's options in the same order), keeping the
  // full-screen state, and stores the index. An index outside the list only sets resoid.
  void SetResolution(int intti);

 private:
  void showScreenModes();

  // The display's modes, one per size, in the dropdown's order.
  std::vector<host::screen::Resolution> resolutions;
};

void registerUi(host::Registry& registry);

}  // namespace game
