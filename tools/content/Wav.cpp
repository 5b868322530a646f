// A canonical 44-byte header (RIFF, "fmt " for PCM, "data") followed by little-endian samples.
#include "Wav.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

// Low byte first: 0x1234 is written as 34 12. Bits above the lowest 16 are dropped.
void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(std::uint8_t(value & 0xff));
  out.push_back(std::uint8_t((value >> 8) & 0xff));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  put16(out, value & 0xffff);
  put16(out, value >> 16);
}

// The array type takes four characters plus the terminator, which isn't written. A tag of another
// length doesn't compile.
void putTag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(tag[i]));
}

}  // namespace

std::vector<std::uint8_t> wavBytes(const Samples& samples, int rate) {
  constexpr std::uint32_t kChannels = 1, kBytesPerSample = 2;
  const auto dataSize = std::uint32_t(samples.size() * kBytesPerSample);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataSize);
  putTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field: 44 − 8 = 36 header bytes, plus the
  // samples.
  put32(out, 36 + dataSize);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, kChannels);
  put32(out, std::uint32_t(rate));
  put32(out, std::uint32_t(rate) * kChannels * kBytesPerSample);  // bytes per second
  put16(out, kChannels * kBytesPerSample);                        // bytes per frame
  put16(out, 8 * kBytesPerSample);                                // bits per sample
  putTag(out, "data");
  put32(out, dataSize);
  for (double s : samples) {
    // Clamping first keeps the result within 16 bits. The scale is symmetric, so −1 becomes
    // −32767, and 0.5 rounds to 16384.
    const long value = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
    // Negative values go out as two's complement: −1 becomes 0xffff.
    put16(out, std::uint32_t(std::uint16_t(std::int16_t(value))));
  }
  return out;
}

}  // namespace content
