// The renderer in a real window (hidden, under Xvfb or offscreen EGL): fixture scenes drawn and
// their pixels read back.
#include <fstream>
#include <iterator>
#include <set>

#include "engine/physics/PhysicsWorld.h"
#include "host/Physics.h"
#include "host/Render.h"
#include "host/Scene.h"
#include "host/Screen.h"

#include "WindowTestSupport.h"

namespace rendertest {
namespace {

// The mean column of the pixels that are mostly red, or −1 when there are none.
double redColumn(const engine::Image& image) {
  double sum = 0;
  int count = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const glm::ivec4 p = pixelAt(image, x, y);
      if (p.r > 150 && p.g < 80 && p.b < 80) {
        sum += x;
        ++count;
      }
    }
  return count ? sum / count : -1.0;
}

host::MeshRenderer& addMesh(host::Object object, host::PrimitiveMesh mesh, host::Material m) {
  auto& renderer = object.addComponent<host::MeshRenderer>();
  renderer.mesh = mesh;
  renderer.materials = {std::move(m)};
  return renderer;
}

host::Material unlit(host::Color color) {
  host::Material m;
  m.color = color;
  m.lit = false;
  return m;
}

// A 2 × 2 black and white checker, point sampled.
host::Texture pointChecker() {
  host::Texture checker = host::Texture::create(2, 2);
  checker.setPixel(0, 0, {1, 1, 1, 1});
  checker.setPixel(1, 1, {1, 1, 1, 1});
  checker.setPixel(1, 0, {0, 0, 0, 1});
  checker.setPixel(0, 1, {0, 0, 0, 1});
  checker.setFilterMode(host::FilterMode::Point);
  checker.apply();
  return checker;
}

TEST_F(WindowTest, ClearsToTheCameraColourWhereNothingIsDrawn) {
  loadScene("clear");
  const engine::Image image = frame();
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight);
  for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, kHeight - 1}, {kWidth / 2, kHeight / 2}})
    EXPECT_EQ(pixelAt(image, x, y), glm::ivec4(51, 102, 153, 255)) << x << "," << y;

  // Sky: the scene's sky colour instead.
  host::render::mainCamera()->clearFlags = host::ClearMode::Sky;
  const glm::vec4 sky = engine().sceneSettings().skyColor;
  const glm::ivec4 p = pixelAt(frame(), 3, 3);
  EXPECT_NEAR(p.r, sky.r * 255, 1);
  EXPECT_NEAR(p.b, sky.b * 255, 1);
}

TEST_F(WindowTest, ABoxIsLitOnTheSideFacingTheLight) {
  loadScene("litbox");
  const engine::Image image = frame();
  // The box is turned 45°: its face toward the light (which shines along +x) is on the left.
  const glm::ivec4 left = pixelAt(image, kWidth / 2 - 15, kHeight / 2);
  const glm::ivec4 right = pixelAt(image, kWidth / 2 + 15, kHeight / 2);
  EXPECT_NE(left, glm::ivec4(0, 0, 0, 255));
  EXPECT_NE(right, glm::ivec4(0, 0, 0, 255));
  EXPECT_GT(brightness(left), brightness(right) + 150);
  // The dark side still gets the ambient light: 0.9 × 0.3 of full.
  EXPECT_NEAR(right.r, 0.9 * 0.3 * 255, 3);
  // Nothing is drawn beside the box.
  EXPECT_EQ(pixelAt(image, 2, kHeight / 2), glm::ivec4(0, 0, 0, 255));
}

TEST_F(WindowTest, FogFadesIntoTheClearColourTowardTheFarDistance) {
  loadScene("fog");
  const engine::Image image = frame();
  const glm::ivec4 near = pixelAt(image, 38, kHeight / 2);
  const glm::ivec4 far = pixelAt(image, 125, kHeight / 2);
  EXPECT_GT(near.r, 180);
  EXPECT_LT(near.b, 70);
  EXPECT_LT(far.r, 40);
  EXPECT_GT(far.b, 215);
}

TEST_F(WindowTest, PointSamplingKeepsHardPixelEdges) {
  loadScene("clear");
  // A 2 × 2 checker stretched over most of the view.
  host::Texture checker = pointChecker();
  host::Object quad = host::scene::create("Quad");
  quad.setLocalScale({2.5f, 2.5f, 1.0f});
  host::Material m = unlit({1, 1, 1, 1});
  m.image = checker;
  addMesh(quad, host::PrimitiveMesh::Quad, m);

  auto coloursOnTheMiddleRow = [&](const engine::Image& image) {
    std::set<int> colours;
    for (int x = 60; x < 100; ++x) colours.insert(pixelAt(image, x, kHeight / 2 + 5).r);
    return colours;
  };
  EXPECT_EQ(coloursOnTheMiddleRow(frame()), (std::set<int>{0, 255}));
  // The same texture smoothed blends across the edge: the test can tell them apart.
  checker.setFilterMode(host::FilterMode::Bilinear);
  EXPECT_GT(coloursOnTheMiddleRow(frame()).size(), 4u);
}

