// The input a frame was fed, as bytes in a recording, and fed again from them. InputLog watches
// the input step's outside sources and writes one short event per feed; a name is written as
// text the first time a recording uses it and by its number in the recording from then on, since
// the name table's own numbers depend on the order a process first met the names.
// A source that sets an axis to 0 every frame it has nothing to say (a controller's sticks) is
// written only when the value changes from something else: feeding 0 again changes nothing.
// Two things from outside that are not input go in with it: the screen's size and full-screen
// state when they change (what the frame saw once its input was in), and the outcome of each
// streaming file a request read (its path, size and checksum, not its bytes).
// InputPlayback reads a frame's events back into the input in the order they were fed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"
#include "engine/replay/Bytes.h"

namespace engine {
class Engine;
}

namespace engine::replay {

class InputLog : public InputObserver {
 public:
  // This frame's events so far; clear() before each frame.
  const Bytes& bytes() const { return bytes_; }
  void clear() { bytes_.clear(); }

  void keyDown(host::Key key, InputSource source) override;
  void keyUp(host::Key key, InputSource source) override;
  void mouse(float dx, float dy) override;
  void wheel(float steps) override;
  void pointer(glm::vec2 position) override;
  void touchDown(int id, glm::vec2 position) override;
  void touchMoved(int id, glm::vec2 position) override;
  void touchUp(int id) override;
  void releaseAll(InputSource source) override;
  void padButtonDown(PadButton button, InputSource source) override;
  void padButtonUp(PadButton button, InputSource source) override;
  void padStick(glm::vec2 stick) override;
  void hold(NameId name, InputSource source) override;
  void release(NameId name, InputSource source) override;
  void tap(NameId name) override;
  void axis(NameId name, float value, InputSource source) override;

  // The screen of `engine`'s display, as the recording starts; each frame once its input is in
  // writes a change from the last.
  void watchScreen(const Engine* engine, glm::ivec2 size, bool fullScreen);
  void inputFed() override;
  void fileRead(std::string_view path, std::span<const std::uint8_t> bytes, bool succeeded);

 private:
  void name(NameId id);

  Bytes bytes_;
  // The last value each source fed each name's axis, by name id, and the controller's stick.
  std::vector<std::array<float, kInputSourceCount>> axes_;
  glm::vec2 stick_{0.0f};
  std::vector<std::int32_t> numbers_;  // by name id: its number in the recording, or -1
  std::int32_t nextNumber_ = 0;
  const Engine* screenOf_ = nullptr;
  glm::ivec2 screenSize_{0};
  bool fullScreen_ = false;
};

// What a recorded frame read from the streaming folder.
struct FileRead {
  std::string path;
  bool succeeded = false;
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  friend bool operator==(const FileRead&, const FileRead&) = default;
};
FileRead fileReadOf(std::string_view path, std::span<const std::uint8_t> bytes, bool succeeded);

struct ScreenChange {
  glm::ivec2 size{0};
  bool fullScreen = false;
};

class InputPlayback {
 public:
  // Feeds one frame's events to `input`. False, and what is wrong in `error`, on events that
  // do not decode; what came before them has been fed. The frame's screen change and file
  // reads are kept for screen() and files() until the next feed.
  bool feed(std::span<const std::uint8_t> events, Input& input, std::string& error);
  const std::optional<ScreenChange>& screen() const { return screen_; }
  const std::vector<FileRead>& files() const { return files_; }

 private:
  std::vector<NameId> names_;  // by number in the recording
  std::optional<ScreenChange> screen_;
  std::vector<FileRead> files_;
};

}  // namespace engine::replay
