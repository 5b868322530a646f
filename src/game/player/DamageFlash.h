// The damage flash: a red glow at one edge of the screen on every loss of health, on the side
// the hit came from as the view sees it (left or right edge for a hit from the side, the top
// for one from ahead, the bottom for one from behind, all four edges when no source was
// recorded), fading out over 0.6 real seconds so that slow time does not stretch it. It watches
// Player::Hp fall and takes the direction from the latest hit HitFrom.h holds; it changes
// nothing of the game.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Render.h"
#include "host/Widgets.h"

namespace game {

// Where a hit came from, relative to the view. Around: no direction is known (or the source is
// straight above or below the view).
enum class HitSide : std::uint8_t { Around, Left, Right, Front, Behind };

// Any time. The side of the view (at `viewPosition`, looking along `viewForward`) that a hit
// from `source` comes from, judged on the ground plane: whichever of ahead/behind and
// left/right the source lies further along wins.
HitSide hitSide(glm::vec3 viewPosition, glm::vec3 viewForward, glm::vec3 source);

class DamageFlash : public host::Component {
 public:
  static constexpr float kFadeSeconds = 0.6f;  // real seconds from full glow to none
  static constexpr float kPeakAlpha = 0.8f;

  // Scene fields.
  host::Ref<host::Camera> Cam;                      // the view the side is judged from
  host::Ref<host::Image> Left, Right, Top, Bottom;  // the four edge glows

  static void fields(host::Fields<DamageFlash>& f);

  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;

  // The side of the flash showing now, and how strong it is (0 when none shows).
  HitSide side() const { return side_; }
  float strength() const { return remaining_ / kFadeSeconds; }

 private:
  void paint();

  float lastHp_ = 0.0f;
  std::uint32_t seenHit_ = 0;
  HitSide side_ = HitSide::Around;
  float remaining_ = 0.0f;  // real seconds of fade left
};

// Registers DamageFlash.
void registerDamageFlash(host::Registry& registry);

}  // namespace game
