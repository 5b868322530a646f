// Keyboard keys and mouse buttons as one set, so a binding, a scene field or an input script
// names either the same way. Keys mean positions on the keyboard, not the letters printed on
// them: W, A, S, D stay under the left hand on every layout. Scene files and scripts spell them
// "A", "Digit1" (or "1"), "Space", "LeftShift", "Mouse0" …; Key::None means "no key".
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// Any time. A value-initialised Key is None; values past Mouse2 are invalid and are logged and
// ignored wherever the engine is fed one.
enum class Key : std::uint8_t {
  None,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Space,
  Escape,
  Tab,
  Return,
  Backspace,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  Up,
  Down,
  Left,
  Right,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Mouse0,  // left button
  Mouse1,  // right button
  Mouse2,  // middle button
};

// Compile time. The number of Key values, None included: Key values index arrays of this size.
inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Mouse2) + 1;

// Any time. True for Mouse0–Mouse2, false for keyboard keys and None.
constexpr bool isMouseButton(Key key) { return key >= Key::Mouse0 && key <= Key::Mouse2; }

}  // namespace host
