// The input a frame was fed, as bytes in a recording, and fed again from them. InputLog watches
// the input step's outside sources and writes one short event per feed; a name is written as
// text the first time a recording uses it and by its number in the recording from then on, since
// the name table's own numbers depend on the order a process first met the names.
// A source that sets an axis to 0 every frame it has nothing to say (a controller's sticks) is
// written only when the value changes from something else: feeding 0 again changes nothing.
// InputPlayback reads a frame's events back into the input in the order they were fed.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/replay/Bytes.h"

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

 private:
  void name(NameId id);

  Bytes bytes_;
  // The last value each source fed each name's axis, by name id, and the controller's stick.
  std::vector<std::array<float, kInputSourceCount>> axes_;
  glm::vec2 stick_{0.0f};
  std::vector<std::int32_t> numbers_;  // by name id: its number in the recording, or -1
  std::int32_t nextNumber_ = 0;
};

class InputPlayback {
 public:
  // Feeds one frame's events to `input`. False, and what is wrong in `error`, on events that
  // do not decode; what came before them has been fed.
  bool feed(std::span<const std::uint8_t> events, Input& input, std::string& error);

 private:
  std::vector<NameId> names_;  // by number in the recording
};

}  // namespace engine::replay
