#include "game/world/ChangeSprite.h"

#include "game/world/VariantMatch.h"
#include "host/Texture.h"

namespace game {

void ChangeSprite::fields(host::Fields<ChangeSprite>& f) {
  f("SpriteTarget", &ChangeSprite::SpriteTarget)("Tags", &ChangeSprite::Tags);
  f("Sprite", &ChangeSprite::Sprite);
}

void ChangeSprite::onContact(const host::Contact& contact) {
  for (std::size_t i = 0; i < Tags.size(); ++i) {
    if (i >= Sprite.size() || !variants::matches(Tags[i], contact.other, variants::kLastColoured))
      continue;
    // Decoded once per file and shared, so a sign swapping back and forth loads nothing anew.
    SpriteTarget->picture = host::Picture::whole(host::textures::load(Sprite[i]));
  }
}

void registerChangeSprite(host::Registry& registry) {
  registry.component<ChangeSprite>("ChangeSprite");
}

}  // namespace game
