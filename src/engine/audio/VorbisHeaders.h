// The comment and setup headers of an Ogg Vorbis stream, measured before stb_vorbis reads them.
// stb_vorbis takes the sizes in them on trust: a comment count it cannot allocate for leaves it
// walking a list it never made, and it sizes a codebook's tables as entries × dimensions in an
// int, which a damaged header (2^24 entries of 2^16 dimensions) overflows into a table too small
// for what it then writes. Real encoders' codebooks hold a few thousand values at most, and a
// game's sounds carry a few short comments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace engine {

// The most values (entries × dimensions) one codebook may hold.
inline constexpr std::uint64_t kMaxCodebookValues = std::uint64_t{1} << 24;
// The largest comment header taken (bytes).
inline constexpr std::size_t kMaxVorbisComments = std::size_t{1} << 20;

struct VorbisHeaders {
  std::size_t commentBytes = 0;  // the comment header's size
};

// False with the reason for a stream whose comment header holds more than its own bytes or more
// than kMaxVorbisComments, or whose setup header has a codebook of more than kMaxCodebookValues
// values. True for anything else, headers cut short or otherwise damaged included: that is the
// decoder's to refuse. `bytes` is a whole Ogg file whose pages are complete.
bool vorbisHeadersFit(std::span<const std::uint8_t> bytes, VorbisHeaders& headers,
                      std::string& error);

}  // namespace engine
