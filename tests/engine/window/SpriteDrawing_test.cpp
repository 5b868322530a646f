// Pictures in the world (SpriteRenderer) in a real window: the picture's pixels where its quad
// is, sized by its pixels per unit around its pivot, see-through where the picture is, from both
// sides, and drawn with the meshes' batches.
#include "host/Render.h"
#include "host/Scene.h"

#include "WindowTestSupport.h"

namespace rendertest {
namespace {

// The camera at (0, 0, −5) looks along +z with a 60° view: 1 m at the origin is about 20.8
// pixels, so the "sprites" scene's sign (a 2 × 2 picture at 100 pixels per unit, scaled 100) is a
// 2 m square in the middle of the view.
constexpr int kCx = 160 / 2, kCy = 120 / 2;  // WindowTest::kWidth, kHeight

bool near(glm::ivec4 p, glm::ivec3 want) {
  return std::abs(p.r - want.r) < 40 && std::abs(p.g - want.g) < 40 && std::abs(p.b - want.b) < 40;
}

constexpr glm::ivec3 kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0}, kWhite{255, 255, 255},
    kBlack{0, 0, 0};

TEST_F(WindowTest, ASpriteShowsItsPictureWhereItsQuadIs) {
  loadScene("sprites");
  // quarters.png: red, blue at the bottom, green, white at the top.
  const engine::Image image = frame();
  EXPECT_TRUE(near(pixelAt(image, kCx - 10, kCy - 10), kRed));
  EXPECT_TRUE(near(pixelAt(image, kCx + 10, kCy - 10), kBlue));
  EXPECT_TRUE(near(pixelAt(image, kCx - 10, kCy + 10), kGreen));
  EXPECT_TRUE(near(pixelAt(image, kCx + 10, kCy + 10), kWhite));
  EXPECT_TRUE(near(pixelAt(image, kCx + 30, kCy), kBlack)) << "nothing beyond its 2 m";

  // Twice the pixels per unit: half the size, so the same spots are now outside it.
  host::SpriteRenderer& sign = host::scene::find("Sign").component<host::SpriteRenderer>();
  host::Picture picture = sign.shown();
  picture.pixelsPerUnit = 200;
  sign.picture = picture;
  const engine::Image half = frame();
  EXPECT_TRUE(near(pixelAt(half, kCx - 5, kCy - 5), kRed));
  EXPECT_TRUE(near(pixelAt(half, kCx - 15, kCy - 15), kBlack));

  // Its pivot at the bottom-left corner: the picture lies up and to the right of the object.
  picture.pixelsPerUnit = 100;
  picture.pivot = {0, 0};
  sign.picture = picture;
  const engine::Image pivoted = frame();
  EXPECT_TRUE(near(pixelAt(pivoted, kCx + 10, kCy + 10), kRed));
  EXPECT_TRUE(near(pixelAt(pivoted, kCx - 10, kCy - 10), kBlack));

  // Turned round, it is still seen (mirrored).
  picture.pivot = {0.5f, 0.5f};
  sign.picture = picture;
  host::scene::find("Sign").setEulerAngles({0, 180, 0});
  const engine::Image behind = frame();
  EXPECT_TRUE(near(pixelAt(behind, kCx + 10, kCy - 10), kRed));
  EXPECT_TRUE(near(pixelAt(behind, kCx - 10, kCy - 10), kBlue));
}

TEST_F(WindowTest, ASpriteIsSeeThroughWhereItsPictureIsAndShowsItsRectangleOnly) {
  loadScene("sprites");
  host::scene::removeNow(host::scene::find("Sign"));
  host::Object back = host::scene::create("Back");
  back.setPosition({0, 0, 2});
  back.setLocalScale({6, 6, 1});
  auto& backMesh = back.addComponent<host::MeshRenderer>();
  backMesh.mesh = host::PrimitiveMesh::Quad;
  backMesh.sharedMaterial().color = {1, 0, 0, 1};
  backMesh.sharedMaterial().lit = false;

  // A 4 × 1 texture: white, green, clear, blue; the picture is its middle two pixels.
  host::Texture strip = host::Texture::create(4, 1);
  strip.setPixel(0, 0, {1, 1, 1, 1});
  strip.setPixel(1, 0, {0, 1, 0, 1});
  strip.setPixel(2, 0, {0, 0, 0, 0});
  strip.setPixel(3, 0, {0, 0, 1, 1});
  strip.setFilterMode(host::FilterMode::Point);
  strip.apply();
  host::Object sign = host::scene::create("Glass");
  auto& sprite = sign.addComponent<host::SpriteRenderer>();
  sprite.picture = host::Picture::create(strip, {1, 0, 2, 1}, {0.5f, 0.5f}, 0.5f);  // 4 × 2 m
  const engine::Image image = frame();
  EXPECT_TRUE(near(pixelAt(image, kCx - 20, kCy), kGreen));
  EXPECT_TRUE(near(pixelAt(image, kCx + 20, kCy), kRed)) << "the back shows through";
  EXPECT_TRUE(near(pixelAt(image, kCx - 20, kCy + 25), kRed)) << "only 2 m high";
}

TEST_F(WindowTest, OpaqueSpritesWithOnePictureAreOneDrawAndLitOnesTakeTheLight) {
  loadScene("sprites");
  host::Object litSign = host::scene::find("LitSign");
  litSign.setActive(false);
  host::Object first = host::scene::find("Sign");
  first.setPosition({-1.5f, 0, 0});
  first.setLocalScale({50, 50, 1});
  first.component<host::SpriteRenderer>().material.transparent = false;
  host::Object second = host::scene::instantiate(first, {1.5f, 0, 0}, first.rotation());
  const engine::Image image = frame();
  EXPECT_TRUE(near(pixelAt(image, kCx - 31 - 5, kCy - 5), kRed));
  EXPECT_TRUE(near(pixelAt(image, kCx + 31 - 5, kCy - 5), kRed));
  EXPECT_EQ(renderer().stats().drawCalls, 1);
  EXPECT_EQ(renderer().stats().instances, 2);

  // The scene's lit sign, tinted half red, against the same sign unlit: the default sun falls
  // on its face at a slant, so it is darker, and its colour tints it.
  host::scene::removeNow(first);
  host::scene::removeNow(second);
  litSign.setActive(true);
  litSign.setPosition({0, 0, 0});
  litSign.setLocalScale({100, 100, 1});
  const glm::ivec4 lit = pixelAt(frame(), kCx + 10, kCy + 10);  // the white quarter
  litSign.component<host::SpriteRenderer>().material.lit = false;
  const glm::ivec4 unlit = pixelAt(frame(), kCx + 10, kCy + 10);
  EXPECT_NEAR(unlit.r, 128, 20);
  EXPECT_GT(unlit.g, 235);
  EXPECT_LT(lit.g, unlit.g - 20);
  EXPECT_LT(lit.r, lit.g * 0.6);
}

}  // namespace
}  // namespace rendertest
