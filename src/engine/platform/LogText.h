// Text from outside the game — a requested path, a web address — as a log line shows it: in
// double quotes, with control characters, backslashes and quotes written as \xNN and anything
// past a line's worth cut off, so that what it holds can neither forge a line of its own nor
// garble the terminal. Other bytes, UTF-8 names among them, stay as they are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::size_t kLogTextLimit = 200;  // characters shown

std::string quotedForLog(std::string_view text);

}  // namespace engine
