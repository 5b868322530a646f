// A picture in the world that changes with what touches it (a sign that shows who passed last):
// `Tags[i]`, a tag or a creature variant name up to "PinkkiKurkkumopo" (see VariantMatch.h),
// shows the picture file `Sprite[i]` on `SpriteTarget`. A name without a picture does nothing.
#pragma once

#include <string>
#include <vector>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Physics.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Render.h"

namespace game {

class ChangeSprite : public host::Component {
 public:
  host::Ref<host::SpriteRenderer> SpriteTarget;
  std::vector<std::string> Tags;
  std::vector<host::Asset> Sprite;  // picture files, by the index of their name in Tags

  static void fields(host::Fields<ChangeSprite>& f);
  // Every matching entry shows its picture in turn, so the last match is the one that stays.
  void onContact(const host::Contact& contact) override;
};

void registerChangeSprite(host::Registry& registry);

}  // namespace game
