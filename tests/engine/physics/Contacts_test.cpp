// Contact and trigger reports as components receive them after each step: a contact's start once
// and its stay every step, seen from each side with its points; trigger entries once per entry
// with no push; ignored pairs; and handlers that remove objects while reports are still due.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "PhysicsTestSupport.h"

namespace phystest {
namespace {

class ContactsTest : public PhysicsTest {};

// The steps at which `self` got `hook` from `other`.
std::vector<long> stepsOf(std::string_view self, std::string_view hook, std::string_view other) {
  std::vector<long> found;
  for (const Report& r : reports())
    if (r.self == self && r.hook == hook && r.other == other) found.push_back(r.step);
  return found;
}

// Every step from `first` to `last`, one each.
std::vector<long> everyStep(long first, long last) {
  std::vector<long> list;
  for (long s = first; s <= last; ++s) list.push_back(s);
  return list;
}

// A box drops 0.1 m onto a floor and stays there for three seconds (long enough for Bullet to
// put it to sleep): one start for each side, then a stay on every later step.
TEST_F(ContactsTest, AContactStartsOnceAndStaysOnEveryStepWhileTouching) {
  host::BoxCollider& floor = staticBox("Floor", {0, 0, 0}, {10, 1, 10});
  floor.object().addComponent<ContactLog>();
  host::Rigidbody& box = dynamicBox("Box", {0, 1.1f, 0});
  box.object().addComponent<ContactLog>();
  auto& boxCollider = box.object().component<host::BoxCollider>();
  steps(150);

  const auto boxStarts = reportsOf("Box", "contact");
  ASSERT_EQ(boxStarts.size(), 1u);
  const long landed = boxStarts[0].step;
  EXPECT_GT(landed, 0);  // it fell first
  EXPECT_EQ(stepsOf("Floor", "contact", "Box"), std::vector<long>{landed});
  EXPECT_EQ(stepsOf("Box", "stay", "Floor"), everyStep(landed + 1, stepsRun() - 1));
  EXPECT_EQ(stepsOf("Floor", "stay", "Box"), everyStep(landed + 1, stepsRun() - 1));

  // Each side sees the other, and the normals point from the other side toward itself.
  struct Side {
    const char* self;
    host::Object other;
    host::Collider* otherCollider;
    host::Collider* thisCollider;
    bool otherHasBody;
    float normalY;
  };
  const Side sides[] = {{"Box", floor.object(), &floor, &boxCollider, false, 1.0f},
                        {"Floor", box.object(), &boxCollider, &floor, true, -1.0f}};
  for (const Side& side : sides) {
    SCOPED_TRACE(side.self);
    for (const Report& r : reports()) {
      if (r.self != side.self) continue;
      EXPECT_TRUE(r.otherObject == side.other);
      EXPECT_TRUE(r.otherCollider == host::Ref<host::Collider>(side.otherCollider));
      EXPECT_TRUE(r.thisCollider == host::Ref<host::Collider>(side.thisCollider));
      EXPECT_EQ(static_cast<bool>(r.otherBody), side.otherHasBody);
      ASSERT_FALSE(r.points.empty()) << r.hook << " at step " << r.step;
      EXPECT_LE(r.points.size(), 4u);
      for (const host::ContactPoint& p : r.points) {
        EXPECT_NEAR(p.point.y, 0.5f, 0.02f);  // the floor's top
        EXPECT_LE(std::abs(p.point.x), 0.51f);
        EXPECT_LE(std::abs(p.point.z), 0.51f);
        EXPECT_NEAR(p.normal.y, side.normalY, 1e-3f);
        EXPECT_LE(p.separation, 0.011f);
      }
    }
  }
}

// A body whose only collider sits on a child object: the floor hears from the body's object, the
// body's object gets the report, and the colliders named are the child's.
TEST_F(ContactsTest, ABodysChildColliderReportsAsItsBody) {
  host::BoxCollider& floor = staticBox("Floor", {0, 0, 0}, {10, 1, 10});
  floor.object().addComponent<ContactLog>();
  host::Object crate = host::scene::create("Crate");
  crate.setPosition({0, 1.6f, 0});
  auto& body = crate.addComponent<host::Rigidbody>();
  crate.addComponent<ContactLog>();
  host::Object bottom = host::scene::create("Bottom", crate);
  bottom.setLocalPosition({0, -0.5f, 0});
  auto& bottomBox = bottom.addComponent<host::BoxCollider>();
  bottomBox.size = {1, 0.2f, 1};
  steps(30);

  const auto floorSaw = reportsOf("Floor", "contact");
  ASSERT_EQ(floorSaw.size(), 1u);
  EXPECT_TRUE(floorSaw[0].otherObject == crate);
  EXPECT_TRUE(floorSaw[0].otherCollider == host::Ref<host::Collider>(bottomBox));
  EXPECT_TRUE(floorSaw[0].otherBody == host::Ref<host::Rigidbody>(body));
  const auto crateSaw = reportsOf("Crate", "contact");
  ASSERT_EQ(crateSaw.size(), 1u);
  EXPECT_TRUE(crateSaw[0].thisCollider == host::Ref<host::Collider>(bottomBox));
  EXPECT_TRUE(crateSaw[0].otherCollider == host::Ref<host::Collider>(floor));
  EXPECT_NEAR(crate.position().y, 0.5f + 0.1f + 0.5f, 0.02f);
}

// A ball passes through a trigger twice: each entry is told once to each side, and the ball's
// speed is untouched (gravity is off, so any push would show).
TEST_F(ContactsTest, ATriggerReportsEachEntryOnceToBothSidesAndPushesNothing) {
  host::BoxCollider& gate = staticBox("Gate", {0, 0, 0}, {4, 0.5f, 4});
  gate.isTrigger = true;
  gate.object().addComponent<ContactLog>();
  host::Object ball = host::scene::create("Ball");
  ball.setPosition({0, 2, 0});
  auto& body = ball.addComponent<host::Rigidbody>();
  body.useGravity = false;
  auto& sphere = ball.addComponent<host::SphereCollider>();
  ball.addComponent<ContactLog>();
  steps(1);

  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    ball.setPosition({0, 2, 0});
    body.setVelocity({0, -5, 0});
    steps(40);  // 4 m down: in, through and out
    expectVecNear(body.velocity(), {0, -5, 0}, 1e-4f);
    ASSERT_LT(ball.position().y, -1.0f);
    const auto ballSaw = reportsOf("Ball", "trigger");
    const auto gateSaw = reportsOf("Gate", "trigger");
    ASSERT_EQ(ballSaw.size(), static_cast<std::size_t>(pass));
    ASSERT_EQ(gateSaw.size(), static_cast<std::size_t>(pass));
    EXPECT_TRUE(ballSaw.back().otherCollider == host::Ref<host::Collider>(gate));
    EXPECT_TRUE(gateSaw.back().otherCollider == host::Ref<host::Collider>(sphere));
    EXPECT_EQ(gateSaw.back().other, "Ball");
  }
  EXPECT_TRUE(reportsOf("Ball", "contact").empty());
  EXPECT_TRUE(reportsOf("Ball", "stay").empty());
  EXPECT_TRUE(reportsOf("Gate", "contact").empty());
}

// A box made to ignore the floor falls through it — set before the first step, or once it has
// rested long enough to fall asleep — while a box beside it still lands, and nothing is reported.
TEST_F(ContactsTest, APairMadeToIgnoreEachOtherPassesThrough) {
  for (bool afterResting : {false, true}) {
    SCOPED_TRACE(afterResting ? "after resting" : "from the start");
    const float z = afterResting ? 20.0f : 0.0f;
    host::BoxCollider& floor = staticBox("Floor", {0, 0, z}, {10, 1, 4});
    host::Rigidbody& ghost = dynamicBox("Ghost", {-2, 1.01f, z});
    host::Rigidbody& solid = dynamicBox("Solid", {2, 1.01f, z});
    ghost.object().addComponent<ContactLog>();
    auto& ghostBox = ghost.object().component<host::BoxCollider>();
    if (afterResting) {
      steps(150);
      ASSERT_NEAR(ghost.object().position().y, 1.0f, 0.02f);
      reports().clear();
    }
    host::physics::ignoreCollision(ghostBox, floor);
    steps(50);
    EXPECT_LT(ghost.object().position().y, -2.0f);
    EXPECT_NEAR(solid.object().position().y, 1.0f, 0.02f);
    EXPECT_TRUE(reportsOf("Ghost", "contact").empty());
    EXPECT_TRUE(reportsOf("Ghost", "stay").empty());
  }
}

// A pair that stops ignoring each other while it overlaps collides again at once: a box let sink
// into the floor for a few steps is pushed back out onto it, and reported touching it.
TEST_F(ContactsTest, APairThatStopsIgnoringWhileItOverlapsCollidesAgain) {
  host::BoxCollider& floor = staticBox("Floor", {0, 0, 0}, {10, 1, 4});
  host::Rigidbody& sinker = dynamicBox("Sinker", {0, 1.01f, 0});
  sinker.object().addComponent<ContactLog>();
  auto& sinkerBox = sinker.object().component<host::BoxCollider>();
  host::physics::ignoreCollision(sinkerBox, floor);
  steps(12);
  ASSERT_LT(sinker.object().position().y, 0.9f) << "it sank into the floor";
  ASSERT_GT(sinker.object().position().y, 0.0f) << "and is still in it";
  reports().clear();
  host::physics::ignoreCollision(sinkerBox, floor, false);
  steps(60);
  EXPECT_NEAR(sinker.object().position().y, 1.0f, 0.05f);
  EXPECT_FALSE(reportsOf("Sinker", "contact").empty());
}

// Bullets ignore their shooter and go; the next bullets are made where the last ones were freed.
// A newcomer must not inherit a freed body's ignores: each box dropped here after the ghosts
// before it were removed lands on the floor.
TEST_F(ContactsTest, ABodyMadeAfterAnIgnoredOneWasFreedStillCollides) {
  host::BoxCollider& floor = staticBox("Floor", {0, 0, 0}, {10, 1, 10});
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    host::Rigidbody& ghost = dynamicBox("Ghost", {0, 3, 0});
    host::physics::ignoreCollision(ghost.object().component<host::BoxCollider>(), floor);
    steps(2);
    host::scene::removeNow(ghost.object());
    steps(1);  // the removal is carried out and the body freed
    host::Rigidbody& box = dynamicBox("Box", {0, 1.01f, 0});
    steps(60);
    EXPECT_NEAR(box.object().position().y, 1.0f, 0.05f);
    host::scene::removeNow(box.object());
    steps(1);
  }
}

