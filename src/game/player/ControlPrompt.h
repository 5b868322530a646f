// The prompt beside the crosshair on a desktop: which button does what to the object ahead and
// to the one in the hand, in the words of the device last played with ("Fire: pick up" with
// the mouse, "RT: pick up" with a game controller). It mirrors what the on-screen buttons'
// captions say in touch mode, where it stays hidden, and adds what they cannot show: that a
// stand sells only to an empty hand and that the second button throws.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Input.h"
#include "host/Object.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Render.h"
#include "host/Widgets.h"

namespace game {

// What the prompt says. The hand's part (throw, shoot, hit) comes with every prompt made while
// something is held.
enum class Prompt : std::uint8_t {
  None,
  PickUp,
  Buy,
  BuyEmptyHand,  // at a stand with something in the hand
  Heal,
  Eat,
  Touch,
  Throw,
  ShootThrow,  // a gun in the hand
  HitThrow,    // a melee object in the hand
};
inline constexpr std::size_t kPromptCount = 10;

// Any time. The prompt for the object the view meets (none: an empty handle) with `held` in
// the hand (none: an empty handle).
Prompt promptFor(const host::Object& seen, const host::Object& held);
// Any time. The prompt's text for the device; empty for Prompt::None.
std::string_view promptText(Prompt prompt, host::input::Device device);

class ControlPrompt : public host::Component {
 public:
  // Scene fields.
  host::Ref<host::Camera> Cam;  // the view the prompt ray leaves from
  host::Ref<host::Label> Text;  // shown near the crosshair

  static void fields(host::Fields<ControlPrompt>& f);

  void onFirstFrame() override;
  void onFrame() override;

 private:
  Prompt shown_ = Prompt::None;
  host::input::Device device_ = host::input::Device::KeyboardMouse;
};

// Registers ControlPrompt.
void registerControlPrompt(host::Registry& registry);

}  // namespace game
