// Collider shapes as scenes describe them: where each shape comes to rest with its size, centre
// and the object's scale; a capsule whose height changes while it stands on the floor; and level
// geometry from an OBJ file.
#include "PhysicsTestSupport.h"

namespace phystest {
namespace {

class CollidersTest : public PhysicsTest {};

// Each shape dropped onto a floor whose top is at y = 0.5; `rest` is the object's height then.
TEST_F(CollidersTest, EachShapeRestsWhereItsSizeCentreAndScalePutIt) {
  enum class Shape { Box, Sphere, Capsule };
  struct Case {
    const char* name;
    Shape shape;
    glm::vec3 size;  // box: size; sphere: radius in x; capsule: radius, height
    glm::vec3 center;
    float scale;
    float rest;
  };
  const Case cases[] = {
      {"tall box", Shape::Box, {1, 2, 1}, {0, 0, 0}, 1, 1.5f},
      {"box scaled by two", Shape::Box, {1, 1, 1}, {0, 0, 0}, 2, 1.5f},
      {"box centred above", Shape::Box, {1, 1, 1}, {0, 0.5f, 0}, 1, 0.5f},
      {"ball", Shape::Sphere, {0.5f, 0, 0}, {0, 0, 0}, 1, 1.0f},
      {"ball scaled by two", Shape::Sphere, {0.25f, 0, 0}, {0, 0, 0}, 2, 1.0f},
      {"capsule", Shape::Capsule, {0.5f, 2, 0}, {0, 0, 0}, 1, 1.5f},
      {"thin capsule", Shape::Capsule, {0.2f, 1, 0}, {0, 0, 0}, 1, 1.0f},
      {"capsule centred above", Shape::Capsule, {0.5f, 2, 0}, {0, 1, 0}, 1, 0.5f},
  };
  staticBox("Floor", {0, 0, 0}, {60, 1, 4});
  std::vector<host::Object> dropped;
  float x = -27;
  for (const Case& c : cases) {
    host::Object object = host::scene::create(c.name);
    object.setPosition({x, c.rest + 0.3f, 0});
    object.setLocalScale(glm::vec3(c.scale));
    x += 4;
    auto& body = object.addComponent<host::Rigidbody>();
    body.freezeRotation = true;  // a capsule on its end would topple in the end
    switch (c.shape) {
      case Shape::Box: {
        auto& box = object.addComponent<host::BoxCollider>();
        box.size = c.size;
        box.center = c.center;
        break;
      }
      case Shape::Sphere: {
        auto& sphere = object.addComponent<host::SphereCollider>();
        sphere.radius = c.size.x;
        sphere.center = c.center;
        break;
      }
      case Shape::Capsule: {
        auto& capsule = object.addComponent<host::CapsuleCollider>();
        capsule.radius = c.size.x;
        capsule.height = c.size.y;
        capsule.center = c.center;
        break;
      }
    }
    dropped.push_back(object);
  }
  steps(100);
  for (std::size_t i = 0; i < dropped.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_NEAR(dropped[i].position().y, cases[i].rest, 0.02f);
  }
}

// A capsule standing on the floor (asleep by then) grows to 3 m and shrinks to 1 m: each change
// shows in the next step — a ray from above meets its new top — and it settles at its new height.
TEST_F(CollidersTest, ACapsulesHeightChangeTakesEffectInTheNextStep) {
  staticBox("Floor", {0, 0, 0}, {10, 1, 10});
  host::Object player = host::scene::create("Player");
  player.setPosition({0, 1.5f, 0});
  player.addComponent<host::Rigidbody>().freezeRotation = true;
  auto& capsule = player.addComponent<host::CapsuleCollider>();
  capsule.radius = 0.5f;
  capsule.height = 2;
  steps(150);
  ASSERT_NEAR(player.position().y, 1.5f, 0.02f);

  auto top = [] {
    host::RaycastHit hit;
    EXPECT_TRUE(host::physics::raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
    return hit.point.y;
  };
  EXPECT_NEAR(top(), 2.5f, 0.01f);

  struct Change {
    float height;
    float rest;  // the floor's top plus half the height
  };
  for (const Change& change : {Change{3, 2.0f}, Change{1, 1.0f}}) {
    SCOPED_TRACE(change.height);
    const float before = player.position().y;
    capsule.height = change.height;
    steps(1);
    EXPECT_NEAR(top(), player.position().y + change.height / 2, 0.01f);
    EXPECT_NEAR(top(), before + change.height / 2, 0.15f);  // it has not moved far yet
    steps(60);
    EXPECT_NEAR(player.position().y, change.rest, 0.02f);
    EXPECT_NEAR(top(), change.rest + change.height / 2, 0.02f);
  }
}

// The ground is a 10 m quad from an OBJ file, placed 1 m up and scaled by two across: a box over
// its middle and one over the part that only the scale adds both land on it, and rays meet it.
TEST_F(CollidersTest, AMeshColliderFromAnObjFileStopsBoxesAndRays) {
  loadScene("mesh_floor");
  host::Object ground = host::scene::find("Ground");
  host::Object middle = host::scene::find("Middle");
  host::Object outer = host::scene::find("Outer");
  ASSERT_TRUE(ground && middle && outer);
  steps(150);
  EXPECT_NEAR(middle.position().y, 1.5f, 0.02f);
  EXPECT_NEAR(outer.position().y, 1.5f, 0.02f);
  EXPECT_NEAR(glm::length(middle.component<host::Rigidbody>().velocity()), 0.0f, 0.01f);

  host::RaycastHit hit;
  ASSERT_TRUE(host::physics::raycast({-9, 5, 9}, {0, -1, 0}, 10, hit));
  EXPECT_TRUE(hit.object == ground);
  EXPECT_TRUE(hit.collider == host::Ref<host::Collider>(ground.component<host::MeshCollider>()));
  EXPECT_FALSE(hit.body);
  expectVecNear(hit.point, {-9, 1, 9}, 1e-3f);
  expectVecNear(hit.normal, {0, 1, 0}, 1e-3f);
  EXPECT_FALSE(host::physics::raycast({11, 5, 0}, {0, -1, 0}, 10, hit));  // past the edge
}

// A mesh file that cannot be read leaves the collider out of the world with one warning that
// names the file and the line, not one per step.
TEST_F(CollidersTest, ABrokenMeshFileIsReportedOnceAndStopsNothing) {
  host::Object ground = host::scene::create("Ground");
  ground.addComponent<host::MeshCollider>().mesh = host::Asset("meshes/broken.obj");
  host::Rigidbody& box = dynamicBox("Box", {0.2f, 1, 0.2f});
  steps(50);
  EXPECT_LT(box.object().position().y, -1.0f);
  EXPECT_EQ(logLinesContaining("broken.obj:5"), 1);
}

}  // namespace
}  // namespace phystest
