// Counting the engine log's lines that contain a text, for tests that expect a message.
#pragma once

#include <string_view>

#include "engine/platform/Log.h"

namespace testsupport {

inline int logLinesContaining(std::string_view text) {
  int n = 0;
  for (const auto& line : engine::Log::instance().lines())
    if (line.text.find(text) != std::string_view::npos) ++n;
  return n;
}

}  // namespace testsupport