// A pool of pellets ignores the floor and one another; one pellet freed takes only its own pairs
// along: the others still fall through, a box made where it was lands, and a pair set to ignore
// and back again before a step collides as before.
TEST_F(ContactsTest, IgnoredPairsOutliveTheFreeingOfAPartner) {
  host::BoxCollider& floor = staticBox("Floor", {0, 0, 0}, {12, 1, 4});
  std::vector<host::Rigidbody*> ghosts;
  for (float x : {-4.0f, 0.0f, 4.0f}) {
    ghosts.push_back(&dynamicBox("Ghost", {x, 3, 0}));
    host::physics::ignoreCollision(ghosts.back()->object().component<host::BoxCollider>(), floor);
  }
  for (std::size_t i = 0; i < ghosts.size(); ++i)
    for (std::size_t j = i + 1; j < ghosts.size(); ++j)
      host::physics::ignoreCollision(ghosts[i]->object().component<host::BoxCollider>(),
                                     ghosts[j]->object().component<host::BoxCollider>());
  steps(2);
  host::scene::removeNow(ghosts[1]->object());
  steps(1);
  host::Rigidbody& box = dynamicBox("Box", {0, 1.01f, 0});
  host::Rigidbody& toggled = dynamicBox("Toggled", {4, 1.01f, 1.5f}, glm::vec3(0.8f));
  auto& toggledBox = toggled.object().component<host::BoxCollider>();
  host::physics::ignoreCollision(toggledBox, floor);
  host::physics::ignoreCollision(toggledBox, floor, false);
  steps(60);
  EXPECT_LT(ghosts[0]->object().position().y, -2.0f);
  EXPECT_LT(ghosts[2]->object().position().y, -2.0f);
  EXPECT_NEAR(box.object().position().y, 1.0f, 0.05f);
  EXPECT_NEAR(toggled.object().position().y, 0.9f, 0.05f);
}

