// A JPEG's Huffman tables, checked before stb_image decodes it: stb decodes a scan with whatever
// a table it was never given holds (left-over memory), which ends in an assertion that stops the
// game. Walking the markers costs a pass over the bytes, against a decode that allocates the whole
// picture.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace engine {

// True for bytes that are no JPEG, and for a JPEG whose every scan uses only Huffman tables
// defined before it. False with the reason for a scan that names one never defined ("scan at
// byte 120 uses AC table 0, which the file never defines"). Anything else wrong with the file
// is the decoder's to find.
bool jpegTablesDefined(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace engine
