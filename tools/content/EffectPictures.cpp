// The pictures of the level-start effects on the loadout screen: each kind of effect drawn as it
// looks in play, in its template's colours. The effects are bright unlit lights, so they are shown
// glowing on a dark round backdrop, which also keeps them apart from the button behind them,
// white or green for the chosen effect. "No effect" is the same backdrop, crossed out.
//
// Effect1 … Effect24 are six kinds in turn over four colour sets: a burst of sparks from a core,
// rings of beads, tumbling confetti, a light pillar with a ring rising through it, a spiral of
// stars and a fountain of drops.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <utility>
#include <vector>

#include "Random.h"
#include "Recipes.h"

namespace content {

namespace {

constexpr int kSize = 64;  // px, square, as the item icons
constexpr Point kCentre{32, 32};
constexpr double kBackdrop = 29;  // px, its radius: clear of the picture's edge
const Colour kNight{0.06, 0.07, 0.1};
constexpr double kTurn = 2 * std::numbers::pi;

Colour withAlpha(const Colour& c, double alpha) { return {c.r, c.g, c.b, alpha}; }

Point around(Point centre, double radius, double angle) {
  return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

// Points along an ellipse from angle `from` to `to` (radians; with y down, angles between 0 and
// π lie on its lower half, the side nearer the viewer of a ring seen from above).
std::vector<Point> ellipsePath(Point centre, double rx, double ry, double from, double to) {
  constexpr int kSteps = 48;
  std::vector<Point> path;
  for (int i = 0; i <= kSteps; ++i) {
    const double a = from + (to - from) * i / kSteps;
    path.push_back({centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)});
  }
  return path;
}

void fillEllipse(Canvas& canvas, Point centre, double rx, double ry, const Colour& colour,
                 double softness = 1) {
  const double reach = softness + 1;
  canvas.paint(
      int(std::floor(centre.x - rx - reach)), int(std::floor(centre.y - ry - reach)),
      int(std::ceil(centre.x + rx + reach)), int(std::ceil(centre.y + ry + reach)),
      [&](double x, double y) {
        // Distance estimated from the ellipse's equation: true at its edge, where coverage is
        // decided.
        const double ux = (x - centre.x) / rx, uy = (y - centre.y) / ry;
        const double k0 = std::hypot(ux, uy), k1 = std::hypot(ux / rx, uy / ry);
        const double d = k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min(rx, ry);
        return std::clamp(0.5 - d / softness, 0.0, 1.0);
      },
      colour);
}

// A filled five-pointed star of outer radius `radius`, its first point at `turn` (radians from
// up), filled by the even–odd rule with its edges anti-aliased.
void fillStar(Canvas& canvas, Point centre, double radius, double turn, const Colour& colour) {
  std::vector<Point> points;
  for (int i = 0; i < 10; ++i) {
    const double r = i % 2 ? radius * 0.45 : radius;
    const double a = turn + std::numbers::pi * i / 5;
    points.push_back({centre.x + r * std::sin(a), centre.y - r * std::cos(a)});
  }
  const double reach = radius + 2;
  canvas.paint(
      int(std::floor(centre.x - reach)), int(std::floor(centre.y - reach)),
      int(std::ceil(centre.x + reach)), int(std::ceil(centre.y + reach)),
      [&](double x, double y) {
        double nearest = INFINITY;
        bool inside = false;
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
          const Point a = points[i], b = points[j];
          const double dx = b.x - a.x, dy = b.y - a.y;
          const double t =
              std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
          nearest = std::min(nearest, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
          if ((a.y > y) != (b.y > y) && x < dx * (y - a.y) / dy + a.x) inside = !inside;
        }
        return std::clamp(0.5 - (inside ? -nearest : nearest), 0.0, 1.0);
      },
      colour);
}

// The dark disc every picture stands on, with a rim and a faint light of the effect's colour.
Canvas backdrop(const Colour& colour) {
  Canvas canvas(kSize, kSize, withAlpha(kNight, 0));
  canvas.disc(kCentre, kBackdrop, kNight);
  canvas.disc(kCentre, 18, withAlpha(colour, 0.12), 16);
  canvas.ring(kCentre, kBackdrop - 1, 1.5, withAlpha(scaled(colour, 0.7), 0.9));
  return canvas;
}

// A bright bead of light: a soft halo, the bead, and a hot white middle.
void glow(Canvas& canvas, Point at, double radius, const Colour& colour, double alpha = 1) {
  canvas.disc(at, radius * 1.9, withAlpha(colour, 0.25 * alpha), radius * 1.6);
  canvas.disc(at, radius, withAlpha(colour, alpha));
  canvas.disc(at, radius * 0.45, {1, 1, 1, 0.7 * alpha}, std::max(1.0, radius * 0.4));
}

Canvas burstPicture(const Colour& colour) {
  Canvas canvas = backdrop(colour);
  // The sparks fly out from the core, each trailing a streak of its own light.
  constexpr int kSparks = 10;
  for (int i = 0; i < kSparks; ++i) {
    const double angle = kTurn * i / kSparks - std::numbers::pi / 2;
    const double reach = i % 2 ? 17.5 : 21.5;
    canvas.line(around(kCentre, 10.5, angle), around(kCentre, reach - 2, angle), 1.6,
                withAlpha(colour, 0.3));
    canvas.line(around(kCentre, reach - 7, angle), around(kCentre, reach - 2, angle), 2.4,
                withAlpha(colour, 0.5));
    glow(canvas, around(kCentre, reach, angle), 2.6, colour);
  }
  canvas.disc(kCentre, 11, withAlpha(colour, 0.35), 6);
  canvas.disc(kCentre, 7, colour);
  canvas.disc({kCentre.x - 1.5, kCentre.y - 1.5}, 3.5, {1, 1, 1, 0.8}, 3);
  return canvas;
}

Canvas ringsPicture(const Colour& colour) {
  Canvas canvas = backdrop(colour);
  // Three rings seen from a little above, wider as they rise, as the template stacks them; the
  // beads on the far side of a ring are smaller and dimmer.
  struct Row {
    double y, rx, ry;  // px
    int beads;
    double offset;  // radians: the rows are turned apart
  };
  const Row rows[] = {{46, 9, 3, 8, 0.2}, {35, 15.5, 4.8, 12, 0.5}, {22.5, 22, 7, 16, 0}};
  for (const Row& row : rows) {
    const Point centre{kCentre.x, row.y};
    const std::vector<Point> track = ellipsePath(centre, row.rx, row.ry, 0, kTurn);
    canvas.stroke(track, true, 1, withAlpha(colour, 0.3));
    std::vector<std::pair<double, double>> beads;  // (nearness −1 … 1, angle)
    for (int i = 0; i < row.beads; ++i) {
      const double angle = row.offset + kTurn * i / row.beads;
      beads.push_back({std::sin(angle), angle});
    }
    std::sort(beads.begin(), beads.end());  // far ones first
    for (const auto& [near, angle] : beads) {
      const double t = (near + 1) / 2;
      const Point at{centre.x + row.rx * std::cos(angle), centre.y + row.ry * std::sin(angle)};
      glow(canvas, at, 1.5 + 0.9 * t, colour, 0.5 + 0.5 * t);
    }
  }
  return canvas;
}

// Confetti is many colours at once: `mix` is how many flakes of each colour its template throws.
struct FlakeColour {
  Colour colour;
  int count;
};

Canvas confettiPicture(std::span<const FlakeColour> mix, std::uint64_t seed) {
  Canvas canvas = backdrop({0.85, 0.85, 0.9});
  Random random(seed);
  std::vector<Colour> flakes;
  for (const FlakeColour& c : mix) flakes.insert(flakes.end(), c.count, c.colour);
  // One flake per cell of a grid over the backdrop, jittered, so they scatter without clumping.
  constexpr double kCell = 8;  // px
  std::vector<Point> cells;
  for (int row = 0; row < 6; ++row)
    for (int column = 0; column < 6; ++column) {
      const Point at{kCentre.x + (column - 2.5) * kCell, kCentre.y + (row - 2.5) * kCell};
      if (std::hypot(at.x - kCentre.x, at.y - kCentre.y) < 24) cells.push_back(at);
    }
  for (std::size_t i = cells.size(); i > 1; --i)
    std::swap(cells[i - 1], cells[std::size_t(random.below(int(i)))]);
  for (std::size_t i = 0; i < flakes.size() && i < cells.size(); ++i) {
    const Point at{cells[i].x + random.range(-2, 2), cells[i].y + random.range(-2, 2)};
    const double angle = random.range(0, kTurn), half = random.range(2.2, 3.4);
    // A tumbling flake shows anything from its face to its edge.
    const double width = random.range(1.6, 4.2);
    const Point from = around(at, half, angle), to = around(at, -half, angle);
    canvas.line(from, to, width + 2, kNight);
    canvas.line(from, to, width, flakes[i]);
    canvas.line(from, to, std::max(0.6, width - 2.4), {1, 1, 1, 0.3});
  }
  return canvas;
}

Canvas pillarPicture(const Colour& colour) {
  Canvas canvas = backdrop(colour);
  constexpr double kBase = 50, kTop = 6, kHalfWidth = 6.5;  // px
  // The pool of light on the ground.
  fillEllipse(canvas, {kCentre.x, kBase}, 20, 5, withAlpha(colour, 0.5), 2);
  // The rising ring circles the beam: its far half is drawn behind it, its near half in front.
  const Point ring{kCentre.x, 30}, trail{kCentre.x, 41};
  const auto ringHalf = [&](Point centre, double rx, double ry, double from, double alpha) {
    const std::vector<Point> half = ellipsePath(centre, rx, ry, from, from + std::numbers::pi);
    canvas.stroke(half, false, 6, withAlpha(colour, 0.22 * alpha), 3);
    canvas.stroke(half, false, 2.4, withAlpha(colour, alpha));
  };
  ringHalf(trail, 12.5, 3.6, std::numbers::pi, 0.3);
  ringHalf(ring, 14, 4, std::numbers::pi, 0.8);
  // The beam fades out toward its top, with a white core.
  const auto beam = [&](double halfWidth, const Colour& c) {
    canvas.paint(
        int(kCentre.x - halfWidth - 2), int(kTop), int(kCentre.x + halfWidth + 2), int(kBase + 1),
        [&](double x, double y) {
          const double across = std::clamp(halfWidth + 0.5 - std::abs(x - kCentre.x), 0.0, 1.0);
          return across * smoothstep(kTop, kTop + 18, y);
        },
        c);
  };
  beam(kHalfWidth, withAlpha(colour, 0.55));
  beam(1.8, {1, 1, 1, 0.8});
  ringHalf(trail, 12.5, 3.6, 0, 0.35);
  ringHalf(ring, 14, 4, 0, 1);
  return canvas;
}

Canvas spiralPicture(const Colour& colour) {
  Canvas canvas = backdrop(colour);
  // A helix widening as it rises, seen from a little above: its trail, then the stars on it,
  // the far ones dimmer and all of them larger toward the top.
  constexpr double kTurns = 1.75;
  const auto onSpiral = [](double t, double* nearness) {
    const double angle = t * kTurns * kTurn + 0.6;
    const double radius = 4 + 16 * t, height = 49 - 31 * t;
    if (nearness) *nearness = std::sin(angle);
    return Point{kCentre.x + radius * std::cos(angle), height + 0.4 * radius * std::sin(angle)};
  };
  std::vector<Point> trail;
  for (int i = 0; i <= 96; ++i) trail.push_back(onSpiral(i / 96.0, nullptr));
  canvas.stroke(trail, false, 3.5, withAlpha(colour, 0.15), 2);
  canvas.stroke(trail, false, 1.2, withAlpha(colour, 0.5));
  constexpr int kStars = 11;
  for (int i = 0; i < kStars; ++i) {
    const double t = (i + 0.5) / kStars;
    double near = 0;
    const Point at = onSpiral(t, &near);
    const double alpha = 0.6 + 0.4 * (near + 1) / 2, size = 2.6 + 2.4 * t;
    canvas.disc(at, size * 1.4, withAlpha(colour, 0.2 * alpha), size * 1.4);
    fillStar(canvas, at, size, 0.7 * i, withAlpha(colour, alpha));
    canvas.disc(at, size * 0.3, {1, 1, 1, 0.7 * alpha}, 1.2);
  }
  return canvas;
}

Canvas fountainPicture(const Colour& colour) {
  Canvas canvas = backdrop(colour);
  constexpr double kBase = 51, kTop = 17;  // px
  fillEllipse(canvas, {kCentre.x, kBase}, 15, 3.5, withAlpha(colour, 0.45), 2);
  // The column, and the drops leaping out of its top in arcs to both sides.
  canvas.line({kCentre.x, kBase}, {kCentre.x, kTop}, 5, withAlpha(colour, 0.65));
  canvas.line({kCentre.x, kBase}, {kCentre.x, kTop + 2}, 1.6, {1, 1, 1, 0.6});
  for (double side : {-1.0, 1.0})
    for (const double reach : {11.0, 19.0}) {
      const auto arc = [&](double t) {
        return Point{kCentre.x + side * reach * t, kTop - 9 * t + (reach + 20) * t * t};
      };
      std::vector<Point> path;
      for (int i = 0; i <= 24; ++i) path.push_back(arc(i / 24.0));
      canvas.stroke(path, false, 1.2, withAlpha(colour, 0.3));
      for (const double t : {0.45, 0.72, 0.95})
        glow(canvas, arc(t), 2.7 - 1.2 * (t - 0.45), colour);
    }
  glow(canvas, {kCentre.x, kTop}, 3.6, colour);
  return canvas;
}

}  // namespace

Canvas effectPicture(int effect) {
  if (effect < 1 || effect > kEffectCount) {
    // None: a plain circle struck through.
    const Colour grey{0.62, 0.64, 0.68};
    Canvas canvas = backdrop(grey);
    canvas.ring(kCentre, 15, 4.5, grey);
    canvas.line(around(kCentre, 15, -0.75 * std::numbers::pi),
                around(kCentre, 15, 0.25 * std::numbers::pi), 4.5, grey);
    return canvas;
  }
  // The colour sets of the templates, one for each run of six numbers.
  static const Colour kSets[] = {
      {1, 0.85, 0.2}, {0.25, 0.8, 0.95}, {0.95, 0.3, 0.6}, {0.4, 1, 0.45}};
  // The confetti templates (3, 9, 15, 21) all throw flakes of these colours, each its own mix:
  // gold, orange, pink, violet, sky and green.
  static const Colour kConfetti[] = {{1, 0.85, 0.2}, {1, 0.5, 0.15},    {0.95, 0.3, 0.6},
                                     {0.7, 0.45, 1}, {0.25, 0.8, 0.95}, {0.4, 1, 0.45}};
  static const int kConfettiCounts[][6] = {
      {4, 3, 7, 4, 5, 5}, {4, 6, 3, 6, 7, 2}, {7, 8, 5, 3, 3, 2}, {4, 3, 7, 5, 4, 5}};
  const int set = (effect - 1) / 6;
  const Colour& colour = kSets[set];
  switch ((effect - 1) % 6) {
    case 0:
      return burstPicture(colour);
    case 1:
      return ringsPicture(colour);
    case 2: {
      FlakeColour mix[6];
      for (int i = 0; i < 6; ++i) mix[i] = {kConfetti[i], kConfettiCounts[set][i]};
      return confettiPicture(mix, 0xc0f3 + std::uint64_t(effect));
    }
    case 3:
      return pillarPicture(colour);
    case 4:
      return spiralPicture(colour);
    default:
      return fountainPicture(colour);
  }
}

}  // namespace content
