// Recording a run and running a recording again, on the engine's side. A Recorder takes the
// header from the engine as a scene is about to load, watches the input step through its
// InputLog and writes one record after every frame. A Replayer puts an engine in the state a
// header describes, gives each frame its recorded delta, wall clock and input, and compares the
// state hashes the recording carries. LevelRecordings is the desktop game's use: every run of a
// level (a scene with an object tagged "Player") goes to a file of its own in a folder that
// keeps the last few.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/replay/InputLog.h"
#include "engine/replay/Recording.h"

namespace engine::replay {

// The game-wide state as JSON text, and back: a value that cannot be read back (a reference)
// keeps what it holds.
std::string stateText();
void restoreState(std::string_view text);

// The header of a run of `scene` that starts from the engine as it stands now.
Header headerOf(const Engine& engine, std::string_view scene);

class Recorder {
 public:
  ~Recorder();
  // Opens the file and starts watching the engine's input; the next frame is the first recorded.
  bool start(Engine& engine, const std::filesystem::path& path, const Header& header,
             std::string& error);
  bool recording() const { return writer_.isOpen(); }
  // After each frame: that frame's record.
  void afterFrame(const Engine& engine);
  // The end record (the state as it stands) and the file closed.
  void finish(const Engine& engine);
  // A copy of the recording up to the last frame recorded, ended there with the state as it
  // stands (Writer::snapshot); the recording goes on.
  bool snapshot(const Engine& engine, const std::filesystem::path& path, std::string& error) const;
  const std::filesystem::path& path() const { return writer_.path(); }
  bool good() const { return writer_.good(); }

 private:
  void detach();

  Engine* engine_ = nullptr;
  Writer writer_;
  InputLog log_;
  long startFrame_ = 0;  // the engine's frame count when it started
};

class Replayer {
 public:
  explicit Replayer(const Recording& recording) : recording_(recording) {}
  ~Replayer();
  Replayer(const Replayer&) = delete;
  Replayer& operator=(const Replayer&) = delete;

  // Before the scene loads: the store's values, the game-wide state, the clock, the wall clock
  // and, without a window, the screen the header holds. From then on each file a request reads
  // is compared with what the recorded run read.
  void restore(Engine& engine);
  // How many frames it holds.
  std::size_t frames() const { return recording_.frames.size(); }
  // The delta frame `index` (from 0) ran with; pins the wall clock to that frame's.
  double beginFrame(std::size_t index) const;
  // In that frame's input step: its recorded input, and without a window the screen's size as
  // the recorded frame saw it. False, and why, on input that is damaged.
  bool feed(std::size_t index, Engine& engine, std::string& error);
  // What the last frame found different from the recorded run outside its state (a streaming
  // file that is not the one read then), one line each; cleared by the next feed.
  const std::vector<std::string>& notes() const { return notes_; }
  // After it: whether the state agrees with the recorded hash; nullopt when none was recorded.
  std::optional<bool> check(std::size_t index, const Engine& engine) const;
  const Recording& recording() const { return recording_; }

 private:
  void fileRead(std::string_view path, std::span<const std::uint8_t> bytes, bool succeeded);

  const Recording& recording_;
  InputPlayback playback_;
  Engine* engine_ = nullptr;
  std::size_t filesSeen_ = 0;  // of the frame's recorded reads
  bool screenSet_ = false;     // the headless display shows the recorded screen
  std::vector<std::string> notes_;
};

class LevelRecordings : public Service {
 public:
  static constexpr std::size_t kKept = 10;

  LevelRecordings(Engine& engine, std::filesystem::path folder);
  ~LevelRecordings() override;

  void beforeSceneLoad(std::string_view scene) override;
  void sceneLoaded() override;
  // The program calls this after each frame.
  void afterFrame();
  // Ends the recording of the level that runs (the program is closing).
  void finish();
  // A copy of the level's recording so far, ended at the last frame (Recorder::snapshot).
  // False, and why, when no level is being recorded or the copy cannot be made.
  bool snapshot(const std::filesystem::path& path, std::string& error) const;
  const std::filesystem::path& folder() const { return folder_; }

 private:
  void prune();

  Engine& engine_;
  std::filesystem::path folder_;
  Recorder recorder_;
  std::optional<Header> pending_;  // taken before a load, used if the scene is a level
  long sequence_ = 0;
};

}  // namespace engine::replay
