#include "engine/render/JpegTables.h"

#include <array>
#include <cstddef>

namespace engine {

namespace {

constexpr std::uint8_t kDht = 0xc4, kSos = 0xda, kEoi = 0xd9;

bool progressiveFrame(std::uint8_t marker) {
  return marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
}
bool frameMarker(std::uint8_t marker) {
  return marker >= 0xc0 && marker <= 0xcf && marker != kDht && marker != 0xc8 && marker != 0xcc;
}
// Markers without a length: RSTn, TEM.
bool standalone(std::uint8_t marker) {
  return (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01;
}

}  // namespace

bool jpegTablesDefined(std::span<const std::uint8_t> bytes, std::string& error) {
  if (bytes.size() < 2 || bytes[0] != 0xff || bytes[1] != 0xd8) return true;
  // defined[0] the DC tables, defined[1] the AC tables, by table number.
  std::array<std::array<bool, 4>, 2> defined{};
  bool progressive = false;
  std::size_t at = 2;
  const std::size_t size = bytes.size();
  while (at + 1 < size) {
    if (bytes[at] != 0xff) {
      // Entropy-coded data after a scan: on to the next marker that is not a stuffed zero or
      // a restart.
      ++at;
      continue;
    }
    const std::uint8_t marker = bytes[at + 1];
    if (marker == 0xff) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x00 || standalone(marker)) {
      at += 2;
      continue;
    }
    if (marker == kEoi) return true;
    if (at + 4 > size) return true;
    const std::size_t length = std::size_t(bytes[at + 2]) << 8 | bytes[at + 3];
    const std::size_t begin = at + 4, end = at + 2 + length;
    if (length < 2 || end > size) return true;  // the decoder refuses a cut segment
    if (frameMarker(marker)) progressive = progressiveFrame(marker);
    if (marker == kDht) {
      for (std::size_t p = begin; p + 17 <= end;) {
        const unsigned kind = bytes[p] >> 4, number = bytes[p] & 15;
        std::size_t codes = 0;
        for (std::size_t i = 1; i <= 16; ++i) codes += bytes[p + i];
        if (kind < 2 && number < 4) defined[kind][number] = true;
        p += 17 + codes;
      }
    }
    if (marker == kSos && length >= 3) {
      const std::size_t components = bytes[begin];
      const std::size_t spectral = begin + 1 + 2 * components;  // Ss, then Se, then Ah/Al
      if (spectral + 3 <= end) {
        const bool dcScan = bytes[spectral] == 0;
        const bool refining = (bytes[spectral + 2] >> 4) != 0;
        // Baseline scans use both tables; a progressive scan uses its DC tables in a first DC
        // scan and its AC tables in an AC scan, and a DC refinement none.
        const bool usesDc = !progressive || (dcScan && !refining);
        const bool usesAc = !progressive || !dcScan;
        for (std::size_t c = 0; c < components; ++c) {
          const std::uint8_t tables = bytes[begin + 2 + 2 * c];
          for (int kind = 0; kind < 2; ++kind) {
            if (!(kind == 0 ? usesDc : usesAc)) continue;
            const unsigned number = kind == 0 ? tables >> 4 : tables & 15;
            if (number < 4 && defined[kind][number]) continue;
            error = "scan at byte " + std::to_string(at) + " uses " + (kind == 0 ? "DC" : "AC") +
                    " table " + std::to_string(number) + ", which the file never defines";
            return false;
          }
        }
      }
    }
    at = end;
  }
  return true;
}

}  // namespace engine