// A world-mapped picture keeps its size on the ground whatever the size of the surface: the
// checker's edges stay in the same screen columns when the quad grows, unlike plain mapping.
TEST_F(WindowTest, WorldMappedPicturesKeepTheirSizeOnSurfacesOfAnySize) {
  loadScene("clear");
  host::Texture checker = pointChecker();
  checker.setWrapMode(host::WrapMode::Repeat);
  host::Object quad = host::scene::create("Quad");
  host::Material m = unlit({1, 1, 1, 1});
  m.image = checker;
  m.worldMapped = true;  // one checker (two cells) per metre
  host::MeshRenderer& renderer = addMesh(quad, host::PrimitiveMesh::Quad, m);

  auto edges = [&](float scale) {
    quad.setLocalScale({scale, scale, 1.0f});
    const engine::Image image = frame();
    std::set<int> columns;
    for (int x = 56; x < 104; ++x)  // inside the smaller quad's borders
      if (pixelAt(image, x, kHeight / 2 + 3).r != pixelAt(image, x + 1, kHeight / 2 + 3).r)
        columns.insert(x);
    return columns;
  };
  const std::set<int> small = edges(2.0f);
  EXPECT_GE(small.size(), 2u);
  EXPECT_EQ(edges(2.5f), small);
  // Mapped onto the surface instead, the cells grow with it.
  renderer.materials.front().worldMapped = false;
  renderer.materials.front().tiling = {2.0f, 2.0f};
  EXPECT_NE(edges(2.5f), edges(2.0f));
}

TEST_F(WindowTest, InterpolatedBodiesAreDrawnBetweenTheirLastTwoPoses) {
  loadScene("clear");
  auto movingBox = [&](const char* name, bool interpolate) {
    host::Object box = host::scene::create(name);
    auto& body = box.addComponent<host::Rigidbody>();
    body.useGravity = false;
    body.interpolate = interpolate;
    box.addComponent<host::BoxCollider>();
    addMesh(box, host::PrimitiveMesh::Box, unlit({1, 0, 0, 1}));
    body.setVelocity({100, 0, 0});  // 2 m per 0.02 s step
    return box;
  };
  // Where a box standing still at x is drawn, in the same view.
  auto columnOfBoxAt = [&](float x) {
    host::Object still = host::scene::create("Still");
    still.setPosition({x, 0, 0});
    addMesh(still, host::PrimitiveMesh::Box, unlit({1, 0, 0, 1}));
    const double column = redColumn(frame(0.0));
    host::scene::removeNow(still);
    return column;
  };

  host::Object smooth = movingBox("Smooth", true);
  // The first frame's step brings the physics clock to 0.02 s while the game is at 0.01 s:
  // halfway between the poses at 0 and 2 m.
  const double drawn = redColumn(frame(0.01));
  ASSERT_EQ(engine().clock().physicsSteps, 1);
  EXPECT_NEAR(smooth.position().x, 2.0f, 1e-3f);
  host::scene::removeNow(smooth);
  EXPECT_NEAR(drawn, columnOfBoxAt(1.0f), 0.5);
  EXPECT_GT(columnOfBoxAt(2.0f) - drawn, 8.0);

  // Without interpolation a body is drawn where it is.
  host::Object sharp = movingBox("Sharp", false);
  const double sharpColumn = redColumn(frame(0.02));  // one step: to 2 m
  const float x = sharp.position().x;
  ASSERT_NEAR(x, 2.0f, 1e-3f);
  host::scene::removeNow(sharp);
  EXPECT_NEAR(sharpColumn, columnOfBoxAt(x), 0.5);
}

TEST_F(WindowTest, IdenticalMeshesAndMaterialsShareOneDrawCall) {
  loadScene("clear");
  for (int i = 0; i < 5; ++i) {
    host::Object box = host::scene::create("Box");
    box.setPosition({i - 2.0f, 0, 0});
    addMesh(box, host::PrimitiveMesh::Box, unlit({1, 0, 0, 1}));
  }
  host::Object odd = host::scene::create("Odd");
  addMesh(odd, host::PrimitiveMesh::Sphere, unlit({0, 1, 0, 1}));
  frame();
  EXPECT_EQ(renderer().stats().drawCalls, 2);
  EXPECT_EQ(renderer().stats().instances, 6);

  // A renderer given another colour at run time moves to a group of its own.
  odd.component<host::MeshRenderer>().mesh = host::PrimitiveMesh::Box;
  frame();
  EXPECT_EQ(renderer().stats().drawCalls, 2);
  odd.component<host::MeshRenderer>().sharedMaterial().color = {0, 0, 1, 1};
  frame();
  EXPECT_EQ(renderer().stats().drawCalls, 2);
  odd.setActive(false);
  frame();
  EXPECT_EQ(renderer().stats().instances, 5);
}

