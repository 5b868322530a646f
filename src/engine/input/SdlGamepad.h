// Game controllers as SDL's game-controller layer reports them, turned into engine::Input feeds
// as InputSource::Gamepad. The layer gives every pad one layout (A, B, Start, two sticks, two
// triggers) whatever its make, so one table maps pad controls onto the names the keyboard also
// drives: the left stick walks, the right stick looks, the triggers fire, the face buttons jump
// and crouch. Sticks get a radial dead zone, so a worn stick resting a little off centre neither
// walks nor turns, and triggers a little hysteresis, so one at the half-way point does not
// chatter. The right stick is a rate, not a distance: feedFrame() turns it into this frame's
// look motion by the frame's real time.
//
// With several pads every one feeds: a name is held while any pad holds a control mapped to it,
// and each stick's name reads the pad whose stick is pushed furthest (as Input picks the
// strongest source). Unplugging a pad lets go of everything it held.
//
// Menus read the pad raw as well: A, B and the D-pad as Input's PadButtons, and the left stick
// as its pad stick, each held while any pad holds it, beside the names above.
#pragma once

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/Input.h"

namespace engine {

class SdlGamepad {
 public:
  // Stick deflection (0..1 of full travel) below which a stick counts as centred; beyond it
  // the output is rescaled to run 0..1 again.
  static constexpr float kStickDeadZone = 0.2f;
  // A trigger holds its name once pulled past kTriggerPress of its travel and lets go below
  // kTriggerRelease.
  static constexpr float kTriggerPress = 0.55f;
  static constexpr float kTriggerRelease = 0.45f;
  // Look-axis units per second at full right-stick deflection: as fast as moving the mouse
  // 600 pixels per second.
  static constexpr float kLookAxisPerSecond = 600.0f * Input::kMouseAxisPerPixel;

  // Opens every game controller already attached, if SDL's game-controller subsystem is up
  // (SDL_INIT_GAMECONTROLLER, which the window starts); otherwise none, and none will arrive.
  SdlGamepad();
  // Closes the pads still open, unless SDL has already shut the subsystem down (which closed
  // them).
  ~SdlGamepad();
  SdlGamepad(const SdlGamepad&) = delete;
  SdlGamepad& operator=(const SdlGamepad&) = delete;

  // Feeds one event to the input: a pad attached (opened), removed (closed, and what it held
  // let go), a stick or trigger moved, a button down or up. Returns true when the event was a
  // game controller's, false (feeding nothing) otherwise. Always pass the same Input.
  bool handleEvent(const SDL_Event& event, Input& input);
  // Once per frame in the input step, after the events: sets this frame's look motion ("Mouse
  // X", "Mouse Y") from the right stick, kLookAxisPerSecond × deflection × realSeconds (s), and
  // 0 when the stick is centred.
  void feedFrame(Input& input, double realSeconds);
  // How many game controllers are open.
  int connectedCount() const;

 private:
  // The pad controls that hold a name, one bit each in Pad::held.
  enum Control : std::uint8_t { A, B, Back, Start, LeftStick, RightTrigger, LeftTrigger };
  static constexpr std::size_t kControlCount = 7;

  struct Pad {
    SDL_JoystickID id = -1;
    // Null for a pad known only from its events.
    SDL_GameController* controller = nullptr;
    // Sticks −1..1 (+y down, as SDL reports them), triggers 0..1.
    std::array<float, SDL_CONTROLLER_AXIS_MAX> axes{};
    std::uint8_t held = 0;     // one bit per Control
    std::uint8_t buttons = 0;  // one bit per PadButton
  };

  // The pad with this instance id, made on its first event if need be.
  Pad& pad(SDL_JoystickID id);
  void open(int deviceIndex);
  void remove(SDL_JoystickID id, Input& input);
  // Holds and releases names so that each is held while any pad holds its control.
  void feedHolds(Input& input);
  // Holds and releases Input's PadButtons so that each is held while any pad holds it.
  void feedButtons(Input& input);
  // "Horizontal" and "Vertical" (and the pad stick) from the left stick pushed furthest.
  void feedMovement(Input& input);
  // The dead-zoned deflection, + right and + up, of the stick pushed furthest among the pads.
  glm::vec2 strongestStick(SDL_GameControllerAxis x, SDL_GameControllerAxis y) const;

  std::array<NameId, kControlCount> controlNames_{};
  NameId horizontal_, vertical_, lookX_, lookY_;
  std::vector<Pad> pads_;
  std::uint8_t fedHeld_ = 0;     // the controls whose names this source holds in the input
  std::uint8_t fedButtons_ = 0;  // the PadButtons this source holds in the input
};

}  // namespace engine
