// OpenAL Soft's wave driver standing in for a sound card: the mixed sound goes to a WAV file
// that a test reads back, cut into the stretches of sound between silences. OpenAL Soft picks
// its driver and reads its configuration once, at the first device call of the process, so a
// suite installs the driver before any such call (CTest runs every test in a process of its
// own).
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

// Writes a configuration into `folder` that sends stereo 32-bit float at `rate` Hz to
// `output`, and points OpenAL Soft at it.
inline void installWaveDriver(const std::filesystem::path& folder,
                              const std::filesystem::path& output, int rate) {
  const std::filesystem::path conf = folder / "alsoft.conf";
  std::ofstream(conf) << "[general]\nchannels = stereo\nsample-type = float32\nfrequency = " << rate
                      << "\nhrtf = false\n[wave]\nfile = " << output.string() << "\n";
  setenv("ALSOFT_DRIVERS", "wave", 1);
  setenv("ALSOFT_CONF", conf.c_str(), 1);
}

// The driver's output: interleaved stereo float frames, after checking the header says so
// (`error` says what is wrong otherwise).
inline std::vector<float> readMix(const std::filesystem::path& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  auto le16 = [&](std::size_t at) { return unsigned(bytes[at] | bytes[at + 1] << 8); };
  auto le32 = [&](std::size_t at) { return le16(at) | le16(at + 2) << 16; };
  std::vector<float> samples;
  bool stereoFloat = false;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id(bytes.begin() + long(at), bytes.begin() + long(at) + 4);
    const std::size_t size = std::min<std::size_t>(le32(at + 4), bytes.size() - at - 8);
    if (id == "fmt ") {
      const unsigned tag = le16(at + 8) == 0xFFFE ? le16(at + 8 + 24) : le16(at + 8);
      stereoFloat = tag == 3 && le16(at + 10) == 2 && le16(at + 22) == 32;
    } else if (id == "data") {
      samples.resize(size / 4);
      std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 4);
    }
    at += 8 + size + (size & 1);
  }
  if (!stereoFloat) error = "the mix in " + path.string() + " is not stereo 32-bit float";
  return samples;
}

// A stretch of sound in the mix, between stretches of silence.
struct Stretch {
  double start = 0;    // s into the mix
  double seconds = 0;  // how long it lasts
  float peakLeft = 0, peakRight = 0;
};

// The stretches of `mix` (stereo at `rate` Hz), parted by at least 10 ms of silence.
inline std::vector<Stretch> stretches(const std::vector<float>& mix, int rate) {
  constexpr float kSilence = 1e-3f;  // -60 dB
  const std::size_t gap = std::size_t(rate / 100);
  std::vector<Stretch> found;
  std::size_t begin = 0, lastLoud = 0;
  bool inside = false;
  const auto close = [&](std::size_t end) {
    Stretch s;
    s.start = double(begin) / rate;
    s.seconds = double(end - begin) / rate;
    for (std::size_t f = begin; f < end; ++f) {
      s.peakLeft = std::max(s.peakLeft, std::abs(mix[2 * f]));
      s.peakRight = std::max(s.peakRight, std::abs(mix[2 * f + 1]));
    }
    found.push_back(s);
  };
  for (std::size_t f = 0; f < mix.size() / 2; ++f) {
    const bool loud = std::abs(mix[2 * f]) > kSilence || std::abs(mix[2 * f + 1]) > kSilence;
    if (loud && !inside) {
      inside = true;
      begin = f;
    }
    if (loud) lastLoud = f;
    if (inside && !loud && f - lastLoud > gap) {
      inside = false;
      close(lastLoud + 1);
    }
  }
  if (inside) close(lastLoud + 1);
  return found;
}

// The pitch of a tone in the left channel of `mix` between `from` and `to` (s into the mix),
// from how often it crosses zero there.
inline double pitch(const std::vector<float>& mix, int rate, double from, double to) {
  const std::size_t first = std::size_t(from * rate), last = std::size_t(to * rate);
  int crossings = 0;
  for (std::size_t f = first + 1; f < last && 2 * f < mix.size(); ++f)
    if ((mix[2 * f - 2] < 0) != (mix[2 * f] < 0)) ++crossings;
  return crossings / (2 * (to - from));
}

}  // namespace testsupport
