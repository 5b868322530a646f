// Pictures that are not surfaces: pickups, the screen's overlays and the on-screen controls.
// Transparent pictures start from a transparent background in the colour of their shapes, so
// their edges filter cleanly over whatever lies behind.
#include <cmath>
#include <numbers>
#include <vector>

#include "Recipes.h"

namespace content {

namespace {

constexpr Colour kClearWhite{1, 1, 1, 0};

// Points along a circular arc from angle `from` to `to` (radians; 0 points right, and with y
// down a growing angle turns clockwise on screen).
void appendArc(std::vector<Point>& path, Point centre, double radius, double from, double to) {
  constexpr int kSteps = 24;
  for (int i = 0; i <= kSteps; ++i) {
    const double a = from + (to - from) * i / kSteps;
    path.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
}

double degrees(double d) { return d * std::numbers::pi / 180; }

}  // namespace

Canvas healthPickupPicture() {
  Canvas canvas(64, 64, {0.58, 0.58, 0.60});  // the border
  canvas.roundedBox(2, 2, 62, 62, 0, {1, 1, 1});
  const Colour red{0.86, 0.08, 0.08};
  canvas.roundedBox(24, 9, 40, 55, 1.5, red);
  canvas.roundedBox(9, 24, 55, 40, 1.5, red);
  return canvas;
}

Canvas moneyPickupPicture() {
  const Colour gold{0.98, 0.82, 0.26}, rim{0.74, 0.53, 0.10}, mark{0.62, 0.42, 0.06};
  Canvas canvas(64, 64, {rim.r, rim.g, rim.b, 0});
  const Point centre{32, 32};
  canvas.disc(centre, 30, rim);
  canvas.disc(centre, 25.5, gold);
  canvas.ring(centre, 22.5, 1.2, {1, 0.95, 0.7, 0.45});
  // A dollar-like mark: an S of two arcs meeting in the middle, and an upright bar through it.
  std::vector<Point> s;
  appendArc(s, {32, 25.5}, 7, degrees(330), degrees(90));
  appendArc(s, {32, 39.5}, 7, degrees(270), degrees(510));
  canvas.stroke(s, false, 4, mark);
  canvas.line({32, 14}, {32, 50}, 3, mark);
  return canvas;
}

Canvas mushroomPickupPicture() {
  constexpr int kSize = 64, kCells = 3;
  constexpr std::uint64_t kSeed = 0x5b07;
  const Colour red{0.86, 0.12, 0.10};
  // It wraps a cap, so it tiles like a surface.
  Canvas canvas(kSize, kSize, red, Canvas::Edges::Wrap);
  canvas.shade([&](double x, double y) {
    return scaled(red, 1 + 0.08 * (tileFbm(x / kSize, y / kSize, 4, 4, 2, kSeed) - 0.5));
  });
  Random random(kSeed + 1);
  constexpr double kCell = double(kSize) / kCells;
  for (int row = 0; row < kCells; ++row)
    for (int column = 0; column < kCells; ++column) {
      const Point at{(column + random.range(0.25, 0.75)) * kCell,
                     (row + random.range(0.25, 0.75)) * kCell};
      canvas.disc(at, random.range(4.5, 7.5), {0.98, 0.96, 0.92}, 1.5);
    }
  return canvas;
}

Canvas crosshairPicture() {
  constexpr double kGap = 5, kReach = 17;  // px from the centre
  const Colour outline{0.05, 0.05, 0.05, 0.85};
  Canvas canvas(64, 64, {outline.r, outline.g, outline.b, 0});
  const Point c{32, 32};
  const Point arms[4][2] = {{{c.x, c.y - kGap}, {c.x, c.y - kReach}},
                            {{c.x, c.y + kGap}, {c.x, c.y + kReach}},
                            {{c.x - kGap, c.y}, {c.x - kReach, c.y}},
                            {{c.x + kGap, c.y}, {c.x + kReach, c.y}}};
  // The outline first, 1.5 px wider on each side, so the white reads on light ground too.
  for (const auto& arm : arms) canvas.line(arm[0], arm[1], 5, outline);
  for (const auto& arm : arms) canvas.line(arm[0], arm[1], 2, {1, 1, 1});
  return canvas;
}

Canvas indicatorPicture() {
  Canvas canvas(64, 64, kClearWhite);
  canvas.ring({32, 32}, 24, 3, {1, 1, 1}, 1.2);
  return canvas;
}

Canvas deathPicture() {
  constexpr int kSize = 256;
  constexpr std::uint64_t kSeed = 0xdead;
  const Colour centre{0.42, 0.03, 0.03}, edge{0.03, 0.0, 0.0};
  Canvas canvas(kSize, kSize, edge);
  canvas.shade([&](double x, double y) {
    const double half = kSize / 2.0;
    const double d = std::hypot(x - half, y - half) / (half * std::numbers::sqrt2);
    Colour c = lerp(centre, edge, std::pow(smoothstep(0.0, 1.0, d), 0.8));
    // Half a step of dither so the wide gradient shows no bands.
    const double dither = (hashUnit(kSeed, std::int64_t(x), std::int64_t(y)) - 0.5) / 255.0;
    c.r += dither;
    c.g += dither;
    c.b += dither;
    return c;
  });
  return canvas;
}

// The on-screen controls: a translucent white disc with a brighter rim, centred in a square of
// `size` pixels.
struct RimmedDisc {
  int size;
  double radius, alpha;  // the disc
  double rimRadius, rimWidth, rimAlpha;
};

Canvas rimmedDisc(const RimmedDisc& d) {
  Canvas canvas(d.size, d.size, kClearWhite);
  const Point centre{d.size / 2.0, d.size / 2.0};
  canvas.disc(centre, d.radius, {1, 1, 1, d.alpha}, 1.5);
  canvas.ring(centre, d.rimRadius, d.rimWidth, {1, 1, 1, d.rimAlpha}, 1.2);
  return canvas;
}

Canvas stickBasePicture() { return rimmedDisc({128, 60, 0.18, 59, 3, 0.55}); }

Canvas stickKnobPicture() { return rimmedDisc({64, 28, 0.45, 27.5, 2, 0.7}); }

Canvas buttonPicture() { return rimmedDisc({128, 58, 0.25, 56, 5, 0.75}); }

Canvas pentagramPicture() {
  const Colour red{0.80, 0.06, 0.06};
  Canvas canvas(256, 256, {red.r, red.g, red.b, 0});
  const Point centre{128, 128};
  canvas.ring(centre, 118, 6, red);
  canvas.star(centre, 118, 5, 2, 0, 6, red);
  return canvas;
}

Canvas panelPicture() {
  const Colour dark{0.08, 0.09, 0.11, 0.78};
  Canvas canvas(64, 64, {dark.r, dark.g, dark.b, 0});
  canvas.roundedBox(0, 0, 64, 64, 12, dark);
  return canvas;
}

}  // namespace content