TEST_F(WindowTest, EveryBuiltInShapeIsDrawnFacingOut) {
  // Culling drops back faces: a shape wound inside out would show nothing (or its far side).
  loadScene("clear");
  host::Object object = host::scene::create("Shape");
  auto& renderer = addMesh(object, host::PrimitiveMesh::Box, unlit({1, 0, 0, 1}));
  using host::PrimitiveMesh;
  for (PrimitiveMesh shape : {PrimitiveMesh::Box, PrimitiveMesh::Sphere, PrimitiveMesh::Capsule,
                              PrimitiveMesh::Cylinder, PrimitiveMesh::Quad}) {
    renderer.mesh = shape;
    EXPECT_EQ(pixelAt(frame(), kWidth / 2, kHeight / 2), glm::ivec4(255, 0, 0, 255))
        << static_cast<int>(shape);
  }
  // The plane faces up: seen from above it shows, from below it does not.
  renderer.mesh = PrimitiveMesh::Plane;
  host::Object camera = host::render::mainCamera()->object();
  camera.setPosition({0, 3, 0});
  camera.setEulerAngles({90, 0, 0});  // looking down
  EXPECT_EQ(pixelAt(frame(), kWidth / 2, kHeight / 2), glm::ivec4(255, 0, 0, 255));
  camera.setPosition({0, -3, 0});
  camera.setEulerAngles({-90, 0, 0});  // looking up
  EXPECT_EQ(pixelAt(frame(), kWidth / 2, kHeight / 2), glm::ivec4(51, 102, 153, 255));
}

TEST_F(WindowTest, ScreenshotsAreTakenAfterTheFrameIsDrawn) {
  loadScene("clear");
  testsupport::TempFolder folder("shots");
  const auto file = folder.path() / "deep" / "shot.png";
  ASSERT_TRUE(host::screen::captureScreenshot(file.string()));
  EXPECT_FALSE(std::filesystem::exists(file));  // not before the frame
  const engine::Image drawn = frame();
  ASSERT_TRUE(std::filesystem::exists(file));
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  engine::Image saved;
  std::string error;
  ASSERT_TRUE(engine::decodeImage(bytes, saved, error)) << error;
  EXPECT_EQ(saved.width, drawn.width);
  EXPECT_EQ(saved.rgba, drawn.rgba);
}

}  // namespace
}  // namespace rendertest

namespace rendertest {
namespace {

TEST_F(WindowTest, ModelFilesAndPictureFilesAreDrawn) {
  loadScene("clear");
  // An OBJ panel in its file's own colour.
  host::Object panel = host::scene::create("Panel");
  auto& model = panel.addComponent<host::MeshRenderer>();
  model.model = host::Asset("models/panel.obj");
  const glm::ivec4 lit = pixelAt(frame(), kWidth / 2, kHeight / 2);
  EXPECT_EQ(lit.r, 0);
  EXPECT_GT(lit.g, 60);  // lit from the default sun, which is behind it: ambient at least
  EXPECT_EQ(lit.b, 0);

  // A picture file on a quad: red, blue at the bottom, green, white at the top, as drawn.
  host::scene::removeNow(panel);
  host::Object quad = host::scene::create("Quad");
  quad.setLocalScale({4, 4, 1});
  host::Material m = unlit({1, 1, 1, 1});
  m.texture = host::Asset("pictures/quarters.png");
  addMesh(quad, host::PrimitiveMesh::Quad, m);
  const engine::Image image = frame();
  const int dx = 21, dy = 21;  // the middle of each quarter (the picture is smoothed)
  const int cx = kWidth / 2, cy = kHeight / 2;
  auto near = [](glm::ivec4 p, glm::ivec3 want) {
    return std::abs(p.r - want.r) < 40 && std::abs(p.g - want.g) < 40 &&
           std::abs(p.b - want.b) < 40;
  };
  EXPECT_TRUE(near(pixelAt(image, cx - dx, cy - dy), {255, 0, 0}));
  EXPECT_TRUE(near(pixelAt(image, cx + dx, cy - dy), {0, 0, 255}));
  EXPECT_TRUE(near(pixelAt(image, cx - dx, cy + dy), {0, 255, 0}));
  EXPECT_TRUE(near(pixelAt(image, cx + dx, cy + dy), {255, 255, 255}));
}

TEST_F(WindowTest, TransparentSurfacesBlendOverWhatIsBehind) {
  loadScene("clear");
  host::Object back = host::scene::create("Back");
  back.setPosition({0, 0, 2});
  back.setLocalScale({6, 6, 1});
  addMesh(back, host::PrimitiveMesh::Quad, unlit({1, 0, 0, 1}));
  host::Object glass = host::scene::create("Glass");
  glass.setLocalScale({6, 6, 1});
  host::Material m = unlit({0, 0, 1, 0.5f});
  m.transparent = true;
  addMesh(glass, host::PrimitiveMesh::Quad, m);
  const glm::ivec4 p = pixelAt(frame(), kWidth / 2, kHeight / 2);
  EXPECT_NEAR(p.r, 128, 3);
  EXPECT_NEAR(p.b, 128, 3);
  // The same colour opaque hides the back.
  glass.component<host::MeshRenderer>().sharedMaterial().transparent = false;
  EXPECT_EQ(pixelAt(frame(), kWidth / 2, kHeight / 2), glm::ivec4(0, 0, 255, 255));
}

}  // namespace
}  // namespace rendertest
