// WAV files as the game plays them: RIFF, 16-bit signed PCM, one channel.
#pragma once

#include <cstdint>
#include <vector>

#include "Sounds.h"

namespace content {

// The bytes of a WAV file holding `samples` (−1..1, clipped beyond) at `rate` Hz.
std::vector<std::uint8_t> wavBytes(const Samples& samples, int rate = kSampleRate);

}  // namespace content
