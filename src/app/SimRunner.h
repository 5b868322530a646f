// Running a scene without a window: the one path both programs take from a command line to
// frames. SimRunner registers the game, reads the input script, starts the engine with its
// store, loads the scene and opens the output files — refusing bad input before the first
// frame — then runs frames one at a time, writing a trace line after each, and writes the dump
// at the end. The caller decides how frames are paced: tarnquil-sim runs a fixed step as fast as
// it can, the desktop program sleeps to real time. What a run produces goes to its files, the
// stream given for messages and the engine's log, so a test can run one in-process after
// another.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "engine/replay/Recorder.h"
#include "engine/store/StoreLock.h"
#include "host/Time.h"

#include "app/InputScript.h"
#include "app/Options.h"

namespace engine {
class Engine;
}

namespace app {

// Where the runner's wall clock starts: 2026-06-01 12:00:00 UTC.
inline constexpr host::time::WallTime kRunnerClockStart{1780315200};

struct RunConfig {
  std::string program = "tarnquil-sim";  // starts every message of the runner's own
  std::string scene;
  std::filesystem::path assets;  // empty: the game's assets folder
  std::filesystem::path input;   // empty: no script
  enum class Store { Temporary, UserDefault, File };
  Store store = Store::Temporary;
  std::filesystem::path storeFile;  // Store::File
  std::uint32_t seed = 1;
  bool mobile = false;
  bool dev = false;
  bool soundDevice = false;  // plays through the sound card (the desktop game); else silent
  // The system's wall clock (the desktop game); else a clock that starts at a fixed moment and
  // runs with the run's real seconds, so that runs repeat and a scene waiting a minute of wall
  // time waits a minute of frames.
  bool systemClock = false;
  std::filesystem::path dump;    // empty: none
  std::filesystem::path trace;   // empty: none
  std::filesystem::path record;  // empty: the run is not recorded
  // A recording to run again, which outlives the runner: scene, seed and flags come from its
  // header (fromReplay), the store is a temporary one seeded from it, and each frame is given
  // its recorded input (replayFrame()).
  const engine::replay::Recording* replay = nullptr;
  // The desktop game's: every run of a level is recorded into this folder; empty: none.
  std::filesystem::path levelRecordings;
  // Called once the engine and its services stand, before the first scene loads: the desktop
  // game plugs its window and renderer in here, so that what the scene does at creation (the
  // frame rate, the screen's modes, the cursor) meets the real screen.
  std::function<void(engine::Engine&)> beforeFirstScene;

  // Runs `replay`: its scene, seed and flags, a temporary store seeded from it, its input.
  RunConfig& replaying(const engine::replay::Recording& replay);

  static RunConfig fromSim(const SimOptions& options);
  static RunConfig fromReplay(const SimOptions& options, const engine::replay::Recording& replay);
};

class SimRunner {
 public:
  SimRunner(RunConfig config, std::ostream& messages);
  ~SimRunner();
  SimRunner(const SimRunner&) = delete;
  SimRunner& operator=(const SimRunner&) = delete;

  // Takes the run's settings store: a temporary folder, or the store file, which one game at a
  // time may own. kExitOk, or kExitFailed after one line on the message stream (another game
  // owns the file). start() does this when the caller has not; the desktop game does it before
  // it opens its window, so that a second start opens none.
  int claimStore();
  // Everything before the first frame. kExitOk, or the exit status after one line on the
  // message stream: the store taken (claimStore()), a bad script or scene (its
  // "path:line:column: reason"), an output file that cannot be opened.
  int start();
  // One frame of `realDelta` seconds and its trace line; kExitOk or kExitFailed. After start().
  int frame(double realDelta);
  // With a replay: frame `index` (from 0) of the recording. kExitOk, or kExitBadInput after
  // one line when its input is damaged. `agrees` tells whether the state after it matches the
  // recorded hash, when the recording holds one for that frame.
  int replayFrame(std::size_t index, std::optional<bool>& agrees);
  // Writes the dump and closes the files; kExitOk or kExitFailed.
  int finish();

  // After a successful start().
  engine::Engine& engine() { return *engine_; }
  const InputScript& script() const { return script_; }
  // The desktop game's recordings of its levels; nullptr when it keeps none.
  engine::replay::LevelRecordings* levelRecordings() { return levels_; }

 private:
  int cannotWrite(const std::filesystem::path& path, const char* what);

  // A folder for the temporary store, removed with everything SQLite put in it.
  class TempFolder {
   public:
    ~TempFolder();
    bool make(std::string& reason);
    const std::filesystem::path& path() const { return path_; }

   private:
    std::filesystem::path path_;
  };

  RunConfig config_;
  std::ostream& messages_;
  InputScript script_;
  // Declared before the engine so that the store's file is closed before its folder goes, and
  // before its lock is let go.
  std::optional<TempFolder> tempStore_;
  std::optional<engine::StoreLock> storeLock_;
  std::filesystem::path storeFile_;  // once claimed
  std::unique_ptr<engine::Engine> engine_;
  std::ofstream trace_;
  std::ofstream dump_;
  engine::replay::Recorder recorder_;
  std::optional<engine::replay::Replayer> replayer_;
  std::string replayError_;  // a fault the replayed input met in the frame that ran
  engine::replay::LevelRecordings* levels_ = nullptr;
};

// tarnquil-sim as a function: the arguments after the program's name; usage goes to `out`,
// every fault to `err`. Returns the exit status.
int simMain(std::span<const std::string> args, std::ostream& out, std::ostream& err);

}  // namespace app
