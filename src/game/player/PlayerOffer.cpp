// Look-at prompts and buying. Two rays leave the view 1 unit in front of the camera: the short
// offer ray fills the offer label with the details and price of the stand ahead and buys from it
// on a press of fire, the longer prompt ray shows the indicator and names, on the on-screen fire
// button, what a press would do to the usable object ahead. A gun lying in the offer ray shows
// its own details, without a price: it is not for sale, but the player may want to compare it.
#include <string>
#include <string_view>

#include "game/player/Player.h"
#include "game/player/Usable.h"
#include "game/shared/Names.h"
#include "game/world/Buy.h"
#include "game/world/Gun.h"
#include "host/Input.h"
#include "host/Physics.h"
#include "host/Scene.h"
#include "host/Text.h"

namespace game {

namespace {

using usable::castViewRay;
using usable::Use;

constexpr float kOfferReach = 4.0f;          // m, the offer ray's length
constexpr float kBoughtGunCooldown = 0.01f;  // game s: the bought gun's cooldown so far
constexpr std::size_t kPurchaseClip = 1;

// The on-screen fire button's caption for each kind of usable object.
constexpr std::string_view kBuyCaption = "BUY";
constexpr std::string_view kPickUpCaption = "PICKUP";
constexpr std::string_view kHealCaption = "HEAL";
constexpr std::string_view kTouchCaption = "TOUCH";
constexpr std::string_view kEatCaption = "EAT";

// The lines after the price: ammunition, fire delay and walking speed.
void appendGunDetails(const Gun& gun, std::string& out) {
  out += "Ammo: ";
  out += host::text::formatInt(gun.ammo);
  out += "\nFirerate: ";
  out += host::text::formatFloat(gun.maxreadytoshoot);
  out += "\nSpeed: ";
  out += host::text::formatFloat(gun.movementspeed);
}

// The stand's offer: the name, the price in green, and for a gun its details in white.
void writeOffer(const Buy& stand, std::string& out) {
  const host::Object sold = stand.BuyObj.prototype();
  const bool gun = sold.hasTag(tags::kGun);
  out = gun ? sold.component<Gun>().gunname : stand.BuyObj.name();
  out += "\n <#007F0E> $";
  out += host::text::formatInt(stand.Cost);
  out += "\n <#FFFFFF>";
  if (gun) appendGunDetails(sold.component<Gun>(), out);
}

void show(host::Label& label, const std::string& text) {
  if (label.text != text) label.text = text;
}

// What a press of fire does to the object, in the on-screen button's words; empty for nothing
// usable.
std::string_view promptCaption(const host::Object& seen) {
  switch (usable::useOf(seen)) {
    case Use::None:
      break;
    case Use::Buy:
      return kBuyCaption;
    case Use::PickUp:
      return kPickUpCaption;
    case Use::Heal:
      return kHealCaption;
    case Use::Touch:
      return kTouchCaption;
    case Use::Eat:
      return kEatCaption;
  }
  return {};
}

}  // namespace

void Player::offerFields(host::Fields<Player>&) {}

void Player::offerAndPurchase() {
  host::RaycastHit hit;
  if (!castViewRay(*Cam, kOfferReach, hit)) {
    GunText->text.clear();
    return;
  }
  const host::Object seen = hit.object;
  if (seen.hasTag(tags::kGun)) {
    // A gun lying in the world: its own numbers, no price, nothing to buy.
    const Gun& gun = seen.component<Gun>();
    offerScratch_ = gun.gunname;
    offerScratch_ += "\n <#FFFFFF>";
    appendGunDetails(gun, offerScratch_);
    show(*GunText, offerScratch_);
    return;
  }
  if (!seen.hasTag(tags::kBuy)) {
    GunText->text.clear();
    return;
  }
  const Buy& stand = seen.component<Buy>();
  // Closed: the label keeps whatever it showed and nothing is sold.
  if (stand.Block) return;
  writeOffer(stand, offerScratch_);
  show(*GunText, offerScratch_);

  if (!host::input::pressed(fire1()) || GameObjectOnHand || Money - stand.Cost < 0) return;
  const host::Object copy =
      host::scene::instantiate(stand.BuyObj, object().position(), glm::quat(1, 0, 0, 0));
  Money -= stand.Cost;
  // A gun goes straight into the hand, ready to fire almost at once; anything else stays where
  // it was made, at the player's feet.
  if (copy.hasTag(tags::kGun)) {
    GameObjectOnHand = copy;
    ReadyToShoot = kBoughtGunCooldown;
  }
  GameAudioS->playOneShot(AudioClips.at(kPurchaseClip));
}

void Player::prompt() {
  // The hand slot owns the fire button's caption while something is held.
  if (GameObjectOnHand) {
    objectindicator.setActive(false);
    return;
  }
  host::RaycastHit hit;
  if (!castViewRay(*Cam, usable::kPromptReach, hit)) {
    objectindicator.setActive(false);
    MobileFire->text.clear();
    return;
  }
  const std::string_view caption = promptCaption(hit.object);
  objectindicator.setActive(!caption.empty());
  MobileFire->text = std::string(caption);
}

}  // namespace game
