// What the starting-item and effect buttons share. Each button stands for one number `id` of its
// chooser. On its first frame it shows the picture `sprite[id]` (when there is one), labels itself
// with the rank that unlocks it and is interactable only from that rank on; every frame it tints
// its button green while its number is the stored choice and white otherwise, so a click shows
// on the clicked button and leaves the previous choice by the next frame.
#pragma once

#include <vector>

#include "game/state/StoreKeys.h"
#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Widgets.h"

namespace game {

class CustomizeButton : public host::Component {
 public:
  // Number n unlocks at rank kRanksPerUnlock × n.
  static constexpr int kRanksPerUnlock = 4;

  int id = 0;                       // set by the chooser for the copies it makes
  host::Ref<host::Button> button;   // found on this object on the first frame
  host::Ref<host::Image> image;     // shows the picture of the number
  std::vector<host::Asset> sprite;  // picture files by number

  void onFirstFrame() override;
  void onFrame() override;

 protected:
  explicit CustomizeButton(storekeys::StoreKey<int> choice, int choiceDefault)
      : choice_(choice), choiceDefault_(choiceDefault) {}

  template <class T>
  static void sharedFields(host::Fields<T>& f) {
    f("id", &CustomizeButton::id)("button", &CustomizeButton::button);
    f("image", &CustomizeButton::image)("sprite", &CustomizeButton::sprite);
  }

 private:
  storekeys::StoreKey<int> choice_;
  int choiceDefault_;
  host::Ref<host::Graphic> tinted_;  // what the button tints, found on the first frame
};

}  // namespace game
