// The input a frame was fed, written by InputLog and fed again by InputPlayback into another
// Input: every kind of feed comes back the same, and bytes that do not decode are refused.
#include "engine/replay/InputLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/NameTable.h"

namespace {

using engine::Input;
using engine::InputSource;
using engine::NameTable;
using engine::PadButton;
using engine::replay::Bytes;

// What a frame's components could read from an input.
struct Seen {
  bool fire, jumpPressed, space, pad;
  float horizontal, look, wheel;
  glm::vec2 mouse, pointer, stick;
  std::size_t touches;
  bool operator==(const Seen&) const = default;
};

Seen seen(const Input& in) {
  NameTable& names = NameTable::instance();
  return {in.held(names.resolve("Fire1")),
          in.pressed(names.resolve("Jump")),
          in.keyHeld(host::Key::Space),
          in.padHeld(PadButton::A),
          in.axis(names.resolve("Horizontal")),
          in.axis(names.resolve("Replay Look")),
          in.wheel(),
          in.mouseDelta(),
          in.pointerPosition(),
          in.padStick(),
          in.touches().size()};
}

TEST(InputLog, EveryFeedPlaysBackToTheSameState) {
  NameTable& names = NameTable::instance();
  const std::vector<std::function<void(Input&)>> frames = {
      [&](Input& in) {
        in.hold(names.resolve("Fire1"), InputSource::Script);
        in.keyDown(host::Key::Space, InputSource::Device);
        in.addMouse(3, -2);
        in.setPointerPosition({40, 30});
        in.touchDown(7, {10, 10});
        in.setAxis(names.resolve("Replay Look"), 0.25f, InputSource::Gamepad);
      },
      [&](Input& in) {
        in.tap(names.resolve("Jump"));
        in.padButtonDown(PadButton::A);
        in.setPadStick({0.5f, -0.5f});
        in.touchMoved(7, {12, 14});
        in.addWheel(1);
        in.setAxis(names.resolve("Horizontal"), -1, InputSource::Script);
        in.setAxis(names.resolve("Replay Look"), 0, InputSource::Gamepad);
      },
      [&](Input& in) {
        in.release(names.resolve("Fire1"), InputSource::Script);
        in.keyUp(host::Key::Space, InputSource::Device);
        in.touchUp(7);
        // Zero again: nothing changes, and nothing is written.
        in.setAxis(names.resolve("Replay Look"), 0, InputSource::Gamepad);
      },
      [&](Input& in) { in.releaseAll(InputSource::Gamepad); },
  };
  Input live, again;
  engine::replay::InputLog log;
  engine::replay::InputPlayback playback;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    live.beginFrame();
    live.observe(&log);
    log.clear();
    frames[f](live);
    live.observe(nullptr);
    live.latch();
    // The frame ends with the touch lifted (event 8, id 7 as 14): the repeated zero after it
    // was not written.
    if (f == 2) {
      EXPECT_EQ(Bytes(log.bytes().end() - 2, log.bytes().end()), (Bytes{8, 14}));
    }

    again.beginFrame();
    std::string error;
    ASSERT_TRUE(playback.feed(log.bytes(), again, error)) << error;
    again.latch();
    EXPECT_EQ(seen(again), seen(live)) << "frame " << f;
  }
}

TEST(InputLog, BytesThatDoNotDecodeAreRefused) {
  engine::replay::InputLog log;
  log.keyDown(host::Key::Space, InputSource::Device);
  const Bytes good = log.bytes();
  const std::vector<Bytes> bad = {
      {0},              // no such event
      {1, 1, 9},        // a source no input has
      {13, 0, 1},       // a name the recording never introduced
      {3, 0, 0},        // mouse motion cut short
      {17, 5, 1, 'x'},  // a name introduced out of turn
  };
  for (const Bytes& bytes : bad) {
    Input input;
    engine::replay::InputPlayback playback;
    std::string error;
    EXPECT_FALSE(playback.feed(bytes, input, error)) << int(bytes[0]);
    EXPECT_NE(error.find("does not decode"), std::string::npos) << error;
  }
  Input input;
  engine::replay::InputPlayback playback;
  std::string error;
  EXPECT_TRUE(playback.feed(good, input, error)) << error;
}

}  // namespace
