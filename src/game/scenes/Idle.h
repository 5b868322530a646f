// Idle fidgets: picks which idle variant a character's animator plays, one after another for as
// long as the character lives. Each round draws once: one time in a hundred a rare variant (0,
// 1 or 2, weighted 33 : 25 : 42) held for 0 to 2 real seconds, else a common one (3 to 6) held
// for 3 to 5 real seconds; then the next round starts and `animint` reads back what the
// animator's int "idle" holds. The waits are real seconds, so slow time does not slow the
// choosing (the clips themselves still follow game time).
#pragma once

#include "host/Animator.h"
#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Routine.h"

namespace game {

class idle : public host::Component {
 public:
  // Scene fields, in the order the scene editor lists them.
  host::Ref<host::Animator> Anim;  // receives the int parameter "idle"
  int animint = 0;                 // the animator's "idle" as read after the last wait

  static void fields(host::Fields<idle>& f);

  void onFirstFrame() override;

  // One round: a draw, a wait, then the next round. A missing animator ends the chain there.
  host::Routine Choose();
};

// Registers idle.
void registerIdle(host::Registry& registry);

}  // namespace game
