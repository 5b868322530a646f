// The engine's input state behind host::input. Sources feed it during the input step — devices
// (keyboard and mouse through SDL), game controllers, the headless runner's script, on-screen
// controls — and latch() then turns everything fed so far into one state per key and per name,
// with pressed and released edges against the previous frame. Every query until the next input
// step reads that latched state, so all components of a frame agree.
//
// Each source's holds are kept apart: a key up from the script never releases a key the
// keyboard holds, and a lost window focus releases only the devices. A press that comes and
// goes inside one frame still counts as held for that frame, so a quick click is never lost.
//
// Names are slots of the process-wide NameTable. Bindings map keys, key pairs and mouse motion
// onto names; the desktop ones are built in and a name with no binding is fed only by name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/NameTable.h"
#include "host/Input.h"
#include "host/Key.h"

namespace engine {

enum class InputSource : std::uint8_t {
  Device,    // keyboard and mouse, through the SDL translation
  Script,    // the headless runner's input script
  Controls,  // on-screen controls (mobile joystick and buttons)
  Gamepad,   // game controllers, through SdlGamepad (sticks as axes, buttons as holds)
};
inline constexpr std::size_t kInputSourceCount = 4;
static_assert(static_cast<std::size_t>(InputSource::Gamepad) + 1 == kInputSourceCount);
static_assert(kInputSourceCount <= 8, "holds are kept as one bit per source in a byte");

enum class MouseAxis : std::uint8_t { X, Y };

enum class PadButton : std::uint8_t;

// Sees every feed made while it is attached: the engine attaches a recording's observer around
// the input step's outside sources (devices, controllers, the runner's script), so what a run
// was given can be given again. Feeds the frame derives itself (on-screen controls, a freed
// cursor's pointer) happen outside that window and are made again by the replayed frame.
class InputObserver {
 public:
  virtual ~InputObserver() = default;
  virtual void keyDown(host::Key key, InputSource source) = 0;
  virtual void keyUp(host::Key key, InputSource source) = 0;
  virtual void mouse(float dx, float dy) = 0;
  virtual void wheel(float steps) = 0;
  virtual void pointer(glm::vec2 position) = 0;
  virtual void touchDown(int id, glm::vec2 position) = 0;
  virtual void touchMoved(int id, glm::vec2 position) = 0;
  virtual void touchUp(int id) = 0;
  virtual void releaseAll(InputSource source) = 0;
  virtual void padButtonDown(PadButton button, InputSource source) = 0;
  virtual void padButtonUp(PadButton button, InputSource source) = 0;
  virtual void padStick(glm::vec2 stick) = 0;
  virtual void hold(NameId name, InputSource source) = 0;
  virtual void release(NameId name, InputSource source) = 0;
  virtual void tap(NameId name) = 0;
  virtual void axis(NameId name, float value, InputSource source) = 0;
  // Once a frame, when the feeder is done: what else came in from outside with the input (the
  // screen as the window now reports it) can be taken then.
  virtual void inputFed() {}
};

// The game-controller buttons the widget world navigates menus by, read raw beside the names
// the same buttons feed for play (A is also "Jump", B "Crouch"), so a level plays the same.
enum class PadButton : std::uint8_t { A, B, Up, Down, Left, Right };  // Up … Right: the D-pad
inline constexpr std::size_t kPadButtonCount = 6;
static_assert(static_cast<std::size_t>(PadButton::Right) + 1 == kPadButtonCount);

class Input {
 public:
  // Mouse axes move by this much per pixel of motion.
  static constexpr float kMouseAxisPerPixel = 0.1f;
  // The most mouse motion one frame takes along each axis, in pixels: more than any mouse
  // reports in the longest frame (a third of a second), yet far enough from a float's limit
  // that a look built from it (motion × sensitivity × smoothing gains) stays finite.
  static constexpr float kMaxMouseMotion = 1e7f;
  // The largest axis value a source may set, either way: what the mouse limit gives a mouse
  // axis. Sticks and keys give ±1.
  static constexpr float kMaxAxis = kMaxMouseMotion * kMouseAxisPerPixel;

  // Starts with the desktop bindings (bindDesktopDefaults) and nothing held.
  Input();

  // --- Frame protocol: beginFrame(), then the sources feed, then latch().

