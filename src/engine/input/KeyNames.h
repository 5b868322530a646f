// The spelling of every host::Key in scene files, input scripts and log lines: one table read
// in both directions, so a name that keyName() prints is always one keyFromName() accepts.
#pragma once

#include <optional>
#include <string_view>

#include "host/Key.h"

namespace engine {

// The key spelled this way: "A".."Z", "Digit0".."Digit9" (or "0".."9"), "Space", "Escape",
// "Tab", "Return", "Backspace", "LeftShift" … "RightAlt", "Up", "Down", "Left", "Right",
// "F1".."F12", "Mouse0".."Mouse2", "None". Case-sensitive; nullopt for any other text.
std::optional<host::Key> keyFromName(std::string_view name);

// The name keyFromName() reads back to this key; "Unknown" for a value outside the enum.
const char* keyName(host::Key key);

}  // namespace engine
