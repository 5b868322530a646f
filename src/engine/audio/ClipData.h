// Decoded sound as the audio world keeps it: interleaved 16-bit samples, mono or stereo, at the
// file's own rate. Every decoder turns its input into this form, so the backends only ever see
// one sample format. Decoding checks every size a file gives against the bytes it has: a damaged
// file is an error message, never a read outside the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/References.h"

namespace host {

struct ClipData {
  std::vector<std::int16_t> samples;  // interleaved, frames × channels
  int channels = 0;                   // 1 or 2
  int rate = 0;                       // Hz
  host::Asset asset;                  // what it was loaded from
  std::uint64_t serial = 0;           // unique per decoded clip in this process

  std::size_t frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }
  double length() const { return rate > 0 ? double(frames()) / rate : 0.0; }  // s
};

}  // namespace host

namespace engine {

// The highest sample rate a clip may have (Hz).
constexpr int kMaxClipRate = 384000;

// WAV (RIFF PCM 8/16/24/32-bit, IEEE float 32/64-bit, plain or extensible) or Ogg Vorbis bytes,
// told apart by their first bytes. False with `error` saying what is wrong; `out` is then left
// in an unspecified state. The serial and asset are the caller's.
bool decodeSound(std::span<const std::uint8_t> bytes, host::ClipData& out, std::string& error);

// Forgets every clip AudioClip::load has decoded or refused (tests).
void clearClipCache();

}  // namespace engine
