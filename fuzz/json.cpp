// The JSON reader every scene, template, input script and animation file goes through.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/json/JsonDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::json::Document document =
      engine::json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!document.ok()) {
    // The message every caller prints, so that its formatting sees the same faults.
    (void)engine::json::formatError("fuzz.json", document.error().position,
                                    document.error().reason);
  }
  return 0;
}