  // Forgets this frame's edges, mouse motion and short presses, ready for new events.
  void beginFrame();
  // Computes every key's and name's state from all sources, and the edges against the previous
  // latch.
  void latch();

  // Every feed from now on is shown to `observer` too, until it is set to nullptr.
  void observe(InputObserver* observer) { observer_ = observer; }

  // --- Bindings. They take effect at the next latch(); a name may have any number of them.

  // The name is held while the key is.
  void bindButton(NameId name, host::Key key);
  // The name's axis is +1 while a positive key is held, −1 while a negative one is, 0 when keys
  // of both directions (or none) are held. Key::None leaves that direction unbound.
  void bindAxisKeys(NameId name, host::Key positive, host::Key negative);
  // The name's axis is this frame's mouse motion along the axis (+ right, + up) × perPixel.
  void bindMouseAxis(NameId name, MouseAxis axis, float perPixel);
  void clearBindings();
  // "Horizontal", "Vertical", "Mouse X", "Mouse Y", "Fire1", "Fire2", "Jump", "Cancel",
  // "Mlista", "Sprint", "Crouch" (see host/Input.h for the keys).
  void bindDesktopDefaults();

  // --- Feeding keys and the mouse. Key::None is ignored; an invalid key is logged and ignored.

  void keyDown(host::Key key, InputSource source = InputSource::Device);
  void keyUp(host::Key key, InputSource source = InputSource::Device);
  // Mouse motion in pixels, +x right, +y up; adds up until the next beginFrame(), held within
  // ±kMaxMouseMotion. Motion that is not finite is logged and ignored.
  void addMouse(float dx, float dy);
  // Mouse wheel steps, + away from the user (up); adds up until the next beginFrame().
  void addWheel(float steps) {
    if (observer_) observer_->wheel(steps);
    pendingWheel_ += steps;
  }
  // Window pixels, origin bottom-left.
  void setPointerPosition(glm::vec2 position);
  // A finger on a touch screen: down or moved to a position (window pixels, origin bottom-left),
  // and lifted. A touch that goes down and up inside one frame is still seen for that frame.
  void touchDown(int id, glm::vec2 position);
  void touchMoved(int id, glm::vec2 position);
  void touchUp(int id);
  // Lets go of every key, mouse button, name and axis the source holds.
  void releaseAll(InputSource source = InputSource::Device);

  // --- Feeding game controllers' raw menu controls (SdlGamepad does, as InputSource::Gamepad).

  // Down until padButtonUp from the same source; like keys, a press within one frame counts.
  void padButtonDown(PadButton button, InputSource source = InputSource::Gamepad);
  void padButtonUp(PadButton button, InputSource source = InputSource::Gamepad);
  // The left stick with its dead zone taken out, + right and + up, each −1..1; kept until
  // changed, 0 after releaseAll(InputSource::Gamepad). Values that are not finite are ignored.
  void setPadStick(glm::vec2 stick);

  // --- Feeding names. An id the name table never gave out is logged and ignored.

  // Down until release(name) from the same source.
  void hold(NameId name, InputSource source = InputSource::Script);
  void release(NameId name, InputSource source = InputSource::Script);
  // Down for this frame only: pressed and held at the next latch, released at the one after.
  void tap(NameId name);
  // Kept until changed (0 stops feeding), held within ±kMaxAxis. A value that is not finite is
  // logged and ignored.
  void setAxis(NameId name, float value, InputSource source = InputSource::Script);

  // --- Latched state; host::input forwards to these one by one.

  bool held(NameId name) const { return name < names_.size() && names_[name].held; }
  bool pressed(NameId name) const { return name < names_.size() && names_[name].pressed; }
  bool released(NameId name) const { return name < names_.size() && names_[name].released; }
  float axis(NameId name) const { return name < names_.size() ? names_[name].axis : 0.0f; }
  bool keyHeld(host::Key key) const { return validKey(key) && keys_[index(key)].held; }
  bool keyPressed(host::Key key) const { return validKey(key) && keys_[index(key)].pressed; }
  bool keyReleased(host::Key key) const { return validKey(key) && keys_[index(key)].released; }
  host::input::Device lastDevice() const { return lastDevice_; }
  bool anyKeyPressed() const { return anyKeyPressed_; }
  bool anyKeyHeld() const { return anyKeyHeld_; }
  bool padHeld(PadButton button) const { return padButtons_[padIndex(button)].held; }
  bool padPressed(PadButton button) const { return padButtons_[padIndex(button)].pressed; }
  glm::vec2 padStick() const { return padStick_; }
  glm::vec2 mouseDelta() const { return mouseDelta_; }
  float wheel() const { return wheel_; }
  glm::vec2 pointerPosition() const { return pointer_; }
  bool pointerHeld() const { return keyHeld(host::Key::Mouse0); }

