// Sounds: the decoder every clip goes through (WAV, Ogg Vorbis).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/audio/ClipData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  host::ClipData clip;
  std::string error;
  if (engine::decodeSound(std::span(data, size), clip, error)) {
    // What the backends rely on: one or two channels, a rate they take, whole frames.
    if (clip.channels < 1 || clip.channels > 2 || clip.rate < 1 ||
        clip.rate > engine::kMaxClipRate || clip.samples.size() % std::size_t(clip.channels) != 0)
      __builtin_trap();
  }
  return 0;
}
