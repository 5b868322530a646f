// Input as the game reads it: named buttons and axes ("Fire1", "Horizontal", "Mouse X" …), raw
// keys, the mouse and the pointer. The engine's input step latches everything once per frame
// (before any component's first frame, physics step or frame), so every query in one frame sees
// the same state. A name is held while any source holds it: a bound key or mouse button, a
// gamepad, the headless runner's script, or an on-screen control (which feeds names such as
// "mobileFire1").
//
// Names cost a string lookup only once: keep them as constants,
//   inline const host::input::Name kKick{"Kick"};   ...   if (host::input::pressed(kKick)) ...
// A plain "Kick" also works but looks the text up on every call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "host/Key.h"

namespace host::input {

// A slot in the process-wide name table. Ids never change for the life of the process.
using NameId = std::uint32_t;

// The text of an input name and, after its first use, its slot id. Literal type, cheap to copy.
// Pass it by const reference so that the id is cached in the named constant, not in a copy.
class Name {
 public:
  // Compile time. The id a Name holds until its first use; never a real slot.
  static constexpr NameId kUnresolved = ~NameId{0};

  // Any time, also in constant initialisation. The text must outlive the Name (a literal or a
  // string kept elsewhere); the implicit forms exist for one-off calls with plain text.
  constexpr Name(const char* text) : text_(text) {}
  constexpr Name(std::string_view text) : text_(text) {}
  Name(const std::string& text) : text_(text) {}

  // Any time. The slot of this text; a text never seen before gets a new slot with no device
  // binding. Never fails.
  NameId id() const {
    if (id_ == kUnresolved) id_ = resolve(text_);
    return id_;
  }
  // Any time. The text the Name was made from.
  constexpr std::string_view text() const { return text_; }

  // Any time. The slot for this text, made on first sight. Defined by engine/input next to the
  // name table (process-wide, no engine needed), so engine/core does not forward it.
  static NameId resolve(std::string_view text);

 private:
  std::string_view text_;
  mutable NameId id_ = kUnresolved;
};

// Any time. The names the desktop bindings drive (the engine binds them; game code may add its
// own the same way). Each resolves on first use like any other Name.
inline const Name kHorizontal{"Horizontal"};  // D/Right +1, A/Left −1; pad: left stick
inline const Name kVertical{"Vertical"};      // W/Up +1, S/Down −1; pad: left stick
inline const Name kMouseX{"Mouse X"};         // 0.1 per pixel moved, + right; pad: right stick
inline const Name kMouseY{"Mouse Y"};         // 0.1 per pixel moved, + up; pad: right stick
inline const Name kFire1{"Fire1"};            // left mouse button; pad: right trigger
inline const Name kFire2{"Fire2"};            // right mouse button; pad: left trigger
inline const Name kJump{"Jump"};              // Space; pad: A
inline const Name kCancel{"Cancel"};          // Escape; pad: Start
inline const Name kMlista{"Mlista"};          // Tab; pad: Back
inline const Name kSprint{"Sprint"};          // left Shift; pad: left stick click
inline const Name kCrouch{"Crouch"};          // left Control; pad: B

// Every query below may be called any time and reads the state latched by this frame's input
// step (nothing is held before the first one).

// True while the name is down this frame: a bound key or button is held, a source holds it, or
// its axis value is not 0. False for a name nothing feeds.
bool held(const Name& name);
// True only in the frame the name went down (false for a name nothing feeds).
bool pressed(const Name& name);
// True only in the frame after its last held frame (false for a name nothing feeds).
bool released(const Name& name);
// The name's value: −1..1 for key axes and on-screen and gamepad sticks, unbounded for mouse axes
// (0.1 per pixel moved this frame; a gamepad's right stick pushed fully gives 60 × the frame's
// real seconds), 1 for a held button name; 0 when nothing feeds it.
float axis(const Name& name);

// True while the key or mouse button is down; false for Key::None.
bool keyHeld(Key key);
// True only in the frame the key or mouse button went down; false for Key::None.
bool keyPressed(Key key);
// The kind of device the player last played with, so that prompts can name its buttons.
enum class Device : std::uint8_t { KeyboardMouse, Gamepad };
// The device that last pressed a key or button, moved the mouse or pushed a stick or trigger,
// as of this frame's input step; KeyboardMouse until a game controller does. Scripted and
// on-screen input change nothing.
Device lastDevice();

// True when any keyboard key or mouse button went down this frame.
bool anyKeyPressed();
// True while any keyboard key or mouse button is down.
bool anyKeyHeld();

// How far the mouse moved this frame, in pixels, +x right, +y up; (0, 0) when it did not move
// (or there is no mouse).
glm::vec2 mouseDelta();
// The pointer's position in window pixels, origin at the bottom-left pixel, +y up; its last
// known position while it is outside the window, (0, 0) before it was ever seen.
glm::vec2 pointerPosition();
// True while the primary pointer (the left mouse button) is down.
bool pointerHeld();

// A finger on a touch screen, as this frame's input step latched it.
struct Touch {
  int id = 0;
  glm::vec2 position{0.0f};  // window pixels, origin bottom-left
  glm::vec2 delta{0.0f};     // moved since the last frame
  bool began = false;        // went down this frame
  bool ended = false;        // lifted this frame
};
// The touches of this frame, in the order they went down; 0 on a desktop without a touch
// screen. touch() throws std::out_of_range past the last.
int touchCount();
Touch touch(int index);

}  // namespace host::input
