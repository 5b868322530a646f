/*
 * Merges every attached pad into one gamepad source for the engine's input. handleEvent() first
 * records an event in that pad's own state, then one of the feed functions combines all pads and
 * passes the result on. Names and menu buttons are sent only when the combined state differs from
 * what was last fed, which fedHeld_ and fedButtons_ remember, so those two must stay in step with
 * what the Input holds for this source. Sticks are sent as plain values: the left one on its
 * events, the right one once per frame by feedFrame().
 */
#include "engine/input/SdlGamepad.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/Input.h"
#include "host/Log.h"

namespace engine {
namespace {

constexpr float kAxisFullTravel = 32767.0f;  // SDL's axis values run −32768..32767

// The stick's deflection with the dead zone taken out: 0 inside it, and beyond it rescaled so
// that the length runs 0..1 (pushed into a corner, a square stick still gives length 1).
glm::vec2 outsideDeadZone(glm::vec2 stick) {
  // The dead zone works on the length, not on each axis, so the direction is kept. With a zone of
  // 0.2, a stick at (0.6, 0) has (0.6 - 0.2) / 0.8 = 0.5 and comes out as (0.5, 0).
  const float length = glm::length(stick);
  // Written as a negation so that a NaN length also counts as centred. It also keeps a zero length
  // away from the division below.
  if (!(length > SdlGamepad::kStickDeadZone)) return glm::vec2(0.0f);
  const float scaled =
      std::min(1.0f, (length - SdlGamepad::kStickDeadZone) / (1.0f - SdlGamepad::kStickDeadZone));
  return stick * (scaled / length);
}

std::string padName(SDL_GameController* controller) {
  // SDL may return null for a controller without a name, and a std::string must not be built from
  // null.
  const char* name = SDL_GameControllerName(controller);
  return name ? name : "(unnamed)";
}

}  // namespace

SdlGamepad::SdlGamepad() {
  namespace in = host::input;
  // Indexed by Control, which is also the bit number in Pad::held. feedHolds() walks the whole
  // array, so a new Control needs its name set here and kControlCount raised.
  controlNames_[A] = in::kJump.id();
  controlNames_[B] = in::kCrouch.id();
  controlNames_[Back] = in::kMlista.id();
  controlNames_[Start] = in::kCancel.id();
  controlNames_[LeftStick] = in::kSprint.id();
  controlNames_[RightTrigger] = in::kFire1.id();
  controlNames_[LeftTrigger] = in::kFire2.id();
  horizontal_ = in::kHorizontal.id();
  vertical_ = in::kVertical.id();
  lookX_ = in::kMouseX.id();
  lookY_ = in::kMouseY.id();

  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
  const int joysticks = SDL_NumJoysticks();
  // These are device indices, which shift as pads come and go. Only open() and the added event use
  // them; pads_ is keyed by instance id.
  for (int i = 0; i < joysticks; ++i) {
    if (SDL_IsGameController(i)) open(i);
  }
}

SdlGamepad::~SdlGamepad() {
  // SDL_Quit closes every controller itself; closing one again would touch freed memory.
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
  for (Pad& p : pads_) {
    // An entry made by pad() from an event alone has no controller to close.
    if (p.controller) SDL_GameControllerClose(p.controller);
  }
}

int SdlGamepad::connectedCount() const {
  return static_cast<int>(
      std::count_if(pads_.begin(), pads_.end(), [](const Pad& p) { return p.controller; }));
}

// The reference points into a vector, so it holds only until the next pad is added or erased.
SdlGamepad::Pad& SdlGamepad::pad(SDL_JoystickID id) {
  for (Pad& p : pads_) {
    if (p.id == id) return p;
  }
  Pad& made = pads_.emplace_back();
  made.id = id;
  return made;
}

void SdlGamepad::open(int deviceIndex) {
  // The instance id can be read before opening, which lets a pad that is already open be skipped
  // without opening it a second time.
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  // SDL also announces the pads that were attached at start-up, which are open already.
  for (const Pad& p : pads_) {
    if (p.id == id && p.controller) return;
  }
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) {
    host::log::warning("input: game controller " + std::to_string(deviceIndex) +
                       " could not be opened (" + SDL_GetError() + "), ignored");
    return;
  }
  // Going through pad() fills in an entry that an earlier event may have made, instead of adding a
  // second one with the same id.
  pad(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller))).controller = controller;
  host::log::info("input: game controller \"" + padName(controller) + "\" connected");
}

void SdlGamepad::remove(SDL_JoystickID id, Input& input) {
  const auto gone =
      std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
  if (gone == pads_.end()) return;
  if (gone->controller) {
    // The name is read before the close, as the controller pointer is dead afterwards.
    host::log::info("input: game controller \"" + padName(gone->controller) + "\" removed");
    SDL_GameControllerClose(gone->controller);
  }
  pads_.erase(gone);
  // Let go of everything, then feed again what the pads still attached hold.
  input.releaseAll(InputSource::Gamepad);
  // The masks must be cleared together with releaseAll(). Left as they were, a control still held
  // on another pad would show no change and would not be held again.
  fedHeld_ = 0;
  fedButtons_ = 0;
  feedHolds(input);
  feedButtons(input);
  feedMovement(input);
}

