// The controls card: every control the game has, for the keyboard and mouse and for a game
// controller, on the main menu and over the first seconds of a level; F1 shows or hides it at
// any time. The list is written here from the bindings the engine's input sets up (the desktop
// keys and the controller's buttons), so the menu and the level show the same words. Touch
// devices have their on-screen controls instead and never show it.
#pragma once

#include <string_view>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Object.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Widgets.h"

namespace game {

class ControlsCard : public host::Component {
 public:
  // The card's text, rich text for a Label.
  static const std::string_view kText;

  // Scene fields.
  host::Object Panel;           // the card itself, shown and hidden
  host::Ref<host::Label> Text;  // receives kText
  float ShowSeconds = 0.0f;     // real seconds the card stays at first; 0: until F1 hides it

  static void fields(host::Fields<ControlsCard>& f);

  void onFirstFrame() override;
  void onFrame() override;

 private:
  float shownFor_ = 0.0f;  // real seconds since the card last appeared
};

// Registers ControlsCard.
void registerControlsCard(host::Registry& registry);

}  // namespace game
