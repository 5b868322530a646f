// The decorations on objects made by hand: the drift and the two spins at a slowed clock, the
// scrolling strip under a turned and scaled parent, the sign that faces the player, and the
// flipbook. Frames are run at 1/8 real second, so game time adds up exactly in binary.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "game/player/Player.h"
#include "game/scenes/Gif.h"
#include "game/scenes/LookAt.h"
#include "game/scenes/MovingSkin.h"
#include "game/scenes/RotationStuff.h"
#include "game/scenes/SKinRotate.h"
#include "game/scenes/Translate.h"
#include "host/Object.h"
#include "host/Scene.h"
#include "host/Texture.h"
#include "host/Time.h"
#include "host/Widgets.h"

#include "PlayerTestSupport.h"

namespace {

using playertest::expectVec;

constexpr double kStep = 0.125;  // real seconds per frame

class Decorations : public playertest::PlayerTest {
 protected:
  // Each frame hands the engine kStep real seconds. The game time that makes depends on the time
  // scale, so a test sets the scale just before it steps: at 0.25, one frame is 1/32 game second.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) engine().runFrame(kStep);
  }
};

// Degrees from a to b, in (-180, 180].
float angleBetween(float a, float b) {
  // fmod keeps the sign of its first argument, so d lies strictly between -360 and 360 and one
  // correction by a full turn is enough. From 350 to 10 the difference is -340, which becomes 20.
  // An exact -180 is moved to 180, which keeps the range half open.
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

// Compares each angle by its shortest difference, so 359.995 and 0 count as equal. The angles are
// taken one by one, so the same rotation written as another set of three angles would fail.
void expectAngles(glm::vec3 actual, glm::vec3 expected) {
  EXPECT_NEAR(angleBetween(expected.x, actual.x), 0.0f, 1e-2f) << "pitch";
  EXPECT_NEAR(angleBetween(expected.y, actual.y), 0.0f, 1e-2f) << "yaw";
  EXPECT_NEAR(angleBetween(expected.z, actual.z), 0.0f, 1e-2f) << "roll";
}

TEST_F(Decorations, DriftAndSpinsFollowGameTime) {
  constexpr float kScale = 0.25f;
  constexpr int kFrames = 3;
  // 0.25 * 0.125 * 3 = 0.09375 game seconds, against 0.375 real ones. A behaviour running on real
  // time would go four times too far.
  const float gameSeconds = static_cast<float>(kScale * kStep * kFrames);
  const glm::vec3 tilt{20.0f, 40.0f, 10.0f};

  host::Object cloud = host::scene::create("Cloud");
  cloud.setPosition({1, 2, 3});
  // Pitched and yawed, so that a drift along a world axis cannot pass for one along the cloud's
  // own forward.
  cloud.setEulerAngles({30, 90, 0});
  cloud.addComponent<game::translate>().speed = 4.0f;
  const glm::vec3 cloudStart = cloud.position();
  const glm::vec3 heading = cloud.forward();

  // Under a rolled parent a turn about the parent's axes would show in every world angle.
  host::Object stand = host::scene::create("Stand");
  stand.setEulerAngles({0, 0, 90});
  host::Object spinner = host::scene::create("Spinner", stand);
  spinner.setEulerAngles(tilt);
  spinner.addComponent<game::RotationStuff>();
  host::Object wheel = host::scene::create("Wheel", stand);
  wheel.setEulerAngles(tilt);
  wheel.addComponent<game::SKinRotate>();

  host::time::setTimeScale(kScale);
  step(kFrames);

  expectVec(cloud.position(), cloudStart + heading * 4.0f * gameSeconds);
  expectVec(cloud.forward(), heading);
  // 250 degrees a game second make 23.4375 degrees here. The spinner must gain them in yaw alone
  // and the wheel in roll alone, with the other two angles still those of the tilt.
  const float turned = 250.0f * gameSeconds;
  expectAngles(spinner.eulerAngles(), tilt + glm::vec3(0, turned, 0));
  expectAngles(wheel.eulerAngles(), tilt + glm::vec3(0, 0, turned));
}

TEST_F(Decorations, StripMovesLeftInTheWorldAndWrapsOnItsParentsAxis) {
  host::Object band = host::scene::create("Band");
  band.setPosition({10, 5, -2});
  band.setEulerAngles({0, 30, 0});
  // With the turn and the uneven scale, a step along world x changes the strip's local x and local
  // z by different amounts, so a move made in the wrong space shows.
  band.setLocalScale({2, 3, 0.5f});
  struct Case {
    const char* name;
    float scale;
    float localX;
    bool wraps;
  };
  // At scale 1 the strip moves 0.125 to the left in the world, which on the band's axis is 0.125 *
  // cos 30 / 2, about 0.054. So -6.99 ends near -7.044 and wraps. At scale 0 nothing moves, and
  // the edge is tested on the given local x itself: -7 stays, -7.001 wraps.
  const Case cases[] = {
      {"well inside", 1.0f, 0.0f, false},
      {"the move takes it past the edge", 1.0f, -6.99f, true},
      {"exactly at the edge stays", 0.0f, -7.0f, false},
      {"just past the edge", 0.0f, -7.001f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::Object strip = host::scene::create("Strip", band);
    strip.setLocalPosition({c.localX, 0.4f, 1.5f});
    strip.addComponent<game::MovingSkin>();
    const glm::vec3 moved = strip.position() - glm::vec3(c.scale * kStep, 0, 0);
    // The wrap replaces only local x, with 7. Local y and z must be those after the move, and z
    // does change because the band is turned.
    const glm::vec3 movedLocal = band.inverseTransformPoint(moved);
    host::time::setTimeScale(c.scale);
    step();
    if (c.wraps)
      expectVec(strip.localPosition(), {7.0f, movedLocal.y, movedLocal.z});
    else
      expectVec(strip.position(), moved);
    host::scene::removeNow(strip);
  }
}

class LookatSign : public Decorations {
 protected:
  // The player stands at kTarget. A sign exactly at kHome does not turn at all, so the other tests
  // place theirs elsewhere.
  inline static const glm::vec3 kTarget{0, 1, 0};
  inline static const glm::vec3 kHome{53.27f, 8.35f, -71.6f};

  host::Object player_;
  void SetUp() override {
    Decorations::SetUp();
    // Made before any sign, because a sign that finds no player and has no target is removed as
    // soon as it is created.
    player_ = host::scene::create("Player");
    player_.setPosition(kTarget);
  }
  // A sign at `at`, tilted so that its own up is not the world's, set up as given.
  game::lookat& sign(glm::vec3 at, bool lockx, float plusy) {
    host::Object object = host::scene::create("Sign");
    object.setPosition(at);
    // The 40 degree roll separates the sign's own up from the world's, so the cases can tell which
    // of the two a raise follows.
    object.setEulerAngles({0, 0, 40});
    // The settings are filled in after the component is added but before a frame has run, so the
    // first turn already uses them. A caller can change more fields in the same gap.
    game::lookat& look = object.addComponent<game::lookat>();
    look.lockx = lockx;
    look.plusy = plusy;
    return look;
  }
};

TEST_F(LookatSign, FacesThePlayerAsItsSettingsSay) {
  struct Case {
    const char* name;
    glm::vec3 at;
    bool lockx;
    float plusy;
    // The point it should face, given the sign's position and its up before the turn.
    glm::vec3 (*aim)(glm::vec3 at, glm::vec3 up);
  };
  // From (10, 3, 0) the player is about 10.2 m away and from (5, 3, 0) about 5.4 m, one on each
  // side of the 7 m limit. A free sign raises its aim along its own tilted up, a locked one
  // straight up from its own height: from (10, 3, 4) with 1.5 the aim is (0, 4.5, 0).
  const Case cases[] = {
      {"far, no raise", {10, 3, 0}, false, 0.0f, [](glm::vec3, glm::vec3) { return kTarget; }},
      {"far, raised along its own up",
       {10, 3, 0},
       false,
       2.0f,
       [](glm::vec3, glm::vec3 up) { return kTarget + up * 2.0f; }},
      {"within 7 m the raise is left out",
       {5, 3, 0},
       false,
       2.0f,
       [](glm::vec3, glm::vec3) { return kTarget; }},
      {"locked: level with itself",
       {10, 3, 4},
       true,
       0.0f,
       [](glm::vec3 at, glm::vec3) { return glm::vec3(kTarget.x, at.y, kTarget.z); }},
      {"locked and raised",
       {10, 3, 4},
       true,
       1.5f,
       [](glm::vec3 at, glm::vec3) { return glm::vec3(kTarget.x, at.y + 1.5f, kTarget.z); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const host::Object object = sign(c.at, c.lockx, c.plusy).object();
    // Worked out before the frame, since the turn changes the up vector that the raise is measured
    // along.
    const glm::vec3 expected = glm::normalize(c.aim(c.at, object.up()) - c.at);
    step();
    expectVec(object.forward(), expected);
    // A level aim leaves a locked sign upright, so the roll it was made with must be gone.
    if (c.lockx && c.plusy == 0.0f) expectVec(object.up(), {0, 1, 0});
    host::scene::removeNow(object);
  }
}

TEST_F(LookatSign, HoldsStillAtHomeAndInTheHand) {
  for (const bool lockx : {false, true}) {
    SCOPED_TRACE(lockx ? "locked" : "free");
    game::lookat& home = sign(kHome, lockx, 0.0f);
    // Placed where a free or locked sign would turn toward the player, so only being in the hand
    // can hold it still.
    game::lookat& held = sign({10, 3, 0}, lockx, 0.0f);
    const glm::quat homePose = home.object().rotation();
    const glm::quat heldPose = held.object().rotation();
    game::Player::GameObjectOnHand = held.object();
    step(2);
    // Exact equality is meant: the pose must not be written anew, not even with a nearly equal
    // one.
    EXPECT_EQ(home.object().rotation(), homePose);
    EXPECT_EQ(held.object().rotation(), heldPose);
    // Moved off home, it turns.
    home.object().setPosition(kHome + glm::vec3(0, 0.01f, 0));
    step();
    EXPECT_NE(home.object().rotation(), homePose);
    host::scene::removeNow(home.object());
    host::scene::removeNow(held.object());
  }
}

TEST_F(LookatSign, OneThatFellGoesHome) {
  // One height on each side of -30. The sign at -29.9 stays where it was put, the one at -30.1
  // moves to startpos.
  for (const float y : {-29.9f, -30.1f}) {
    SCOPED_TRACE(y);
    game::lookat& look = sign({4, y, 2}, false, 0.0f);
    // Set to a point other than the one the sign was placed at, so that going home cannot be
    // mistaken for staying.
    look.startpos = {1, 2, 3};
    step();
    expectVec(look.object().position(), y < -30.0f ? look.startpos : glm::vec3(4, y, 2));
    host::scene::removeNow(look.object());
  }
}

TEST_F(LookatSign, WithNoPlayerTheSignGoesAndAGivenTargetIsKept) {
  host::Object other = host::scene::create("Lamp");
  host::scene::removeNow(player_);
  host::Object lonely = host::scene::create("Sign");
  lonely.addComponent<game::lookat>();
  EXPECT_FALSE(lonely.alive()) << "removed at creation";

  // Added inactive, the sign is created when shown, with its target already set.
  host::Object aimed = host::scene::create("Aimed");
  aimed.setActive(false);
  aimed.setPosition({0, 0, -5});
  aimed.addComponent<game::lookat>().lookobject = other;
  // There is still no player in the scene, so the sign survives this only because its target was
  // given beforehand.
  aimed.setActive(true);
  step();
  ASSERT_TRUE(aimed.alive());
  expectVec(aimed.forward(), {0, 0, 1});
}

class GifFlipbook : public Decorations {
 protected:
  const std::vector<host::Asset> files_{host::Asset("pictures/sign-blue.png"),
                                        host::Asset("pictures/sign-red.png"),
                                        host::Asset("previews/gunskin1.png")};
  // The index in files_ of the picture on show, -1 for none.
  int shown(const host::Image& image) const {
    // Pictures are told apart by loading each file again, which relies on a repeated load giving
    // an equal texture.
    for (std::size_t i = 0; i < files_.size(); ++i)
      if (image.picture == host::Picture::whole(host::textures::load(files_[i])))
        return static_cast<int>(i);
    return -1;
  }
};

TEST_F(GifFlipbook, TwoFramesAGameSecondRoundAndRoundAtNormalSpeed) {
  // With one picture the index must come back to 0 at every change; with three it runs 0, 1, 2 and
  // wraps to 0 at the fourth.
  for (const std::size_t count : {std::size_t{1}, std::size_t{3}}) {
    SCOPED_TRACE(count);
    host::Object object = host::scene::create("Flip");
    host::Image& image = object.addComponent<host::Image>();
    game::Gif& gif = object.addComponent<game::Gif>();
    gif.image = image;
    gif.sprites.assign(files_.begin(), files_.begin() + static_cast<long>(count));
    host::time::setTimeScale(0.5f);
    std::vector<int> seen;
    for (int i = 0; i < 17; ++i) {
      step();
      if (i == 0) {
        // The flipbook puts the clock back to normal speed during its first frame, so only that
        // frame counts at half speed.
        EXPECT_EQ(host::time::timeScale(), 1.0f);
      }
      seen.push_back(shown(image));
    }
    // Frame 1 runs at half speed (1/16 s), then 1/8 s a frame: 0.5 s is reached on frame 5,
    // and every fourth frame after.
    const int n = static_cast<int>(count);
    // Until the first change the image shows none of the files. The clock stands at 0.4375 s after
    // four frames and 0.5625 s after five, so changes fall on indices 4, 8, 12 and 16.
    std::vector<int> expected(17, -1);
    for (int i = 4, next = 0; i < 17; ++i) {
      if ((i - 4) % 4 == 0) {
        expected[static_cast<std::size_t>(i)] = next;
        next = (next + 1) % n;
      } else {
        expected[static_cast<std::size_t>(i)] = expected[static_cast<std::size_t>(i - 1)];
      }
    }
    EXPECT_EQ(seen, expected);
    // spriteint is the picture to show next, not the one on show: after 0, 1, 2, 0 it is 1.
    EXPECT_EQ(gif.spriteint, 4 % n) << "four changes";
    host::scene::removeNow(object);
  }
}

}  // namespace
