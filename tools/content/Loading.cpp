// The loading overlay's slideshow: scenes of the game drawn small and flat, each a 640 × 360
// card: the plaza under its sun, a crate, an enemy's silhouette against the evening and a
// creature in the grass.
#include <cmath>
#include <vector>

#include "Recipes.h"

namespace content {

namespace {

constexpr int kWidth = 640, kHeight = 360;

Canvas sky(const Colour& top, const Colour& bottom) {
  Canvas canvas(kWidth, kHeight, top);
  canvas.shade([&](double, double y) { return lerp(top, bottom, y / kHeight); });
  return canvas;
}

void ground(Canvas& canvas, double horizon, const Colour& colour) {
  canvas.roundedBox(0, horizon, kWidth, kHeight, 0, colour);
}

}  // namespace

Canvas loadingPlazaPicture() {
  Canvas canvas = sky({0.45, 0.68, 0.92}, {0.9, 0.93, 0.96});
  canvas.disc({520, 80}, 38, {1, 0.95, 0.7});
  ground(canvas, 250, {0.6, 0.6, 0.62});
  // Paving lines running to the horizon, and the plinth in the middle.
  for (int i = -6; i <= 6; ++i)
    canvas.line({320 + i * 18.0, 250}, {320 + i * 110.0, kHeight}, 2, {0.5, 0.5, 0.52});
  canvas.roundedBox(250, 210, 390, 262, 3, {0.72, 0.7, 0.66});
  canvas.roundedBox(60, 150, 110, 250, 2, {0.5, 0.48, 0.46});   // a pillar
  canvas.roundedBox(530, 160, 580, 250, 2, {0.5, 0.48, 0.46});  // and another
  canvas.disc({150, 215}, 40, {0.2, 0.5, 0.22});                // a tree
  canvas.roundedBox(145, 230, 155, 255, 1, {0.35, 0.22, 0.12});
  return canvas;
}

Canvas loadingCratePicture() {
  Canvas canvas = sky({0.2, 0.22, 0.28}, {0.42, 0.4, 0.4});
  ground(canvas, 280, {0.3, 0.27, 0.22});
  const Colour wood{0.62, 0.43, 0.22}, plank{0.45, 0.3, 0.14};
  canvas.roundedBox(210, 100, 430, 300, 4, wood);
  canvas.roundedBox(210, 100, 430, 120, 2, plank);
  canvas.roundedBox(210, 280, 430, 300, 2, plank);
  canvas.roundedBox(210, 100, 230, 300, 2, plank);
  canvas.roundedBox(410, 100, 430, 300, 2, plank);
  canvas.line({225, 115}, {415, 285}, 18, plank);
  return canvas;
}

Canvas loadingEnemyPicture() {
  Canvas canvas = sky({0.55, 0.12, 0.1}, {0.98, 0.6, 0.3});
  canvas.disc({320, 250}, 90, {1, 0.85, 0.5});
  ground(canvas, 290, {0.08, 0.05, 0.05});
  // The capsule body and its visor, black against the sunset.
  const Colour shadow{0.06, 0.03, 0.03};
  canvas.roundedBox(280, 120, 360, 300, 40, shadow);
  canvas.roundedBox(290, 150, 350, 168, 4, {0.9, 0.15, 0.1});
  canvas.line({360, 210}, {420, 200}, 14, shadow);  // the gun arm
  return canvas;
}

Canvas loadingCreaturePicture() {
  Canvas canvas = sky({0.5, 0.78, 0.95}, {0.85, 0.95, 0.98});
  ground(canvas, 240, {0.32, 0.62, 0.25});
  for (int i = 0; i < 40; ++i) {
    const double x = 8 + i * 16.0;
    canvas.line({x, 250 + (i % 3) * 30.0}, {x + 5, 232 + (i % 3) * 30.0}, 3, {0.22, 0.5, 0.18});
  }
  canvas.disc({320, 230}, 70, {0.45, 0.8, 0.35});
  canvas.disc({296, 212}, 10, {0.1, 0.08, 0.05});
  canvas.disc({344, 212}, 10, {0.1, 0.08, 0.05});
  canvas.ring({320, 238}, 22, 5, {0.1, 0.08, 0.05});
  return canvas;
}

}  // namespace content
