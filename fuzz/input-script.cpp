// The runner's input script (--input), read from a file as tarnquil-sim reads it, with the
// engine's and the game's component kinds registered so that "call" steps are checked too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/services/StandardServices.h"
#include "game/RegisterGame.h"
#include "host/Registry.h"

#include "FuzzFile.h"
#include "FuzzLog.h"
#include "app/InputScript.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  engine::registerEngineKinds(host::registry());
  game::registerGame(host::registry());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::writeScratch("script.json", data, size);
  std::string error;
  (void)app::InputScript::load(file, error);
  return 0;
}