// A kinematic body moved by game code every step touches each floating crate on its path in the
// step it first overlaps it, and pushes it ahead. The crates sit in different corners of the
// path, so that a pushed one never meets the next.
TEST_F(ContactsTest, AKinematicBodyMovedEveryStepTouchesWhatIsOnItsPathOnTime) {
  host::Object mover = host::scene::create("Mover");
  auto& body = mover.addComponent<host::Rigidbody>();
  body.isKinematic = true;
  mover.addComponent<host::BoxCollider>();
  mover.addComponent<ContactLog>();
  const glm::vec3 crates[] = {
      {3.1f, 0.8f, 0.8f}, {5.3f, -0.8f, -0.8f}, {7.7f, 0.8f, -0.8f}, {9.4f, -0.8f, 0.8f}};
  std::vector<host::Rigidbody*> made;
  for (int i = 0; i < 4; ++i) {
    made.push_back(&dynamicBox("Crate" + std::to_string(i), crates[i]));
    made.back()->useGravity = false;
  }
  const long start = stepsRun();
  constexpr float kStride = 0.25f;  // m per step
  for (int k = 1; k <= 48; ++k) {
    mover.setPosition({kStride * k, 0, 0});
    steps(1);
  }
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The step that moves the mover's front face past the crate's near face.
    const long due = static_cast<long>(std::floor((crates[i].x - 1) / kStride));
    EXPECT_EQ(stepsOf("Mover", "contact", "Crate" + std::to_string(i)),
              std::vector<long>{start + due});
    EXPECT_GT(made[i]->object().position().x, crates[i].x + 0.005f);  // pushed ahead
  }
}

