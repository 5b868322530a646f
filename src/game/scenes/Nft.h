// The capture tool behind the skin buttons' previews: it puts each of its materials on one
// renderer in turn and saves a screenshot of the frame that shows it, named "gunskin" + the
// material's index + ".png" (host::screen::captureScreenshot puts a bare name in the game's
// screenshot folder). It runs once through the list and stops.
#pragma once

#include <cstddef>
#include <vector>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Render.h"
#include "host/Routine.h"

namespace game {

class nft : public host::Component {
 public:
  host::Ref<host::MeshRenderer> meshRenderer;  // what is photographed
  std::vector<host::Material> materials;       // put on in this order, one picture each

  static void fields(host::Fields<nft>& f);
  void onFirstFrame() override;

 private:
  // Material `index`: on, drawn, saved; then the next one. An empty list fails at the first
  // step, which ends the routine.
  host::Routine capture(std::size_t index);
};

void registerNft(host::Registry& registry);

}  // namespace game
