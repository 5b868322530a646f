#include "engine/input/SdlInput.h"

#include <glm/glm.hpp>

namespace engine {
namespace {

host::Key keyFromMouseButton(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return host::Key::Mouse0;
    case SDL_BUTTON_RIGHT:
      return host::Key::Mouse1;
    case SDL_BUTTON_MIDDLE:
      return host::Key::Mouse2;
    default:
      return host::Key::None;
  }
}

// Pixel rows counted from the bottom, so the bottom-left pixel is (0, 0).
glm::vec2 pointerFrom(Sint32 x, Sint32 y, int windowHeight) {
  return {static_cast<float>(x), static_cast<float>(windowHeight - 1 - y)};
}

// The key a key event feeds. The keypad's Enter has no Key of its own: it does what Enter does
// (in menus, and wherever Return is bound), while the scancode table stays one to one.
host::Key typedKey(SDL_Scancode scancode) {
  return scancode == SDL_SCANCODE_KP_ENTER ? host::Key::Return : keyFromScancode(scancode);
}

}  // namespace

host::Key keyFromScancode(SDL_Scancode scancode) {
  using host::Key;
  auto offset = [](Key first, int steps) {
    return static_cast<Key>(static_cast<int>(first) + steps);
  };
  // SDL numbers letters, digits 1–9 and F1–F12 in runs, like our Key does.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return offset(Key::A, scancode - SDL_SCANCODE_A);
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return offset(Key::Digit1, scancode - SDL_SCANCODE_1);
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    return offset(Key::F1, scancode - SDL_SCANCODE_F1);
  switch (scancode) {
    case SDL_SCANCODE_0:
      return Key::Digit0;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_RETURN:
      return Key::Return;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_LSHIFT:
      return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
      return Key::LeftControl;
    case SDL_SCANCODE_RCTRL:
      return Key::RightControl;
    case SDL_SCANCODE_LALT:
      return Key::LeftAlt;
    case SDL_SCANCODE_RALT:
      return Key::RightAlt;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    default:
      return Key::None;
  }
}

bool feedSdlEvent(const SDL_Event& event, Input& input, int windowHeight, int windowWidth) {
  // SDL also reports touches as mouse events; the touches themselves are what counts.
  const bool fromTouch = ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) &&
                          event.button.which == SDL_TOUCH_MOUSEID) ||
                         (event.type == SDL_MOUSEMOTION && event.motion.which == SDL_TOUCH_MOUSEID);
  if (fromTouch) return true;
  // Fingers come in shares of the window; ids are SDL's, folded into an int.
  auto finger = [&](const SDL_TouchFingerEvent& f) {
    return glm::vec2(f.x * static_cast<float>(windowWidth),
                     (1.0f - f.y) * static_cast<float>(windowHeight));
  };
  auto fingerId = [](const SDL_TouchFingerEvent& f) {
    return static_cast<int>(f.fingerId & 0x7fffffff);
  };
  switch (event.type) {
    case SDL_FINGERDOWN:
      input.touchDown(fingerId(event.tfinger), finger(event.tfinger));
      return true;
    case SDL_FINGERMOTION:
      input.touchMoved(fingerId(event.tfinger), finger(event.tfinger));
      return true;
    case SDL_FINGERUP:
      input.touchUp(fingerId(event.tfinger));
      return true;
    case SDL_KEYDOWN:
      if (event.key.repeat == 0) input.keyDown(typedKey(event.key.keysym.scancode));
      return true;
    case SDL_KEYUP:
      input.keyUp(typedKey(event.key.keysym.scancode));
      return true;
    case SDL_MOUSEBUTTONDOWN:
      input.setPointerPosition(pointerFrom(event.button.x, event.button.y, windowHeight));
      input.keyDown(keyFromMouseButton(event.button.button));
      return true;
    case SDL_MOUSEBUTTONUP:
      input.setPointerPosition(pointerFrom(event.button.x, event.button.y, windowHeight));
      input.keyUp(keyFromMouseButton(event.button.button));
      return true;
    case SDL_MOUSEWHEEL:
      input.addWheel(event.wheel.preciseY *
                     (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f));
      return true;
    case SDL_MOUSEMOTION:
      input.setPointerPosition(pointerFrom(event.motion.x, event.motion.y, windowHeight));
      input.addMouse(static_cast<float>(event.motion.xrel), -static_cast<float>(event.motion.yrel));
      return true;
    case SDL_WINDOWEVENT:
      if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
      input.releaseAll(InputSource::Device);
      return true;
    default:
      return false;
  }
}

}  // namespace engine
