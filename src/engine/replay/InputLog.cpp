/*
 * Turns each observed input call into one tagged byte record, and decodes such records back into
 * calls on an Input. The logging methods append to bytes_, which the recorder takes and clears
 * after a frame; InputPlayback::feed walks one frame's bytes through a Cursor and switches on the
 * tag. Writer and reader share no description of an event, so the order and width of its fields
 * must be changed in both places together. Name numbers outlive a frame on both sides: a later
 * frame may use a number that an earlier one introduced, so frames have to be fed in order from
 * the first.
 */
#include "engine/replay/InputLog.h"

#include <algorithm>
#include <optional>

#include "engine/input/NameTable.h"
#include "engine/render/Display.h"

namespace engine::replay {

namespace {

// These values are the tag bytes in the recording, so an entry added in the middle would renumber
// those after it and change what existing bytes mean. Numbering starts at 1; a tag of 0 falls to
// the default case in feed() and is refused.
enum class Event : std::uint8_t {
  KeyDown = 1,
  KeyUp,
  Mouse,
  Wheel,
  Pointer,
  TouchDown,
  TouchMoved,
  TouchUp,
  ReleaseAll,
  PadDown,
  PadUp,
  PadStick,
  Hold,
  Release,
  Tap,
  Axis,
  NewName,  // number, text: the name the following events call by that number
  Screen,   // width, height, full screen
  File,     // path, succeeded, size, checksum
};

// The limits here are applied while decoding. A text length above its limit fails in Cursor::text
// before a string of that size is built.
constexpr std::size_t kMaxNameText = 256;
constexpr std::uint64_t kMaxNames = 4096;
constexpr std::size_t kMaxPathText = 4096;
// A side must be below 65536, so the cast to int in feed() cannot overflow.
constexpr std::uint64_t kMaxScreenSide = 1u << 16;

void put(Bytes& out, Event e) { out.push_back(static_cast<std::uint8_t>(e)); }
void putSource(Bytes& out, InputSource s) { out.push_back(static_cast<std::uint8_t>(s)); }
void putVec(Bytes& out, glm::vec2 v) {
  putF32(out, v.x);
  putF32(out, v.y);
}

}  // namespace

// Gives an id its number at first use and writes the NewName event that explains it. Callers run
// this before they write their own tag, otherwise the definition would land inside their event. If
// ids 57 and 12 are the first two used, they become 0 and 1. clear() leaves numbers_ alone, so the
// text is not repeated in later frames.
void InputLog::name(NameId id) {
  if (id >= numbers_.size()) numbers_.resize(id + 1, -1);
  if (numbers_[id] < 0) {
    numbers_[id] = nextNumber_++;
    put(bytes_, Event::NewName);
    putVarint(bytes_, static_cast<std::uint64_t>(numbers_[id]));
    putText(bytes_, NameTable::instance().text(id));
  }
}

void InputLog::keyDown(host::Key key, InputSource source) {
  put(bytes_, Event::KeyDown);
  putVarint(bytes_, static_cast<std::uint64_t>(key));
  putSource(bytes_, source);
}
void InputLog::keyUp(host::Key key, InputSource source) {
  put(bytes_, Event::KeyUp);
  putVarint(bytes_, static_cast<std::uint64_t>(key));
  putSource(bytes_, source);
}
void InputLog::mouse(float dx, float dy) {
  put(bytes_, Event::Mouse);
  putVec(bytes_, {dx, dy});
}
void InputLog::wheel(float steps) {
  put(bytes_, Event::Wheel);
  putF32(bytes_, steps);
}
void InputLog::pointer(glm::vec2 position) {
  put(bytes_, Event::Pointer);
  putVec(bytes_, position);
}
void InputLog::touchDown(int id, glm::vec2 position) {
  put(bytes_, Event::TouchDown);
  // Touch ids are signed, and a plain varint of -1 would take ten bytes. Zigzag keeps small
  // magnitudes short: -1 becomes 1 and 1 becomes 2, one byte each.
  putVarint(bytes_, zigzag(id));
  putVec(bytes_, position);
}
void InputLog::touchMoved(int id, glm::vec2 position) {
  put(bytes_, Event::TouchMoved);
  putVarint(bytes_, zigzag(id));
  putVec(bytes_, position);
}
void InputLog::touchUp(int id) {
  put(bytes_, Event::TouchUp);
  putVarint(bytes_, zigzag(id));
}
void InputLog::releaseAll(InputSource source) {
  // The remembered values of this source go to 0 along with the release, so that a 0 fed
  // afterwards counts as no change and is dropped by axis() or padStick().
  for (auto& fed : axes_) fed[static_cast<std::size_t>(source)] = 0.0f;
  if (source == InputSource::Gamepad) stick_ = glm::vec2(0.0f);
  put(bytes_, Event::ReleaseAll);
  putSource(bytes_, source);
}
void InputLog::padButtonDown(PadButton button, InputSource source) {
  put(bytes_, Event::PadDown);
  bytes_.push_back(static_cast<std::uint8_t>(button));
  putSource(bytes_, source);
}
void InputLog::padButtonUp(PadButton button, InputSource source) {
  put(bytes_, Event::PadUp);
  bytes_.push_back(static_cast<std::uint8_t>(button));
  putSource(bytes_, source);
}
void InputLog::padStick(glm::vec2 stick) {
  // Only a 0 that follows a 0 is skipped. The return to centre after a deflection is written, and
  // so is a deflection that stays the same from frame to frame.
  if (stick == glm::vec2(0.0f) && stick_ == glm::vec2(0.0f)) return;
  stick_ = stick;
  put(bytes_, Event::PadStick);
  putVec(bytes_, stick);
}
void InputLog::hold(NameId id, InputSource source) {
  name(id);
  put(bytes_, Event::Hold);
  putVarint(bytes_, static_cast<std::uint64_t>(numbers_[id]));
  putSource(bytes_, source);
}
void InputLog::release(NameId id, InputSource source) {
  name(id);
  put(bytes_, Event::Release);
  putVarint(bytes_, static_cast<std::uint64_t>(numbers_[id]));
  putSource(bytes_, source);
}
void InputLog::tap(NameId id) {
  name(id);
  put(bytes_, Event::Tap);
  putVarint(bytes_, static_cast<std::uint64_t>(numbers_[id]));
}
void InputLog::axis(NameId id, float value, InputSource source) {
  // New entries start at 0 for each source, so a first value of 0 is dropped too. That return
  // comes before name(id), which means an axis that has never moved takes no number and writes no
  // text.
  if (id >= axes_.size()) axes_.resize(id + 1, {});
  float& last = axes_[id][static_cast<std::size_t>(source)];
  if (value == 0.0f && last == 0.0f) return;
  last = value;
  name(id);
  put(bytes_, Event::Axis);
  putVarint(bytes_, static_cast<std::uint64_t>(numbers_[id]));
  putF32(bytes_, value);
  putSource(bytes_, source);
}

// Sets the state that inputFed() compares with and writes no event; the recording's header already
// holds this starting screen.
void InputLog::watchScreen(const Engine* engine, glm::ivec2 size, bool fullScreen) {
  screenOf_ = engine;
  screenSize_ = size;
  fullScreen_ = fullScreen;
}

void InputLog::inputFed() {
  if (!screenOf_) return;
  const Display& display = displayOf(screenOf_);
  const glm::ivec2 size = display.drawableSize();
  const bool fullScreen = display.fullScreen();
  if (size == screenSize_ && fullScreen == fullScreen_) return;
  screenSize_ = size;
  fullScreen_ = fullScreen;
  put(bytes_, Event::Screen);
  // A negative side would turn into a huge unsigned number, which feed() refuses, so it is written
  // as 0. A change to 1920 by 1080 takes six bytes: the tag, two for each side and one for the
  // flag.
  putVarint(bytes_, static_cast<std::uint64_t>(std::max(size.x, 0)));
  putVarint(bytes_, static_cast<std::uint64_t>(std::max(size.y, 0)));
  putU8(bytes_, fullScreen ? 1 : 0);
}

// Both the log and the replayer build their FileRead here, so the two can be compared with ==. A
// failed read gets size 0 and checksum 0 whatever `bytes` holds, which makes two failures on the
// same path equal.
FileRead fileReadOf(std::string_view path, std::span<const std::uint8_t> bytes, bool succeeded) {
  return {std::string(path), succeeded, succeeded ? bytes.size() : 0, succeeded ? crc32(bytes) : 0};
}

void InputLog::fileRead(std::string_view path, std::span<const std::uint8_t> bytes,
                        bool succeeded) {
  const FileRead read = fileReadOf(path, bytes, succeeded);
  put(bytes_, Event::File);
  putText(bytes_, read.path);
  putU8(bytes_, read.succeeded ? 1 : 0);
  putVarint(bytes_, read.size);
  putU32(bytes_, read.crc);
}

// Resets the screen change and the file list, which belong to one frame, but keeps names_. Each
// event is decoded completely before its call on `input`, so a damaged event is never applied in
// part.
bool InputPlayback::feed(std::span<const std::uint8_t> events, Input& input, std::string& error) {
  screen_.reset();
  files_.clear();
  Cursor c(events);
  // The range is checked before the cast, so no value outside the enum gets through. A short
  // cursor reads as 0, which can pass as a valid source, so the cases below test c.ok() as well;
  // the same goes for key, pad and named.
  auto source = [&]() -> std::optional<InputSource> {
    const std::uint8_t s = c.u8();
    if (s >= kInputSourceCount) return std::nullopt;
    return static_cast<InputSource>(s);
  };
  auto key = [&]() -> std::optional<host::Key> {
    const std::uint64_t k = c.varint();
    if (k >= host::kKeyCount) return std::nullopt;
    return static_cast<host::Key>(k);
  };
  auto pad = [&]() -> std::optional<PadButton> {
    const std::uint8_t b = c.u8();
    if (b >= kPadButtonCount) return std::nullopt;
    return static_cast<PadButton>(b);
  };
  auto named = [&]() -> std::optional<NameId> {
    const std::uint64_t n = c.varint();
    if (n >= names_.size()) return std::nullopt;
    return names_[n];
  };
  auto vec = [&] {
    // x is read in a statement of its own because C++ does not fix the order in which arguments
    // are evaluated; two reads in one call could swap the coordinates.
    const float x = c.f32();
    return glm::vec2(x, c.f32());
  };
  auto touchId = [&] { return static_cast<int>(unzigzag(c.varint())); };
  // Each pass takes at least the tag byte, so the loop ends on any input.
  while (!c.atEnd()) {
    const std::size_t at = c.offset();
    const auto e = static_cast<Event>(c.u8());
    bool ok = true;
    switch (e) {
      case Event::KeyDown:
      case Event::KeyUp: {
        const auto k = key();
        const auto s = source();
        // The assignment inside the condition is intended: `break` leaves the switch with ok
        // false, and the check below it reports the event.
        if (!(ok = k && s && c.ok())) break;
        if (e == Event::KeyDown)
          input.keyDown(*k, *s);
        else
          input.keyUp(*k, *s);
        break;
      }
      case Event::Mouse: {
        const glm::vec2 v = vec();
        if ((ok = c.ok())) input.addMouse(v.x, v.y);
        break;
      }
      case Event::Wheel: {
        const float steps = c.f32();
        if ((ok = c.ok())) input.addWheel(steps);
        break;
      }
      case Event::Pointer: {
        const glm::vec2 v = vec();
        if ((ok = c.ok())) input.setPointerPosition(v);
        break;
      }
      case Event::TouchDown:
      case Event::TouchMoved: {
        const int id = touchId();
        const glm::vec2 v = vec();
        if (!(ok = c.ok())) break;
        if (e == Event::TouchDown)
          input.touchDown(id, v);
        else
          input.touchMoved(id, v);
        break;
      }
      case Event::TouchUp: {
        const int id = touchId();
        if ((ok = c.ok())) input.touchUp(id);
        break;
      }
      case Event::ReleaseAll: {
        const auto s = source();
        if ((ok = s && c.ok())) input.releaseAll(*s);
        break;
      }
      case Event::PadDown:
      case Event::PadUp: {
        const auto b = pad();
        const auto s = source();
        if (!(ok = b && s && c.ok())) break;
        if (e == Event::PadDown)
          input.padButtonDown(*b, *s);
        else
          input.padButtonUp(*b, *s);
        break;
      }
      case Event::PadStick: {
        const glm::vec2 v = vec();
        if ((ok = c.ok())) input.setPadStick(v);
        break;
      }
      case Event::Hold:
      case Event::Release: {
        const auto n = named();
        const auto s = source();
        if (!(ok = n && s && c.ok())) break;
        if (e == Event::Hold)
          input.hold(*n, *s);
        else
          input.release(*n, *s);
        break;
      }
      case Event::Tap: {
        const auto n = named();
        if ((ok = n && c.ok())) input.tap(*n);
        break;
      }
      case Event::Axis: {
        const auto n = named();
        const float value = c.f32();
        const auto s = source();
        if ((ok = n && s && c.ok())) input.setAxis(*n, value, *s);
        break;
      }
      case Event::NewName: {
        const std::uint64_t number = c.varint();
        const std::string text = c.text(kMaxNameText);
        // Numbers must arrive as 0, 1, 2 and so on without gaps, since a number is the index into
        // names_. Feeding a frame that defines names a second time therefore fails. resolve()
        // gives the id this process uses for the text, which may differ from the recorded run's.
        if (!(ok = c.ok() && number == names_.size() && number < kMaxNames)) break;
        names_.push_back(NameTable::instance().resolve(text));
        break;
      }
      case Event::Screen: {
        const std::uint64_t width = c.varint();
        const std::uint64_t height = c.varint();
        const std::uint8_t full = c.u8();
        if (!(ok = c.ok() && width < kMaxScreenSide && height < kMaxScreenSide && full <= 1)) break;
        // If a frame holds several screen events, the last one stands.
        screen_ = ScreenChange{{static_cast<int>(width), static_cast<int>(height)}, full == 1};
        break;
      }
      case Event::File: {
        FileRead read;
        read.path = c.text(kMaxPathText);
        const std::uint8_t succeeded = c.u8();
        read.size = c.varint();
        read.crc = c.u32();
        if (!(ok = c.ok() && succeeded <= 1)) break;
        read.succeeded = succeeded == 1;
        // The order of reads is kept, because Replayer::fileRead compares them by position.
        files_.push_back(std::move(read));
        break;
      }
      default:
        // An unknown tag says nothing about its length, so there is no way to skip to the next
        // event.
        ok = false;
    }
    if (!ok) {
      // `at` is where the event's tag stands, not the field that failed.
      error = "input event at byte " + std::to_string(at) + " of its frame does not decode";
      return false;
    }
  }
  return true;
}

}  // namespace engine::replay
