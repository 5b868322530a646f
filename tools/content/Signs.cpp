// Pictures shown in the world by picture renderers: the health bar of breakable items, and the
// faces of the sign that shows what touched it last. Signs are wooden boards with a symbol; the
// bar's fill is plain white so that its material tints it.
#include <vector>

#include "Recipes.h"

namespace content {

namespace {

constexpr int kSign = 128;                  // px, square
const Colour kBoard{0.55, 0.38, 0.22};      // the wood
const Colour kBoardEdge{0.33, 0.21, 0.11};  // its darker rim
const Colour kInk{0.12, 0.08, 0.05};        // symbols' outlines

Canvas board() {
  Canvas canvas(kSign, kSign, kBoardEdge);
  canvas.roundedBox(6, 6, kSign - 6, kSign - 6, 6, kBoard);
  return canvas;
}

}  // namespace

Canvas barPicture() {
  // White, a little darker toward the bottom so the bar reads as a strip in flat light.
  Canvas canvas(64, 64, {1, 1, 1});
  canvas.shade([](double, double y) { return scaled({1, 1, 1}, 1.0 - 0.25 * y / 64); });
  return canvas;
}

Canvas barFramePicture() {
  // Drawn for a bar five times as wide as high: the top and bottom edges five times as thick as
  // the sides, so that stretched the frame is even all round. Inside it is clear, where the fill
  // shows from either side.
  const Colour dark{0.05, 0.05, 0.06, 0.9};
  Canvas canvas(64, 64, {dark.r, dark.g, dark.b, 0});
  canvas.roundedBox(1, 1, 63, 11, 0, dark);
  canvas.roundedBox(1, 53, 63, 63, 0, dark);
  canvas.roundedBox(1, 11, 3, 53, 0, dark);
  canvas.roundedBox(61, 11, 63, 53, 0, dark);
  return canvas;
}

Canvas signIdlePicture() {
  Canvas canvas = board();
  canvas.ring({64, 64}, 30, 8, kInk);
  return canvas;
}

Canvas signPlayerPicture() {
  Canvas canvas = board();
  const Colour blue{0.22, 0.42, 0.85};
  canvas.roundedBox(40, 62, 88, 110, 14, blue);
  canvas.disc({64, 40}, 20, blue);
  return canvas;
}

Canvas signCreaturePicture() {
  Canvas canvas = board();
  canvas.disc({64, 66}, 40, {0.45, 0.8, 0.35});
  canvas.disc({50, 56}, 7, kInk);
  canvas.disc({78, 56}, 7, kInk);
  return canvas;
}

Canvas signEnemyPicture() {
  Canvas canvas = board();
  const Colour red{0.85, 0.1, 0.08};
  canvas.line({34, 34}, {94, 94}, 14, red);
  canvas.line({94, 34}, {34, 94}, 14, red);
  return canvas;
}

}  // namespace content