// Kinematic bodies are kept out of the broadphase's trees and find their pairs on their own. Two
// that overlap never touch; one moved onto a floating crate touches it; one removed while it
// touches takes its pair along, and the next one made (in its place in the broadphase) starts
// clean; one turned dynamic touches the kinematic body it overlaps, and turned back lets go.
TEST_F(ContactsTest, KinematicBodiesTouchAllButOneAnotherAndLetGoWhenTheyLeave) {
  auto kinematicBox = [&](std::string_view name, glm::vec3 at) -> host::Rigidbody& {
    host::Rigidbody& body = dynamicBox(name, at);
    body.isKinematic = true;
    body.object().addComponent<ContactLog>();
    return body;
  };
  host::Rigidbody& first = kinematicBox("First", {0, 5, 0});
  host::Rigidbody& second = kinematicBox("Second", {0.5f, 5, 0});
  host::Rigidbody& crate = dynamicBox("Crate", {4, 5, 0});
  crate.useGravity = false;
  crate.object().addComponent<ContactLog>();
  steps(5);
  EXPECT_TRUE(reports().empty()) << reports().front().self << " and " << reports().front().other;

  first.object().setPosition({3.2f, 5, 0});
  steps(1);
  EXPECT_EQ(stepsOf("Crate", "contact", "First").size(), 1u);
  host::scene::removeNow(first.object());
  reports().clear();
  steps(3);
  EXPECT_TRUE(reports().empty()) << reports().front().self << " and " << reports().front().other;

  host::Rigidbody& third = kinematicBox("Third", {4, 5, 3});
  steps(2);
  EXPECT_TRUE(reportsOf("Third", "contact").empty());
  third.object().setPosition({4, 5, 0.9f});
  steps(1);
  EXPECT_EQ(stepsOf("Third", "contact", "Crate").size(), 1u);

  reports().clear();
  second.isKinematic = false;
  second.useGravity = false;
  host::Rigidbody& fourth = kinematicBox("Fourth", {0.5f, 5.9f, 0});
  steps(1);
  EXPECT_EQ(stepsOf("Second", "contact", "Fourth").size(), 1u);
  second.isKinematic = true;
  second.object().setPosition({0.5f, 5.5f, 0});
  reports().clear();
  steps(3);
  EXPECT_TRUE(reportsOf("Second", "stay").empty());
  EXPECT_TRUE(reportsOf("Fourth", "stay").empty());
  EXPECT_NEAR(fourth.object().position().y, 5.9f, 1e-6f);
}

