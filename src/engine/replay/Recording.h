// A recording of one run: what decides it, so that the same build can run it again. The file
// is a header (magic, format version, build id, scene, seed, start clock, the game-wide state and
// the settings store's values, the screen, the runner's script text) and one record per frame: the
// real delta and the wall clock when they changed, the input fed that frame, and every kHashEvery
// frames a hash of the state with a checksum of the bytes since the last one. An end record
// carries the frame count and the end state's hash. Records are written and flushed frame by
// frame, so a run that stops half-way leaves every whole frame it ran.
//
// Little-endian throughout. The reader takes nothing in the file on trust: every length is
// checked against what is left and against a limit, a checksum that does not match refuses the
// file, and a file that ends inside a record is read up to its last whole frame.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/replay/Bytes.h"
#include "engine/store/SettingsStore.h"
#include "host/Screen.h"

namespace engine::replay {

inline constexpr std::uint16_t kFormatVersion = 2;
// Frames between two state hashes: a divergence is named to within this many frames.
inline constexpr long kHashEvery = 16;

// The build that made this program: recordings from any other are refused.
std::string buildId();

// The screen as the game sees it: the size drawn into, full screen or not, and the display's
// own mode and modes (the settings page lists them).
struct ScreenState {
  int width = 0;
  int height = 0;
  bool fullScreen = false;
  host::screen::Resolution desktop;
  std::vector<host::screen::Resolution> modes;
};

struct Header {
  std::string build;
  std::string scene;
  std::uint32_t seed = 1;
  bool mobile = false;
  bool dev = false;
  // The clock as the first frame finds it.
  double gameTime = 0;  // s
  double realTime = 0;  // s
  double physicsTime = 0;
  float timeScale = 1;
  std::int64_t frame = 0;
  std::int64_t physicsSteps = 0;
  std::int64_t wallStart = 0;  // s since the epoch, the wall clock before the first frame
  std::string state;           // the game-wide state, as the runner's dump writes it
  std::vector<SettingsStore::Entry> store;
  ScreenState screen;
  std::string script;  // the runner's input script, for its widget steps; empty: none
};

struct Frame {
  double realDelta = 0;      // s
  std::int64_t wall = 0;     // s since the epoch
  std::size_t eventsAt = 0;  // into Recording::bytes
  std::size_t eventsSize = 0;
  std::optional<std::uint32_t> hash;  // the state after this frame
};

struct Recording {
  Header header;
  std::vector<Frame> frames;
  std::vector<std::uint8_t> bytes;  // the file, which frames' events point into
  // The end record; none when the file ends before it (a run that stopped).
  std::optional<std::uint64_t> endHash;

  std::span<const std::uint8_t> events(const Frame& frame) const {
    return std::span(bytes).subspan(frame.eventsAt, frame.eventsSize);
  }

  // Reads and checks a recording. On a fault, nullopt and one line in `error` naming the file
  // and what is wrong (damaged at byte N, made by another build, …).
  static std::optional<Recording> read(const std::filesystem::path& path, std::string& error);
};

// Writes a recording frame by frame; each record is flushed when written.
class Writer {
 public:
  Writer() = default;
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Creates the file and writes the header; false and the reason when it cannot.
  bool open(const std::filesystem::path& path, const Header& header, std::string& error);
  bool isOpen() const { return file_ != nullptr; }
  // One frame's record. `hash` is written on frames where hashDue(frame) holds.
  void frame(long frame, double realDelta, std::int64_t wall, std::span<const std::uint8_t> events,
             std::uint32_t hash);
  // The end record, then closes the file.
  void end(long frames, std::uint64_t hash);
  // A copy of the recording so far at `path`, closed with the end record of `frames` and
  // `hash` as if the run had ended after the last frame written; this one goes on. False, and
  // why, when the copy cannot be made.
  bool snapshot(const std::filesystem::path& path, long frames, std::uint64_t hash,
                std::string& error) const;
  // False once a write failed.
  bool good() const { return good_; }
  const std::filesystem::path& path() const { return path_; }

  static bool hashDue(long frame) { return frame % kHashEvery == 0; }

 private:
  void write(std::span<const std::uint8_t> bytes);
  Bytes endRecord(long frames, std::uint64_t hash) const;

  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  Bytes record_;           // reused each frame
  std::uint32_t crc_ = 0;  // of the records since the last checksum
  double lastDelta_ = -1;
  std::int64_t lastWall_ = 0;
  bool good_ = true;
};

}  // namespace engine::replay