bool SdlGamepad::handleEvent(const SDL_Event& event, Input& input) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      open(event.cdevice.which);  // a device index here, an instance id in every other event
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      remove(event.cdevice.which, input);
      return true;
    case SDL_CONTROLLERDEVICEREMAPPED:
      return true;
    case SDL_CONTROLLERAXISMOTION: {
      // SDL delivers the axis as a raw byte, and it indexes p.axes below.
      if (event.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) return true;
      Pad& p = pad(event.caxis.which);
      const auto axis = static_cast<SDL_GameControllerAxis>(event.caxis.axis);
      // Dividing -32768 by 32767 gives slightly less than -1, hence the clamp.
      const float value = std::clamp(event.caxis.value / kAxisFullTravel, -1.0f, 1.0f);
      p.axes[axis] = value;
      switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
        case SDL_CONTROLLER_AXIS_LEFTY:
          feedMovement(input);
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: {
          const auto bit = static_cast<std::uint8_t>(
              1u << (axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? RightTrigger : LeftTrigger));
          // Between the two thresholds neither line acts, so the bit keeps its state: a pull to
          // 0.5 from rest holds nothing, 0.6 holds, easing back to 0.5 still holds, and 0.44 lets
          // go.
          if (value > kTriggerPress) p.held |= bit;
          if (value < kTriggerRelease) p.held &= static_cast<std::uint8_t>(~bit);
          feedHolds(input);
          break;
        }
        default:
          break;  // the right stick is read by feedFrame()
      }
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      // A button may hold a name, be one menus read raw, or both (A and B).
      int control = -1, raw = -1;
      switch (event.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A:
          control = A;
          raw = static_cast<int>(PadButton::A);
          break;
        case SDL_CONTROLLER_BUTTON_B:
          control = B;
          raw = static_cast<int>(PadButton::B);
          break;
        case SDL_CONTROLLER_BUTTON_BACK:
          control = Back;
          break;
        case SDL_CONTROLLER_BUTTON_START:
          control = Start;
          break;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
          control = LeftStick;
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
          raw = static_cast<int>(PadButton::Up);
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
          raw = static_cast<int>(PadButton::Down);
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
          raw = static_cast<int>(PadButton::Left);
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
          raw = static_cast<int>(PadButton::Right);
          break;
        default:
          // Buttons with no mapping are still reported as a controller's event, but leave before
          // an entry is made for the pad.
          return true;
      }
      Pad& p = pad(event.cbutton.which);
      const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
      const auto set = [down](std::uint8_t& bits, int index) {
        // Sets or clears one bit and leaves the others alone, so a repeated down or up changes
        // nothing.
        const auto bit = static_cast<std::uint8_t>(1u << index);
        bits =
            down ? static_cast<std::uint8_t>(bits | bit) : static_cast<std::uint8_t>(bits & ~bit);
      };
      if (control >= 0) {
        set(p.held, control);
        feedHolds(input);
      }
      if (raw >= 0) {
        set(p.buttons, raw);
        feedButtons(input);
      }
      return true;
    }
    default:
      return false;
  }
}

// ORs all pads together, then XORs with the last fed mask to find what changed. If two pads hold A
// and one lets go, the combined bit stays 1, nothing has changed and the name stays held.
void SdlGamepad::feedHolds(Input& input) {
  std::uint8_t now = 0;
  for (const Pad& p : pads_) now |= p.held;
  const std::uint8_t changed = now ^ fedHeld_;
  for (std::size_t control = 0; control < kControlCount; ++control) {
    const auto bit = static_cast<std::uint8_t>(1u << control);
    if (!(changed & bit)) continue;
    if (now & bit) {
      input.hold(controlNames_[control], InputSource::Gamepad);
    } else {
      input.release(controlNames_[control], InputSource::Gamepad);
    }
  }
  fedHeld_ = now;
}

// Same merge as feedHolds(), on a mask of its own because PadButton numbers its bits separately
// from Control.
void SdlGamepad::feedButtons(Input& input) {
  std::uint8_t now = 0;
  for (const Pad& p : pads_) now |= p.buttons;
  const std::uint8_t changed = now ^ fedButtons_;
  for (std::size_t button = 0; button < kPadButtonCount; ++button) {
    const auto bit = static_cast<std::uint8_t>(1u << button);
    if (!(changed & bit)) continue;
    if (now & bit) {
      input.padButtonDown(static_cast<PadButton>(button), InputSource::Gamepad);
    } else {
      input.padButtonUp(static_cast<PadButton>(button), InputSource::Gamepad);
    }
  }
  fedButtons_ = now;
}

glm::vec2 SdlGamepad::strongestStick(SDL_GameControllerAxis x, SDL_GameControllerAxis y) const {
  glm::vec2 strongest(0.0f);
  for (const Pad& p : pads_) {
    // SDL's stick y grows downward; ours grows upward.
    const glm::vec2 stick = outsideDeadZone({p.axes[x], -p.axes[y]});
    // Both axes come from the same pad, so two pads never mix into one direction. On a tie the
    // earlier pad wins, and with no pads the result stays zero.
    if (glm::length(stick) > glm::length(strongest)) strongest = stick;
  }
  return strongest;
}

void SdlGamepad::feedMovement(Input& input) {
  const glm::vec2 move = strongestStick(SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY);
  // Sent without a change check, so a stick returning to the centre, or the last pad leaving,
  // feeds zeros.
  input.setAxis(horizontal_, move.x, InputSource::Gamepad);
  input.setAxis(vertical_, move.y, InputSource::Gamepad);
  input.setPadStick(move);
}

void SdlGamepad::feedFrame(Input& input, double realSeconds) {
  // Scaling by the frame time makes the turn independent of frame rate. Half deflection over 0.02
  // s gives 600 × 0.5 × 0.02 = 6 pixels' worth of mouse motion.
  const glm::vec2 look = strongestStick(SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY) *
                         static_cast<float>(kLookAxisPerSecond * realSeconds);
  input.setAxis(lookX_, look.x, InputSource::Gamepad);
  input.setAxis(lookY_, look.y, InputSource::Gamepad);
}

}  // namespace engine