  struct Touch {
    int id = 0;
    glm::vec2 position{0.0f};  // window pixels, origin bottom-left
    glm::vec2 delta{0.0f};     // moved since the last frame
    bool began = false;        // went down this frame
    bool ended = false;        // lifted this frame (its last frame in the list)
  };
  // The latched touches, in the order they went down.
  const std::vector<Touch>& touches() const { return touches_; }

 private:
  struct KeyState {
    std::uint8_t heldBy = 0;  // one bit per InputSource
    bool wentDown = false;    // went down since beginFrame(), even if it came up again
    bool held = false;        // latched
    bool pressed = false;
    bool released = false;
  };

  struct NameState {
    std::uint8_t heldBy = 0;
    bool wentDown = false;
    std::array<float, kInputSourceCount> axisBy{};
    // What the bindings give, recomputed in every latch().
    bool boundHeld = false;
    bool boundPositive = false;
    bool boundNegative = false;
    float boundMouse = 0.0f;
    // Latched.
    bool held = false;
    bool pressed = false;
    bool released = false;
    float axis = 0.0f;
  };

  enum class BindingKind : std::uint8_t { Button, AxisPositive, AxisNegative, Mouse };

  struct Binding {
    NameId name;
    BindingKind kind;
    host::Key key = host::Key::None;  // Button and the two axis kinds
    MouseAxis mouseAxis = MouseAxis::X;
    float perPixel = 0.0f;
  };

  static constexpr std::size_t index(host::Key key) { return static_cast<std::size_t>(key); }
  static constexpr bool validKey(host::Key key) { return index(key) < host::kKeyCount; }
  // Out-of-range values read as A rather than past the array.
  static constexpr std::size_t padIndex(PadButton button) {
    return static_cast<std::size_t>(button) < kPadButtonCount ? static_cast<std::size_t>(button)
                                                              : 0;
  }
  static constexpr std::uint8_t bit(InputSource source) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(source));
  }
  // The key's state, or nullptr (after a warning for an invalid key) when it cannot be fed.
  KeyState* feedableKey(host::Key key, const char* what);
  // The name's state, grown to the table's size, or nullptr (after a warning) for a bad id.
  NameState* feedableName(NameId name, const char* what);
  void addBinding(Binding binding);
  // The value held within ±limit; the first value held of each kind is logged.
  static float limited(float value, float limit, bool& logged, const char* what);

  std::array<KeyState, host::kKeyCount> keys_{};
  std::array<KeyState, kPadButtonCount> padButtons_{};
  glm::vec2 pendingPadStick_{0.0f};
  glm::vec2 padStick_{0.0f};
  std::vector<NameState> names_;
  std::vector<Binding> bindings_;
  glm::vec2 pendingMouse_{0.0f};
  glm::vec2 mouseDelta_{0.0f};
  float pendingWheel_ = 0.0f;
  float wheel_ = 0.0f;
  glm::vec2 pendingPointer_{0.0f};
  glm::vec2 pointer_{0.0f};
  bool anyKeyPressed_ = false;
  bool anyKeyHeld_ = false;
  // The device that last fed a press or motion since beginFrame() (kept when none did), and
  // the one latched.
  void used(InputSource source);
  host::input::Device pendingDevice_ = host::input::Device::KeyboardMouse;
  host::input::Device lastDevice_ = host::input::Device::KeyboardMouse;
  InputObserver* observer_ = nullptr;
  bool mouseLimitLogged_ = false;
  bool axisLimitLogged_ = false;
  Touch* pendingTouch(int id);
  void latchTouches();
  std::vector<Touch> pendingTouches_;  // as fed; ended ones leave at the next latch
  std::vector<Touch> touches_;
  std::vector<Touch> latchedTouches_;  // reused by latchTouches
};

}  // namespace engine
