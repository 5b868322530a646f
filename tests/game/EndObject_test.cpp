// EndObject on the real engine: the object goes `time` game seconds after its first frame, so
// slow time stretches the wait in real time.
#include "game/world/EndObject.h"

#include "PlayerTestSupport.h"

namespace {

using playertest::PlayerTest;

class EndObjectTest : public PlayerTest {
 protected:
  // Frames of 1/120 s at `scale` until an object made now with EndObject `seconds` is gone; the
  // game seconds that took.
  double lifetime(float scale, float seconds) {
    host::Object burst = host::scene::create("Burst");
    burst.addComponent<game::EndObject>().time = seconds;
    double game = 0.0;
    for (int i = 0; i < 10000 && burst.alive(); ++i) {
      host::time::setTimeScale(scale);
      const double before = host::time::gameTime();
      frame();
      game += host::time::gameTime() - before;
    }
    EXPECT_FALSE(burst.alive());
    return game;
  }
};

TEST_F(EndObjectTest, TheObjectGoesItsTimeAfterItsFirstFrame) {
  load("0");
  frames(1);
  const double frame = 1.0 / 120.0;
  // Counted from the frame that made it: that frame's time, the first frame's and `time`.
  EXPECT_NEAR(lifetime(1.0f, 0.5f), 0.5 + frame, frame + 1e-6);
  EXPECT_NEAR(lifetime(0.1f, 0.5f), 0.5 + 0.1 * frame, 0.1 * frame + 1e-6);
}

}  // namespace
