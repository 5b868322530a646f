// A text-only rank display: rank, experience over need and total kills on three lines.
#pragma once

#include <string>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Widgets.h"

namespace game {

class ShowRank : public host::Component {
 public:
  host::Ref<host::Label> text;

  static void fields(host::Fields<ShowRank>& f);

  void onFrame() override;

  // "RANK<br>XP[0]/XP[1]<br>KILLS", the floats in general form without trailing zeros.
  static std::string format();
};

// Registers ShowRank.
void registerShowRank(host::Registry& registry);

}  // namespace game
