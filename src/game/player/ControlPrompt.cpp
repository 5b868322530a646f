/*
 * Each frame a ray along the view finds the object ahead, promptFor weighs it against the object
 * in the hand, and promptText looks up the wording by device and prompt. The label is rewritten
 * only when prompt or device changes, so shown_ and device_ must stay in step with its text. On
 * mobile platforms the label is switched off once and the frame work is skipped.
 */
#include "game/player/ControlPrompt.h"

#include <array>

#include "game/player/Player.h"
#include "game/player/Usable.h"
#include "game/shared/Names.h"
#include "host/Application.h"
#include "host/Physics.h"

namespace game {

namespace {

using host::input::Device;
using usable::Use;

// Each prompt's text, keyboard and mouse first, then the game controller's buttons (the names
// SdlGamepad maps to fire and throw: the right and left triggers). In Prompt's order.
constexpr std::array<std::array<std::string_view, kPromptCount>, 2> kPromptTexts{{
    {"", "Fire: pick up", "Fire: buy", "Fire: buy \u2014 empty hand\nFire2: throw", "Fire: heal",
     "Fire: eat", "Fire: touch", "Fire2: throw", "Fire: shoot\nFire2: throw",
     "Fire: hit\nFire2: throw"},
    {"", "RT: pick up", "RT: buy", "RT: buy \u2014 empty hand\nLT: throw", "RT: heal", "RT: eat",
     "RT: touch", "LT: throw", "RT: shoot\nLT: throw", "RT: hit\nLT: throw"},
}};

}  // namespace

// A held object outranks the one ahead, except at something to buy: a gun in the hand while facing
// a pick-up gives ShootThrow, not PickUp. The first matching tag wins.
Prompt promptFor(const host::Object& seen, const host::Object& held) {
  const Use use = seen ? usable::useOf(seen) : Use::None;
  if (held) {
    if (use == Use::Buy) return Prompt::BuyEmptyHand;
    if (held.hasTag(tags::kGun)) return Prompt::ShootThrow;
    if (held.hasTag(tags::kMelee)) return Prompt::HitThrow;
    if (held.hasTag(tags::kItem) || held.hasTag(tags::kKurkkumopo)) return Prompt::Throw;
    return Prompt::None;  // the hand slot does nothing with anything else
  }
  switch (use) {
    case Use::None:
      return Prompt::None;
    case Use::Buy:
      return Prompt::Buy;
    case Use::PickUp:
      return Prompt::PickUp;
    case Use::Heal:
      return Prompt::Heal;
    case Use::Touch:
      return Prompt::Touch;
    case Use::Eat:
      return Prompt::Eat;
  }
  return Prompt::None;
}

// The enum value is the column, so Prompt and both table rows must keep the same order: Buy is 2,
// which reads "RT: buy" for a gamepad. Any other device reads the first row.
std::string_view promptText(Prompt prompt, Device device) {
  return kPromptTexts[device == Device::Gamepad ? 1 : 0][static_cast<std::size_t>(prompt)];
}

void ControlPrompt::fields(host::Fields<ControlPrompt>& f) {
  f("Cam", &ControlPrompt::Cam)("Text", &ControlPrompt::Text);
}

void ControlPrompt::onFirstFrame() {
  shown_ = Prompt::None;
  Text->text.clear();
  // Touch devices read the same from the on-screen buttons' captions.
  if (host::application::isMobilePlatform()) Text->object().setActive(false);
}

void ControlPrompt::onFrame() {
  if (host::application::isMobilePlatform()) return;
  host::RaycastHit hit;
  // A miss becomes an empty handle, which promptFor treats as Use::None, so the hand alone
  // decides.
  const host::Object seen =
      usable::castViewRay(*Cam, usable::kPromptReach, hit) ? hit.object : host::Object();
  const Prompt prompt = promptFor(seen, Player::GameObjectOnHand);
  const Device device = host::input::lastDevice();
  // Comparing the device too rewords an unchanged prompt when the player switches between mouse
  // and controller.
  if (prompt == shown_ && device == device_) return;
  shown_ = prompt;
  device_ = device;
  Text->text = promptText(prompt, device);
}

void registerControlPrompt(host::Registry& registry) {
  registry.component<ControlPrompt>("ControlPrompt");
}

}  // namespace game