// Removes an object from inside onContact, the way a pickup or a bullet does.
class Remover : public host::Component {
 public:
  enum class What { SelfNow, SelfLater, OtherNow, OtherLater };
  What what = What::SelfNow;
  void onContact(const host::Contact& contact) override {
    const host::Object target =
        what == What::SelfNow || what == What::SelfLater ? object() : contact.other;
    if (what == What::SelfNow || what == What::OtherNow)
      host::scene::removeNow(target);
    else
      host::scene::remove(target);
  }
};

struct RemovalCase {
  const char* name;
  Remover::What what;
  const char* removed;
  bool now;
};

class RemovalInHandlerTest : public PhysicsTest,
                             public ::testing::WithParamInterface<RemovalCase> {};

// Three boxes land on three pads in the same step. The first pair's handler removes its box or
// its pad; every other report of that step still arrives, to both sides.
TEST_P(RemovalInHandlerTest, KeepsTheOtherReportsOfThatStep) {
  host::registry().component<Remover>("Remover");
  const RemovalCase& c = GetParam();
  // A and its pad are made first, in a fresh world: their pair is delivered before the others.
  const char* names[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    const glm::vec3 at(3.0f * static_cast<float>(i), 0, 0);
    const std::string pad = std::string("Pad") + names[i];
    staticBox(pad, at, {1, 1, 1}).object().addComponent<ContactLog>();
    host::Object box = dynamicBox(names[i], at + glm::vec3(0, 1.05f, 0)).object();
    box.addComponent<ContactLog>();
    if (i == 0) box.addComponent<Remover>().what = c.what;
  }
  steps(1);  // first frames, and the boxes still fall
  ASSERT_TRUE(reports().empty());
  long landed = -1;
  for (int i = 0; i < 20 && reports().empty(); ++i) {
    landed = stepsRun();
    steps(1);
  }
  ASSERT_FALSE(reports().empty());
  ASSERT_TRUE(reports()[0].other == "A" || reports()[0].other == "PadA")
      << "the scene needs A's pair reported first, not " << reports()[0].self << "'s";

  for (const char* name : {"B", "C", "PadB", "PadC"}) {
    SCOPED_TRACE(name);
    const auto got = reportsOf(name, "contact");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].step, landed);
  }
  // Removed at the frame's end, the object still takes part in the rest of its step.
  if (!c.now) {
    EXPECT_EQ(reportsOf("PadA", "contact").size(), 1u);
  }
  EXPECT_FALSE(host::scene::find(c.removed));

  // The others go on touching.
  steps(2);
  EXPECT_EQ(stepsOf("B", "stay", "PadB"), everyStep(landed + 1, landed + 2));
  EXPECT_EQ(stepsOf("PadC", "stay", "C"), everyStep(landed + 1, landed + 2));
}

INSTANTIATE_TEST_SUITE_P(
    Contacts, RemovalInHandlerTest,
    ::testing::Values(RemovalCase{"ItselfAtOnce", Remover::What::SelfNow, "A", true},
                      RemovalCase{"ItselfAtTheFramesEnd", Remover::What::SelfLater, "A", false},
                      RemovalCase{"TheOtherAtOnce", Remover::What::OtherNow, "PadA", true},
                      RemovalCase{"TheOtherAtTheFramesEnd", Remover::What::OtherLater, "PadA",
                                  false}),
    [](const ::testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

// An object removed and another made in its place before the next step is a new contact there,
// although the world may hand the newcomer the slots the old one had.
TEST_F(ContactsTest, AnObjectMadeWhereARemovedOneRestedStartsItsOwnContact) {
  staticBox("Floor", {0, 0, 0}, {10, 1, 10});
  host::Object first = dynamicBox("First", {0, 1.0f, 0}).object();
  first.addComponent<ContactLog>();
  steps(5);
  ASSERT_EQ(reportsOf("First", "contact").size(), 1u);

  host::scene::removeNow(first);
  host::Object second = dynamicBox("Second", {0, 1.0f, 0}).object();
  second.addComponent<ContactLog>();
  steps(3);
  const auto starts = reportsOf("Second", "contact");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].step, stepsRun() - 3);
  EXPECT_EQ(stepsOf("Second", "stay", "Floor"), everyStep(stepsRun() - 2, stepsRun() - 1));
}

}  // namespace
}  // namespace phystest
