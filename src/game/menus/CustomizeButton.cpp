#include "game/menus/CustomizeButton.h"

#include <string>

#include "game/menus/Rank.h"
#include "host/Text.h"
#include "host/Texture.h"

namespace game {

namespace {

constexpr host::Color kChosen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr host::Color kNotChosen{1.0f, 1.0f, 1.0f, 1.0f};

// The first label on the object or under it, depth first.
host::Label* firstLabel(host::Object object) {
  if (host::Label* label = object.findComponent<host::Label>()) return label;
  for (int i = 0; i < object.childCount(); ++i)
    if (host::Label* label = firstLabel(object.child(i))) return label;
  return nullptr;
}

}  // namespace

void CustomizeButton::onFirstFrame() {
  // An empty entry keeps the template's picture, as a number beyond the list does. Pictures are
  // decoded once per file and shared between the buttons that show them.
  if (id >= 0 && std::size_t(id) < sprite.size() && sprite[std::size_t(id)]) {
    if (host::Image* shown = image.get())
      shown->picture = host::Picture::whole(host::textures::load(sprite[std::size_t(id)]));
  }
  button = object().findComponent<host::Button>();
  host::Button& widget = *button;
  widget.interactable = false;
  // The button tints its own target, or the image on its object when it names none.
  tinted_ =
      widget.targetGraphic ? widget.targetGraphic.get() : object().findComponent<host::Image>();
  const int rankNeeded = kRanksPerUnlock * id;
  if (host::Label* label = firstLabel(object()))
    label->text = "RANK " + host::text::formatInt(rankNeeded);
  if (Rank::RANK >= rankNeeded) widget.interactable = true;
}

void CustomizeButton::onFrame() {
  host::Graphic* graphic = tinted_.get();
  if (!graphic) return;
  graphic->color = storekeys::read(choice_, choiceDefault_) == id ? kChosen : kNotChosen;
}

}  // namespace game
