/*
 * Turns raw key, pad, mouse, touch and name feeds into one settled state per frame. Feeds write
 * only to pending fields, per-source hold bits and went-down marks, and latch() folds these into
 * the values the queries read, taking its edges from the previous latch's held flags. Keys are
 * settled before names, because bindings read the keys' latched state. Feeds go to the observer
 * before they are checked, so a recording also holds the ones that are then ignored.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "host/Input.h"
#include "host/Log.h"

namespace engine {

Input::Input() { bindDesktopDefaults(); }

// Holds, fed axes, the pad stick, the pointer and touches stay as they are, since they last until
// their source changes them. The latched held flags stay too, because latch() needs them to find
// the edges.
void Input::beginFrame() {
  for (KeyState& key : keys_) {
    key.wentDown = false;
    key.pressed = false;
    key.released = false;
  }
  for (NameState& name : names_) {
    name.wentDown = false;
    name.pressed = false;
    name.released = false;
  }
  for (KeyState& button : padButtons_) {
    button.wentDown = false;
    button.pressed = false;
    button.released = false;
  }
  anyKeyPressed_ = false;
  pendingMouse_ = glm::vec2(0.0f);
  mouseDelta_ = glm::vec2(0.0f);
  pendingWheel_ = 0.0f;
  wheel_ = 0.0f;
}

void Input::latch() {
  anyKeyPressed_ = false;
  anyKeyHeld_ = false;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    KeyState& key = keys_[i];
    // A key pressed and let go within one frame has heldBy 0 but wentDown set, so it latches as
    // held and pressed now and as released at the next latch. Key::None never counts, so it can't
    // set the any-key flags.
    const bool now = i != index(host::Key::None) && (key.heldBy != 0 || key.wentDown);
    key.pressed = now && !key.held;
    key.released = !now && key.held;
    // Written last, because both edges above compare against the previous latch's value.
    key.held = now;
    anyKeyPressed_ = anyKeyPressed_ || key.pressed;
    anyKeyHeld_ = anyKeyHeld_ || now;
  }
  for (KeyState& button : padButtons_) {
    const bool now = button.heldBy != 0 || button.wentDown;
    button.pressed = now && !button.held;
    button.released = !now && button.held;
    button.held = now;
  }
  padStick_ = pendingPadStick_;
  lastDevice_ = pendingDevice_;
  mouseDelta_ = pendingMouse_;
  wheel_ = pendingWheel_;
  pointer_ = pendingPointer_;
  latchTouches();

  // Bindings may name slots made after the last feed (a Name resolved in the meantime).
  if (names_.size() < NameTable::instance().size()) names_.resize(NameTable::instance().size());
  // The loop below only ORs or raises these, so without the reset a binding's last value would
  // stick.
  for (NameState& name : names_) {
    name.boundHeld = name.boundPositive = name.boundNegative = false;
    name.boundMouse = 0.0f;
  }
  for (const Binding& binding : bindings_) {
    // In range without a check: addBinding() refuses ids the table doesn't know, and names_ has
    // just been grown to the table's size.
    NameState& name = names_[binding.name];
    switch (binding.kind) {
      case BindingKind::Button:
        name.boundHeld |= keys_[index(binding.key)].held;
        break;
      case BindingKind::AxisPositive:
        name.boundPositive |= keys_[index(binding.key)].held;
        break;
      case BindingKind::AxisNegative:
        name.boundNegative |= keys_[index(binding.key)].held;
        break;
      case BindingKind::Mouse: {
        const float moved = binding.mouseAxis == MouseAxis::X ? mouseDelta_.x : mouseDelta_.y;
        const float value = moved * binding.perPixel;
        // Several mouse bindings of one name don't add up either: the larger movement wins,
        // whatever its sign, and a tie keeps the earlier binding.
        if (std::fabs(value) > std::fabs(name.boundMouse)) name.boundMouse = value;
        break;
      }
    }
  }

  for (NameState& name : names_) {
    // Sources do not add up: the strongest one wins, so a held key and a pushed stick do not
    // make 2, and a held button name reads 1 however many sources hold it.
    float value = 0.0f;
    // Compares by size but keeps the sign: a stick at 0.4 and a key giving -1 make -1. On a tie
    // the first candidate stays, so a held button's 1 beats a key's -1.
    const auto consider = [&value](float candidate) {
      if (std::fabs(candidate) > std::fabs(value)) value = candidate;
    };
    if (name.heldBy != 0 || name.wentDown || name.boundHeld) consider(1.0f);
    consider(static_cast<float>(name.boundPositive) - static_cast<float>(name.boundNegative));
    consider(name.boundMouse);
    for (float fed : name.axisBy) consider(fed);

    // Any nonzero axis makes the name held, so swinging from -1 to 1 between two latches gives
    // neither a pressed nor a released edge.
    const bool now = value != 0.0f;
    name.pressed = now && !name.held;
    name.released = !now && name.held;
    name.held = now;
    name.axis = value;
  }
}

// Ids and keys are checked here, once, so that latch() can index names_ and keys_ directly for
// each binding.
void Input::addBinding(Binding binding) {
  if (binding.name >= NameTable::instance().size()) {
    host::log::warning("input: binding for name id " + std::to_string(binding.name) +
                       ", which the name table never gave out, ignored");
    return;
  }
  if (binding.kind != BindingKind::Mouse) {
    if (binding.key == host::Key::None) return;  // an unbound direction
    if (!validKey(binding.key)) {
      host::log::warning(
          "input: binding of \"" + std::string(NameTable::instance().text(binding.name)) +
          "\" to an invalid key (" + std::to_string(index(binding.key)) + "), ignored");
      return;
    }
  }
  bindings_.push_back(binding);
}

void Input::bindButton(NameId name, host::Key key) { addBinding({name, BindingKind::Button, key}); }

// Stored as two independent bindings, so a direction that is None or invalid is dropped while the
// other still works.
void Input::bindAxisKeys(NameId name, host::Key positive, host::Key negative) {
  addBinding({name, BindingKind::AxisPositive, positive});
  addBinding({name, BindingKind::AxisNegative, negative});
}

void Input::bindMouseAxis(NameId name, MouseAxis axis, float perPixel) {
  addBinding({name, BindingKind::Mouse, host::Key::None, axis, perPixel});
}

void Input::clearBindings() { bindings_.clear(); }

// Adds to the bindings already there, so call clearBindings() first to replace them. A name's two
// key pairs act as one: D held with Left sets both directions, and the axis is 0.
void Input::bindDesktopDefaults() {
  namespace in = host::input;
  using host::Key;
  bindAxisKeys(in::kHorizontal.id(), Key::D, Key::A);
  bindAxisKeys(in::kHorizontal.id(), Key::Right, Key::Left);
  bindAxisKeys(in::kVertical.id(), Key::W, Key::S);
  bindAxisKeys(in::kVertical.id(), Key::Up, Key::Down);
  bindMouseAxis(in::kMouseX.id(), MouseAxis::X, kMouseAxisPerPixel);
  bindMouseAxis(in::kMouseY.id(), MouseAxis::Y, kMouseAxisPerPixel);
  bindButton(in::kFire1.id(), Key::Mouse0);
  bindButton(in::kFire2.id(), Key::Mouse1);
  bindButton(in::kJump.id(), Key::Space);
  bindButton(in::kCancel.id(), Key::Escape);
  bindButton(in::kMlista.id(), Key::Tab);
  bindButton(in::kSprint.id(), Key::LeftShift);
  bindButton(in::kCrouch.id(), Key::LeftControl);
}

// The range check comes before the None check, so only a value outside the key table is logged,
// while None is dropped silently.
Input::KeyState* Input::feedableKey(host::Key key, const char* what) {
  if (!validKey(key)) {
    host::log::warning(std::string("input: ") + what + " of an invalid key (" +
                       std::to_string(index(key)) + "), ignored");
    return nullptr;
  }
  if (key == host::Key::None) return nullptr;
  return &keys_[index(key)];
}

Input::NameState* Input::feedableName(NameId name, const char* what) {
  const std::size_t known = NameTable::instance().size();
  if (name >= known) {
    host::log::warning(std::string("input: ") + what + " of name id " + std::to_string(name) +
                       ", which the name table never gave out, ignored");
    return nullptr;
  }
  // Growing may move the whole vector, so a pointer returned earlier must not be kept across
  // another call.
  if (names_.size() < known) names_.resize(known);
  return &names_[name];
}

void Input::keyDown(host::Key key, InputSource source) {
  if (observer_) observer_->keyDown(key, source);
  if (KeyState* state = feedableKey(key, "key down")) {
    state->heldBy |= bit(source);
    state->wentDown = true;
    used(source);
  }
}

// Script and Controls leave the device as it was, so scripted or on-screen input doesn't change
// what lastDevice() reports.
void Input::used(InputSource source) {
  if (source == InputSource::Device) pendingDevice_ = host::input::Device::KeyboardMouse;
  if (source == InputSource::Gamepad) pendingDevice_ = host::input::Device::Gamepad;
}

void Input::keyUp(host::Key key, InputSource source) {
  if (observer_) observer_->keyUp(key, source);
  if (KeyState* state = feedableKey(key, "key up")) {
    // Clears only this source's bit: with Device and Script both holding, 0b0011 becomes 0b0010
    // and the key stays down. wentDown is left alone so that a short press survives. The cast is
    // there because ~ widens the byte to int.
    state->heldBy &= static_cast<std::uint8_t>(~bit(source));
  }
}

void Input::padButtonDown(PadButton button, InputSource source) {
  if (observer_) observer_->padButtonDown(button, source);
  KeyState& state = padButtons_[padIndex(button)];
  state.heldBy |= bit(source);
  state.wentDown = true;
  used(source);
}

void Input::padButtonUp(PadButton button, InputSource source) {
  if (observer_) observer_->padButtonUp(button, source);
  padButtons_[padIndex(button)].heldBy &= static_cast<std::uint8_t>(~bit(source));
}

void Input::setPadStick(glm::vec2 stick) {
  if (observer_) observer_->padStick(stick);
  if (!std::isfinite(stick.x) || !std::isfinite(stick.y)) return;
  pendingPadStick_ = glm::clamp(stick, glm::vec2(-1.0f), glm::vec2(1.0f));
  // A stick returning to the centre is no sign of use, so it doesn't take lastDevice() from the
  // keyboard and mouse.
  if (stick != glm::vec2(0.0f)) used(InputSource::Gamepad);
}

void Input::addMouse(float dx, float dy) {
  if (observer_) observer_->mouse(dx, dy);
  if (!std::isfinite(dx) || !std::isfinite(dy)) {
    host::log::warning("input: mouse motion (" + std::to_string(dx) + ", " + std::to_string(dy) +
                       ") is not finite, ignored");
    return;
  }
  if (dx != 0.0f || dy != 0.0f) used(InputSource::Device);
  // A step no device could send (a script's or a driver's garbage) would still overflow the
  // look into NaN: hold the frame's total to the limit instead.
  pendingMouse_.x =
      limited(pendingMouse_.x + dx, kMaxMouseMotion, mouseLimitLogged_, "mouse motion");
  // The running total is limited after each step, so the excess is lost: 9e6 plus 5e6 is held at
  // 1e7, and a following -3e6 leaves 7e6.
  pendingMouse_.y =
      limited(pendingMouse_.y + dy, kMaxMouseMotion, mouseLimitLogged_, "mouse motion");
}

// The caller owns the logged flag, one per kind of value. Both mouse axes share theirs, so a flood
// of bad motion gives a single line. copysign keeps the direction: -2e7 with a limit of 1e7 gives
// -1e7.
float Input::limited(float value, float limit, bool& logged, const char* what) {
  if (std::fabs(value) <= limit) return value;
  if (!logged) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "input: %s of %g is more than any device gives; held to %g (logged once)", what,
                  static_cast<double>(value), static_cast<double>(std::copysign(limit, value)));
    host::log::warning(line);
    logged = true;
  }
  return std::copysign(limit, value);
}

void Input::setPointerPosition(glm::vec2 position) {
  if (observer_) observer_->pointer(position);
  pendingPointer_ = position;
}

Input::Touch* Input::pendingTouch(int id) {
  for (Touch& t : pendingTouches_)
    if (t.id == id) return &t;
  return nullptr;
}

void Input::touchDown(int id, glm::vec2 position) {
  if (observer_) observer_->touchDown(id, position);
  // An id still in the list is carried on rather than added twice. A finger lifted and put down
  // again before the latch therefore stays one touch, with its ended mark taken back.
  if (Touch* t = pendingTouch(id)) {
    t->position = position;
    t->ended = false;
    return;
  }
  pendingTouches_.push_back({id, position, glm::vec2(0.0f), true, false});
}

void Input::touchMoved(int id, glm::vec2 position) {
  if (observer_) observer_->touchMoved(id, position);
  if (Touch* t = pendingTouch(id)) t->position = position;
}

void Input::touchUp(int id) {
  if (observer_) observer_->touchUp(id);
  // Only marked here. latchTouches() removes it after copying it out, which lets a touch shorter
  // than a frame show up once.
  if (Touch* t = pendingTouch(id)) t->ended = true;
}

void Input::latchTouches() {
  latchedTouches_.clear();
  for (const Touch& fed : pendingTouches_) {
    Touch t = fed;
    const auto before = std::find_if(touches_.begin(), touches_.end(),
                                     [&](const Touch& old) { return old.id == fed.id; });
    t.began = before == touches_.end();
    // Measured from the last latched position, so several moves in one frame make one delta: from
    // (100, 50) through (110, 50) to (130, 50) gives (30, 0).
    t.delta = t.began ? glm::vec2(0.0f) : fed.position - before->position;
    latchedTouches_.push_back(t);
  }
  // Swapped only after the loop, which still searches the previous frame's touches. The old list's
  // storage is reused at the next latch.
  touches_.swap(latchedTouches_);
  std::erase_if(pendingTouches_, [](const Touch& t) { return t.ended; });
}

// Changes pending state only, so the released edges appear at the next latch. Went-down marks
// stay, and a key pressed just before the focus was lost still counts for this frame. Another
// source's hold on the same key or name is untouched.
void Input::releaseAll(InputSource source) {
  if (observer_) observer_->releaseAll(source);
  const auto keep = static_cast<std::uint8_t>(~bit(source));
  for (KeyState& key : keys_) key.heldBy &= keep;
  for (KeyState& button : padButtons_) button.heldBy &= keep;
  if (source == InputSource::Gamepad) pendingPadStick_ = glm::vec2(0.0f);
  for (NameState& name : names_) {
    name.heldBy &= keep;
    name.axisBy[static_cast<std::size_t>(source)] = 0.0f;
  }
}

void Input::hold(NameId name, InputSource source) {
  if (observer_) observer_->hold(name, source);
  if (NameState* state = feedableName(name, "hold")) {
    state->heldBy |= bit(source);
    state->wentDown = true;
    used(source);
  }
}

void Input::release(NameId name, InputSource source) {
  if (observer_) observer_->release(name, source);
  if (NameState* state = feedableName(name, "release")) {
    state->heldBy &= static_cast<std::uint8_t>(~bit(source));
  }
}

// Sets no hold bit, so there is nothing to release: the next beginFrame() clears the mark. With no
// source given, lastDevice() doesn't change.
void Input::tap(NameId name) {
  if (observer_) observer_->tap(name);
  if (NameState* state = feedableName(name, "tap")) state->wentDown = true;
}

void Input::setAxis(NameId name, float value, InputSource source) {
  if (observer_) observer_->axis(name, value, source);
  NameState* state = feedableName(name, "axis");
  if (!state) return;
  if (!std::isfinite(value)) {
    host::log::warning("input: axis \"" + std::string(NameTable::instance().text(name)) +
                       "\" set to " + std::to_string(value) + ", which is not finite, ignored");
    return;
  }
  // Each source has its own place, so one source setting 0 doesn't cancel another's value; latch()
  // picks the strongest. The limit works out at 1e6, so 2e6 is stored as 1e6.
  state->axisBy[static_cast<std::size_t>(source)] =
      limited(value, kMaxAxis, axisLimitLogged_, "an axis value");
  if (value != 0.0f) used(source);
}

}  // namespace engine
