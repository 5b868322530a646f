/*
 * Rebuilds the first three packets of an Ogg file and checks the sizes declared in the second and
 * third before a decoder acts on them. vorbisHeadersFit drives it: firstPackets joins page
 * segments, commentsFit follows the comment lengths, and Bits reads the setup packet's codebooks.
 * That walk must consume exactly what each codebook occupies, since the next one starts at the
 * following bit.
 */
#include "engine/audio/VorbisHeaders.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {

namespace {

// The first `count` packets of the file, put together from its pages' segments in file order;
// fewer when the file has fewer. The decoder reads its headers this way, whatever stream each
// page says it belongs to.
std::vector<std::vector<std::uint8_t>> firstPackets(std::span<const std::uint8_t> bytes,
                                                    std::size_t count) {
  constexpr std::size_t kHeader = 27;
  std::vector<std::vector<std::uint8_t>> packets;
  std::vector<std::uint8_t> packet;
  std::size_t at = 0;
  while (at + kHeader <= bytes.size() && packets.size() < count) {
    const std::size_t segments = bytes[at + 26];
    if (at + kHeader + segments > bytes.size()) break;
    std::size_t body = at + kHeader + segments;
    for (std::size_t i = 0; i < segments && packets.size() < count; ++i) {
      const std::size_t length = bytes[at + kHeader + i];
      if (body + length > bytes.size()) return packets;
      packet.insert(packet.end(), bytes.begin() + std::ptrdiff_t(body),
                    bytes.begin() + std::ptrdiff_t(body + length));
      // A segment under 255 bytes ends the packet: 600 bytes arrive as 255, 255, 90, and 510 as
      // 255, 255, 0. After a full segment `packet` keeps its bytes, even into the next page. One
      // still open at the end of the file is not returned.
      if (length < 255) packets.push_back(std::move(packet)), packet.clear();
      body += length;
    }
    at = body;
  }
  return packets;
}

// Vorbis packs its fields from the lowest bit of each byte up.
class Bits {
 public:
  explicit Bits(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // The next `count` (at most 32) bits; ok() turns false when they run past the end.
  std::uint32_t read(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++bit_) {
      // Running out mid-field drops the bits gathered so far and gives 0, so loops over fields
      // must test ok() as well as their count.
      if (bit_ / 8 >= bytes_.size()) {
        ok_ = false;
        return 0;
      }
      value |= std::uint32_t(bytes_[bit_ / 8] >> (bit_ % 8) & 1) << i;
    }
    return value;
  }
  void skip(std::uint64_t count) {
    if (count > bytes_.size() * 8 - bit_) ok_ = false;
    bit_ += count;
  }
  bool ok() const { return ok_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::uint64_t bit_ = 0;
  bool ok_ = true;
};

int ilog(std::uint32_t value) {
  int bits = 0;
  for (; value; value >>= 1) ++bits;
  return bits;
}

// The largest r with r^dimensions <= entries (the format's lookup1_values).
std::uint64_t lookup1Values(std::uint64_t entries, std::uint64_t dimensions) {
  // The early return keeps the power from overflowing: it is at most `entries` before each
  // multiplication, and `entries` comes from a 24-bit field.
  const auto fits = [&](std::uint64_t r) {
    std::uint64_t power = 1;
    for (std::uint64_t d = 0; d < dimensions; ++d)
      if ((power *= r) > entries) return false;
    return true;
  };
  // For 100 entries of 2 dimensions the search closes on 10, as 11 squared is 121.
  std::uint64_t low = 0, high = entries + 1;  // fits(low), !fits(high)
  while (high - low > 1) {
    const std::uint64_t mid = low + (high - low) / 2;
    (fits(mid) ? low : high) = mid;
  }
  return low;
}

// The comment header: a vendor string and a list of comments, each a 32-bit length and its bytes.
bool commentsFit(std::span<const std::uint8_t> packet, std::string& error) {
  if (packet.size() > kMaxVorbisComments) {
    error = "a Vorbis comment header of " + std::to_string(packet.size()) + " bytes, more than " +
            std::to_string(kMaxVorbisComments) + " a sound may carry";
    return false;
  }
  // Skips the type byte and "vorbis", which startsHeader has already matched. From here `at` never
  // passes the packet's end, so the remaining-size subtractions below cannot wrap.
  std::size_t at = 7;
  const auto length = [&]() -> std::uint64_t {
    // Fewer than four bytes left gives the largest value, which exceeds whatever remains, so the
    // callers' one comparison refuses this case too.
    if (packet.size() - at < 4) return ~std::uint64_t{0};
    const std::uint64_t value = std::uint64_t(packet[at]) | std::uint64_t(packet[at + 1]) << 8 |
                                std::uint64_t(packet[at + 2]) << 16 |
                                std::uint64_t(packet[at + 3]) << 24;
    at += 4;
    return value;
  };
  const auto damaged = [&] {
    error = "a damaged Vorbis comment header (a length beyond its bytes)";
    return false;
  };
  const std::uint64_t vendor = length();
  if (vendor > packet.size() - at) return damaged();
  at += std::size_t(vendor);
  const std::uint64_t comments = length();
  // Each comment takes at least its 4-byte length, so 10 bytes left allow 2 comments at most.
  if (comments > (packet.size() - at) / 4) return damaged();
  for (std::uint64_t i = 0; i < comments; ++i) {
    const std::uint64_t size = length();
    if (size > packet.size() - at) return damaged();
    at += std::size_t(size);
  }
  return true;
}

bool startsHeader(const std::vector<std::uint8_t>& packet, std::uint8_t type) {
  static constexpr std::uint8_t kVorbis[] = {'v', 'o', 'r', 'b', 'i', 's'};
  return packet.size() >= 7 && packet[0] == type &&
         std::equal(kVorbis, kVorbis + sizeof kVorbis, packet.begin() + 1);
}

}  // namespace

bool vorbisHeadersFit(std::span<const std::uint8_t> bytes, VorbisHeaders& headers,
                      std::string& error) {
  const auto packets = firstPackets(bytes, 3);
  if (packets.size() < 2 || !startsHeader(packets[1], 3)) return true;
  headers.commentBytes = packets[1].size();
  if (!commentsFit(packets[1], error)) return false;
  if (packets.size() < 3 || !startsHeader(packets[2], 5)) return true;
  const std::vector<std::uint8_t>& setup = packets[2];
  constexpr std::size_t kSetup = 7;
  Bits bits{std::span(setup).subspan(kSetup)};
  const std::uint32_t codebooks = bits.read(8) + 1;
  for (std::uint32_t book = 0; book < codebooks && bits.ok(); ++book) {
    if (bits.read(24) != 0x564342) return true;
    const std::uint64_t dimensions = bits.read(16), entries = bits.read(24);
    if (dimensions * entries > kMaxCodebookValues) {
      error = "a Vorbis codebook of " + std::to_string(entries) + " entries × " +
              std::to_string(dimensions) + " dimensions, more than a sound has";
      return false;
    }
    if (bits.read(1)) {  // ordered: runs of entries, each one code length longer
      bits.read(5);
      // Each run length is read in just enough bits for the entries left: 4 bits when 8 are left.
      // A run of zero still uses up bits, so the loop ends at the packet's end at the latest.
      for (std::uint64_t entry = 0; entry < entries && bits.ok();)
        entry += bits.read(ilog(std::uint32_t(entries - entry)));
    } else {
      const bool sparse = bits.read(1);
      for (std::uint64_t entry = 0; entry < entries && bits.ok(); ++entry)
        if (!sparse || bits.read(1)) bits.read(5);
    }
    const std::uint32_t lookup = bits.read(4);
    if (lookup == 1 || lookup == 2) {
      bits.skip(64);  // minimum, delta
      const std::uint32_t valueBits = bits.read(4) + 1;
      bits.read(1);
      // For 81 entries of 4 dimensions, lookup 1 stores 3 values (3^4 = 81) where lookup 2 stores
      // 324.
      const std::uint64_t values =
          lookup == 1 ? lookup1Values(entries, dimensions) : entries * dimensions;
      bits.skip(values * valueBits);
    } else if (lookup != 0) {
      return true;
    }
  }
  return true;
}

}  // namespace engine
