// The world's surfaces. Every one is light (the game's world is bright), draws on a wrapping
// canvas, and builds its pattern from things that repeat across the picture's edges — tile grids
// that divide its size, lattice noise with whole cells, per-pixel grain — so it tiles seamlessly.
#include <cmath>
#include <numbers>

#include "Recipes.h"

namespace content {

namespace {

// Per-pixel grain in −1..1, the same for the same pixel.
double grain(std::uint64_t seed, double x, double y) {
  // Truncating the coordinates gives all positions inside one pixel the same hash. Callers pass a
  // different seed for each layer, so their speckles don't line up.
  return 2 * hashUnit(seed, std::int64_t(x), std::int64_t(y)) - 1;
}

}  // namespace

// A 4 by 4 grid of 64 px tiles. Tile shade, mottle and bevel multiply together, while grain is
// added on top so that its strength is the same on light and dark tiles.
Canvas floorPicture() {
  constexpr int kSize = 256, kTiles = 4;
  constexpr double kTile = double(kSize) / kTiles;  // px
  constexpr std::uint64_t kSeed = 0xf100;
  const Colour stone{0.80, 0.77, 0.71}, grout{0.60, 0.58, 0.54};
  Canvas canvas(kSize, kSize, stone, Canvas::Edges::Wrap);
  canvas.shade([&](double x, double y) {
    const double u = x / kSize, v = y / kSize;
    const TileHit tile = tileAt(x, y, kTile, kTile, kTiles, 0);
    const double tileShade = 1 + 0.05 * (2 * hashUnit(kSeed, tile.column, tile.row) - 1);
    const double mottle = 1 + 0.08 * (tileFbm(u, v, 8, 8, 4, kSeed + 1) - 0.5);
    // The stone is 5% darker up to 1.5 px from the tile's edge and reaches full brightness at 6
    // px, which makes the edge look rounded.
    const double bevel = 1 - 0.05 * (1 - smoothstep(1.5, 6, tile.edgeDistance));
    Colour c = scaled(stone, tileShade * mottle * bevel + 0.025 * grain(kSeed + 2, x, y));
    // Pure grout within 0.8 px of the edge, pure stone beyond 2.2 px, and a blend between them so
    // the joint isn't jagged.
    return lerp(grout, c, smoothstep(0.8, 2.2, tile.edgeDistance));
  });
  return canvas;
}

Canvas grassPicture() {
  constexpr int kSize = 256;
  constexpr std::uint64_t kSeed = 0x6a55;
  const Colour green{0.56, 0.78, 0.38};
  Canvas canvas(kSize, kSize, green, Canvas::Edges::Wrap);
  canvas.shade([&](double x, double y) {
    const double u = x / kSize, v = y / kSize;
    // Many cells across and few down: short upright streaks, the texture of blades.
    const double blades = tileNoise(u, v, 96, 12, kSeed) - 0.5;
    const double patches = tileFbm(u, v, 4, 4, 3, kSeed + 1) - 0.5;
    Colour c = scaled(green, 1 + 0.16 * blades + 0.12 * patches + 0.03 * grain(kSeed + 2, x, y));
    // Patches shift the hue as well as the brightness: lighter patches also gain a little extra
    // green.
    c.g += 0.04 * patches;
    return c;
  });
  // The blades come after the shading, whose colours depend on position alone and would cover
  // them. The fixed seed gives the same blades on every run.
  Random random(kSeed + 3);
  const Colour light{0.72, 0.90, 0.50, 0.55}, dark{0.38, 0.62, 0.26, 0.5};
  for (int i = 0; i < 1400; ++i) {
    // Braces evaluate left to right, so x is drawn before y. Adding or reordering draws in this
    // loop changes every later blade.
    const Point root{random.range(0, kSize), random.range(0, kSize)};
    const double length = random.range(5, 13);    // px
    const double lean = random.range(-0.4, 0.4);  // rad from upright
    const Colour& colour = random.unit() < 0.55 ? light : dark;
    // y grows downwards, so subtracting the cosine makes the blade rise. At length 10 and lean 0.4
    // the tip lies about 3.9 px sideways and 9.2 px above the root.
    canvas.line(root, {root.x + length * std::sin(lean), root.y - length * std::cos(lean)}, 1.1,
                colour);
  }
  return canvas;
}

Canvas wallPicture() {
  constexpr int kSize = 256, kColumns = 4, kRows = 8;
  constexpr double kBrickWidth = double(kSize) / kColumns, kBrickHeight = double(kSize) / kRows;
  constexpr std::uint64_t kSeed = 0xb41c;
  const Colour brick{0.93, 0.90, 0.85}, mortar{0.78, 0.76, 0.72};
  Canvas canvas(kSize, kSize, brick, Canvas::Edges::Wrap);
  canvas.shade([&](double x, double y) {
    const double u = x / kSize, v = y / kSize;
    // Rows are offset by half a brick. The row count must stay even, or the offset wouldn't match
    // where the bottom edge meets the top.
    const TileHit hit = tileAt(x, y, kBrickWidth, kBrickHeight, kColumns, 0.5);
    const double brickShade = 1 + 0.05 * (2 * hashUnit(kSeed, hit.column, hit.row) - 1);
    const double plaster = 1 + 0.06 * (tileFbm(u, v, 8, 8, 4, kSeed + 1) - 0.5);
    Colour c = scaled(brick, brickShade * plaster + 0.02 * grain(kSeed + 2, x, y));
    c.b -= 0.02 * hashUnit(kSeed + 3, hit.column, hit.row);  // some bricks a little warmer
    // Mortar has its own grain seed, so its speckle is independent of the brick's.
    const Colour joint = scaled(mortar, 1 + 0.03 * grain(kSeed + 4, x, y));
    return lerp(joint, c, smoothstep(0.6, 3.0, hit.edgeDistance));
  });
  return canvas;
}

Canvas woodPicture() {
  constexpr int kSize = 256, kPlanks = 8, kPlankColumns = 2;
  constexpr double kPlankHeight = double(kSize) / kPlanks;        // px
  constexpr double kPlankLength = double(kSize) / kPlankColumns;  // px
  constexpr std::uint64_t kSeed = 0x600d;
  const Colour light{0.86, 0.70, 0.50}, dark{0.66, 0.48, 0.30}, seam{0.45, 0.32, 0.20};
  Canvas canvas(kSize, kSize, light, Canvas::Edges::Wrap);
  canvas.shade([&](double x, double y) {
    const double u = x / kSize, v = y / kSize;
    const int row = int(y / kPlankHeight);
    // Each row of planks has its end joints somewhere else.
    const double shift = hashUnit(kSeed, row, 0) * kPlankLength;
    // The shift is at most one plank length, so adding the picture's width keeps the coordinate
    // positive. That width is exactly two planks, so the joints stay put: x = 10 with shift 100
    // gives 166, which is 38 px into the second plank.
    const TileHit hit = tileAt(x - shift + kSize, y, kPlankLength, kPlankHeight, kPlankColumns, 0);
    // One seed per plank, from kSeed + 16 to kSeed + 31, clear of the small offsets used below for
    // the other layers.
    const std::uint64_t plank = kSeed + 16 + std::uint64_t(row * kPlankColumns + hit.column);
    // Grain runs along the plank; noise with whole cells across bends it without a seam.
    const double localY = y - row * kPlankHeight;
    const double bend = 7 * tileNoise(u, v, 3, 8, plank) + 2 * tileNoise(u, v, 12, 16, plank + 1);
    // One ring every 6.5 px, so about five cross a 32 px plank. The phase restarts with localY at
    // each plank's top, where the seam hides the break.
    const double rings = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * (localY + bend) / 6.5);
    const double streaks = tileNoise(u, v, 4, 160, kSeed + 2) - 0.5;
    const double plankShade = 1 + 0.08 * (2 * hashUnit(kSeed + 3, row, hit.column) - 1);
    // Cubing narrows the dark lines: rings of 0.5 blends only about 16% towards dark, rings of 1
    // blends 55%.
    Colour c = lerp(light, dark, 0.45 * rings * rings * rings + 0.1);
    c = scaled(c, plankShade * (1 + 0.1 * streaks) + 0.02 * grain(kSeed + 4, x, y));
    return lerp(seam, c, smoothstep(0.4, 2.0, hit.edgeDistance));
  });
  return canvas;
}

