// Shared pieces of the audio tests: WAV files written on the spot (any sample format, channel
// count and rate, or with a damaged header), and an engine whose assets folder is a fresh
// temporary folder, with a silent audio world whose null backend the tests read back.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioWorld.h"
#include "engine/audio/ClipData.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "host/Audio.h"
#include "host/Registry.h"
#include "host/Scene.h"

#include "LogLines.h"
#include "TempFolder.h"

namespace audiotest {

// How a WAV file's samples are stored.
struct WavSpec {
  int channels = 1;
  int rate = 8000;  // Hz
  int bits = 16;    // 8, 16, 24, 32
  bool floating = false;
  bool extensible = false;
};

inline void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
inline void putTag(std::vector<std::uint8_t>& out, const char* tag) {
  out.insert(out.end(), tag, tag + 4);
}

// One sample (-1..1) in the spec's encoding, appended little-endian.
inline void putSample(std::vector<std::uint8_t>& out, const WavSpec& spec, double value) {
  if (spec.floating && spec.bits == 32) {
    const float f = float(value);
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put32(out, bits);
  } else if (spec.floating) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    put32(out, std::uint32_t(bits));
    put32(out, std::uint32_t(bits >> 32));
  } else if (spec.bits == 8) {
    out.push_back(std::uint8_t(std::lround(value * 127.0) + 128));
  } else {
    const double scale = std::ldexp(1.0, spec.bits - 1) - 1;
    const std::int64_t n = std::llround(value * scale);
    for (int byte = 0; byte < spec.bits / 8; ++byte) out.push_back(std::uint8_t(n >> (8 * byte)));
  }
}

// A whole WAV file: `samples` interleaved, -1..1.
inline std::vector<std::uint8_t> wavBytes(const WavSpec& spec, const std::vector<double>& samples) {
  std::vector<std::uint8_t> data;
  for (double s : samples) putSample(data, spec, s);
  const std::uint16_t tag = spec.floating ? 3 : 1;
  std::vector<std::uint8_t> fmt;
  put16(fmt, spec.extensible ? 0xFFFE : tag);
  put16(fmt, std::uint32_t(spec.channels));
  put32(fmt, std::uint32_t(spec.rate));
  const int block = spec.channels * spec.bits / 8;
  put32(fmt, std::uint32_t(spec.rate * block));
  put16(fmt, std::uint32_t(block));
  put16(fmt, std::uint32_t(spec.bits));
  if (spec.extensible) {
    put16(fmt, 22);
    put16(fmt, std::uint32_t(spec.bits));
    put32(fmt, spec.channels == 2 ? 3 : 4);  // speaker mask
    put16(fmt, tag);
    const std::uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    fmt.insert(fmt.end(), rest, rest + 14);
  }
  std::vector<std::uint8_t> file;
  putTag(file, "RIFF");
  put32(file, std::uint32_t(4 + 8 + fmt.size() + 8 + data.size() + (data.size() & 1)));
  putTag(file, "WAVE");
  putTag(file, "fmt ");
  put32(file, std::uint32_t(fmt.size()));
  file.insert(file.end(), fmt.begin(), fmt.end());
  putTag(file, "data");
  put32(file, std::uint32_t(data.size()));
  file.insert(file.end(), data.begin(), data.end());
  if (data.size() & 1) file.push_back(0);
  return file;
}

// `seconds` of a sine tone at `amplitude`, the same on every channel.
inline std::vector<double> tone(const WavSpec& spec, double seconds, double hertz = 440,
                                double amplitude = 0.8) {
  const long frames = std::lround(seconds * spec.rate);
  std::vector<double> samples;
  for (long i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2 * M_PI * hertz * double(i) / spec.rate);
    for (int c = 0; c < spec.channels; ++c) samples.push_back(v);
  }
  return samples;
}

inline void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::filesystem::path fixtures() {
  return std::filesystem::path(TARNQUIL_FIXTURES) / "audio";
}

// An engine on a temporary assets folder with an audio world of the given output.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::registerAudioKinds(host::registry());
    engine::Log::instance().clear();
    folder_ = std::make_unique<testsupport::TempFolder>("audio");
    engine::EngineOptions options;
    options.assets = folder_->path() / "assets";
    options.storeFile = folder_->path() / "settings.db";
    std::filesystem::create_directories(options.assets);
    engine_ = std::make_unique<engine::Engine>(options);
  }
  void TearDown() override {
    engine_.reset();
    engine::clearClipCache();
    folder_.reset();
  }

  // The audio world; the first call starts it (silent unless asked).
  engine::AudioWorld& world(engine::AudioOutput output = engine::AudioOutput::Silent) {
    if (!world_) {
      auto world = std::make_unique<engine::AudioWorld>(*engine_, output);
      world_ = world.get();
      engine_->adoptService(std::move(world));
    }
    return *world_;
  }
  engine::NullAudioBackend& null() {
    auto* backend = dynamic_cast<engine::NullAudioBackend*>(&world().backend());
    if (!backend) throw std::logic_error("the audio world does not run the null backend");
    return *backend;
  }

  engine::Engine& engine() { return *engine_; }
  // Ends the engine (and its audio world) before the test does.
  void stopEngine() {
    world_ = nullptr;
    engine_.reset();
  }
  std::filesystem::path assets() const { return folder_->path() / "assets"; }
  const std::filesystem::path& folder() const { return folder_->path(); }

  // Writes assets/sounds/NAME and returns it as an asset.
  host::Asset sound(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    writeFile(assets() / "sounds" / name, bytes);
    return host::Asset("sounds/" + name);
  }
  // A mono 8 kHz tone of `seconds`.
  host::Asset toneClip(const std::string& name, double seconds) {
    const WavSpec spec;
    return sound(name, wavBytes(spec, tone(spec, seconds)));
  }
  // An object with a source of `clip`; created (and joined) at once.
  host::AudioSource& source(std::string_view name, const host::Asset& clip = {}) {
    world();
    host::Object object = host::scene::create(name);
    auto& source = object.addComponent<host::AudioSource>();
    source.clip = clip;
    return source;
  }
  // Real seconds in frames of `dt`.
  void run(double seconds, double dt = 0.125) {
    for (double t = 0; t < seconds - 1e-9; t += dt) engine_->runFrame(dt);
  }
  // The null backend's voices that play a clip now.
  std::vector<engine::NullAudioBackend::Voice> activeVoices() {
    std::vector<engine::NullAudioBackend::Voice> active;
    for (int i = 0; i < null().voiceCount(); ++i)
      if (null().voice(i).clip) active.push_back(null().voice(i));
    return active;
  }

 private:
  std::unique_ptr<testsupport::TempFolder> folder_;
  std::unique_ptr<engine::Engine> engine_;
  engine::AudioWorld* world_ = nullptr;
};

}  // namespace audiotest
