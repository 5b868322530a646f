// A throwable object (tagged "Item": a crate, a barrel …) that breaks. It loses a point to each
// hit of the player's bullet and to each fast strike against an enemy, and goes when the points
// run out. Its small health bar, hidden until the first touch that counts, shows the points
// left by the horizontal scale of its fill.
#pragma once

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Object.h"
#include "host/Physics.h"
#include "host/Registry.h"

namespace game {

class Item : public host::Component {
 public:
  float hp = 1.0f;  // set to maxhp on the first frame
  float maxhp = 5.0f;
  host::Object hpbar;     // the bar, shown from the first bullet or enemy touch on
  host::Object barscale;  // the bar's fill, scaled to hp / maxhp across and flat in depth

  static void fields(host::Fields<Item>& f);
  void onFirstFrame() override;
  // A bullet always costs a point; an enemy only when the item moves fast, but any enemy touch
  // shows the bar.
  void onContact(const host::Contact& contact) override;

 private:
  void hit(bool damaging);
};

void registerItem(host::Registry& registry);

}  // namespace game