Canvas metalPicture() {
  constexpr int kSize = 128;
  constexpr std::uint64_t kSeed = 0x3e7a;
  const Colour steel{0.78, 0.79, 0.81};
  Canvas canvas(kSize, kSize, steel, Canvas::Edges::Wrap);
  canvas.shade([&](double x, double y) {
    const double u = x / kSize, v = y / kSize;
    // Brushing: long streaks across, each row of pixels slightly its own.
    const double brush = tileNoise(u, v, 2, 96, kSeed) + 0.5 * tileNoise(u, v, 6, 128, kSeed + 1);
    // The column is fixed at 0, so a whole row of pixels shares one value.
    const double row = 2 * hashUnit(kSeed + 2, 0, std::int64_t(y)) - 1;
    const double cloud = tileFbm(u, v, 3, 3, 2, kSeed + 3) - 0.5;
    // The two brush layers add up to at most 1.5, so subtracting 0.75 centres them and keeps the
    // average brightness near steel.
    return scaled(steel, 1 + 0.05 * (brush - 0.75) + 0.015 * row + 0.05 * cloud +
                             0.01 * grain(kSeed + 4, x, y));
  });
  const Colour shadow{0.30, 0.30, 0.32, 0.35}, head{0.70, 0.71, 0.74}, glint{1, 1, 1, 0.7};
  // Rivet centres sit 16 px in from each edge, so none is cut by the border.
  for (double cy : {16.0, 112.0})
    for (double cx : {16.0, 112.0}) {
      // Shadow, head and glint must be painted in this order, each over the last. The shadow is
      // offset down and right and the glint up and left, as if lit from the top left.
      canvas.disc({cx + 1.0, cy + 1.2}, 5.5, shadow, 2.0);
      canvas.disc({cx, cy}, 4.5, head, 1.0);
      canvas.disc({cx - 1.4, cy - 1.4}, 1.6, glint, 2.0);
    }
  return canvas;
}

Canvas concretePicture() {
  constexpr int kSize = 256;
  constexpr std::uint64_t kSeed = 0xc0c0;
  const Colour pale{0.81, 0.81, 0.79};
  Canvas canvas(kSize, kSize, pale, Canvas::Edges::Wrap);
  canvas.shade([&](double x, double y) {
    const double u = x / kSize, v = y / kSize;
    const double cloud = tileFbm(u, v, 4, 4, 5, kSeed) - 0.5;
    return scaled(pale, 1 + 0.10 * cloud + 0.03 * grain(kSeed + 1, x, y));
  });
  Random random(kSeed + 2);
  for (int i = 0; i < 900; ++i) {
    const Point at{random.range(0, kSize), random.range(0, kSize)};
    const double radius = random.range(0.5, 1.4);
    const bool darkFleck = random.unit() < 0.7;
    // Flecks are translucent, so the clouding below still shows through.
    canvas.disc(at, radius,
                darkFleck ? Colour{0.52, 0.52, 0.50, 0.45} : Colour{0.95, 0.95, 0.93, 0.5});
  }
  return canvas;
}

}  // namespace content
