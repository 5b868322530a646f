// The pictures of the starting items on the loadout screen: each item as a flat icon of the
// object its template builds, in the template's own colours, on a clear background. Every icon
// has a dark outline around its silhouette, so it reads on the button both when the button is
// white and when it is green for the chosen item.
//
// Shapes are signed distances (pixels, negative inside), so parts can be united, cut and
// outlined before they are painted; the guns are laid out from their templates' boxes seen from
// the side.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "Recipes.h"

namespace content {

namespace {

constexpr int kSize = 64;             // px, square, as the pickups
constexpr double kOutline = 2.2;      // px around a silhouette
const Colour kInk{0.06, 0.06, 0.07};  // the outline of dark objects

using Shape = std::function<double(Point)>;

double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// A box of half extents (hx, hy) around `centre`, turned by `degrees` (clockwise on screen),
// its corners rounded by `radius`.
Shape box(Point centre, double hx, double hy, double degrees = 0, double radius = 0) {
  const double c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
  return [=](Point p) {
    const double dx = p.x - centre.x, dy = p.y - centre.y;
    const double qx = std::abs(c * dx + s * dy) - (hx - radius);
    const double qy = std::abs(-s * dx + c * dy) - (hy - radius);
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) -
           radius;
  };
}

// The box between two corners.
Shape corners(double x0, double y0, double x1, double y1, double radius = 0) {
  return box({(x0 + x1) / 2, (y0 + y1) / 2}, (x1 - x0) / 2, (y1 - y0) / 2, 0, radius);
}

Shape ellipse(Point centre, double rx, double ry) {
  return [=](Point p) {
    // An estimate of the true distance: right at the edge, which is what coverage needs, but
    // short away from a flat ellipse's ends, so a flat one takes only a thin outline.
    const double ux = (p.x - centre.x) / rx, uy = (p.y - centre.y) / ry;
    const double k0 = std::hypot(ux, uy);
    const double k1 = std::hypot(ux / rx, uy / ry);
    return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min(rx, ry);
  };
}

Shape disc(Point centre, double radius) { return ellipse(centre, radius, radius); }

// Everything within `radius` of the segment a–b.
Shape capsule(Point a, Point b, double radius) {
  return [=](Point p) { return segmentDistance(p, a, b) - radius; };
}

// A polygon filled by the even–odd rule.
Shape polygon(std::vector<Point> points) {
  return [points = std::move(points)](Point p) {
    double nearest = INFINITY;
    bool inside = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const Point a = points[i], b = points[j];
      nearest = std::min(nearest, segmentDistance(p, a, b));
      if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
        inside = !inside;
    }
    return inside ? -nearest : nearest;
  };
}

Shape unite(Shape a, Shape b) {
  return [=](Point p) { return std::min(a(p), b(p)); };
}
Shape within(Shape a, Shape b) {
  return [=](Point p) { return std::max(a(p), b(p)); };
}
Shape without(Shape a, Shape b) {
  return [=](Point p) { return std::max(a(p), -b(p)); };
}
// The band of width `width` along the shape's edge, inside and out.
Shape edgeOf(Shape a, double width) {
  return [=](Point p) { return std::abs(a(p)) - width / 2; };
}

Canvas clearCanvas(const Colour& colour) {
  return Canvas(kSize, kSize, {colour.r, colour.g, colour.b, 0});
}

// `shape` grown by `grow` px, blended in `colour`.
void fill(Canvas& canvas, const Shape& shape, const Colour& colour, double grow = 0,
          double softness = 1) {
  canvas.paint(
      0, 0, kSize, kSize,
      [&](double x, double y) {
        return std::clamp(0.5 - (shape({x, y}) - grow) / softness, 0.0, 1.0);
      },
      colour);
}

struct Part {
  Shape shape;
  Colour colour;
};

// The parts of one object: one outline around all of them first, then each part's colour, so
// touching parts share the outline instead of each carrying its own.
void figure(Canvas& canvas, std::span<const Part> parts, const Colour& ink) {
  for (const Part& part : parts) fill(canvas, part.shape, ink, kOutline);
  for (const Part& part : parts) fill(canvas, part.shape, part.colour);
}

// A soft light patch on the upper left of a rounded shape and a shade on its lower right,
// both kept inside it.
void roundLight(Canvas& canvas, const Shape& body, Point centre, double rx, double ry) {
  const Shape lit = ellipse({centre.x - 0.32 * rx, centre.y - 0.38 * ry}, 0.42 * rx, 0.34 * ry);
  fill(canvas, within(body, lit), {1, 1, 1, 0.35}, 0, 0.45 * std::min(rx, ry));
  const Shape away = ellipse({centre.x - 0.22 * rx, centre.y - 0.22 * ry}, 1.02 * rx, 1.02 * ry);
  fill(canvas, without(body, away), {0, 0, 0, 0.22}, 0, 2.5);
}

// Side views of the guns: a template's (z forward, y up) metres into pixels, the muzzle to the
// right. Everything up and down is stretched by `thickness`, so the thin parts survive at icon
// size. A part's turn is the one on screen that makes it look like what it is.
struct SideView {
  Point origin;      // px where z = 0, y = 0
  double scale;      // px per metre along the gun
  double thickness;  // how much taller than true

  Point at(double z, double y) const {
    return {origin.x + z * scale, origin.y - y * scale * thickness};
  }
  // A template box of centre (z, y) and size (depth, height), turned by `degrees` on screen.
  Shape part(double z, double y, double depth, double height, double degrees = 0,
             double radius = 0.8) const {
    return box(at(z, y), depth * scale / 2, height * scale * thickness / 2, degrees, radius);
  }
};

const Colour kGunMetal{0.14, 0.14, 0.16};  // the pistol's slide
const Colour kGunGlint{1, 1, 1, 0.22};     // light along top edges

// A light line along the top edge of a part, inset from its ends.
void topGlint(Canvas& canvas, Point left, Point right, double width = 1.2) {
  canvas.line({left.x + 1.5, left.y + 1.2}, {right.x - 1.5, right.y + 1.2}, width, kGunGlint);
}

void drawRifle(Canvas& canvas, const SideView& v) {
  const Colour body{0.13, 0.13, 0.15}, barrel{0.22, 0.22, 0.25}, magazine{0.08, 0.08, 0.09},
      stock{0.1, 0.1, 0.11};
  const double stockTop = 0.04, stockBottom = -0.1;
  const Part parts[] = {
      {v.part(0.42, 0.02, 0.35, 0.035), barrel},
      {v.part(0.1, -0.12, 0.07, 0.16, -15), magazine},
      // The stock drops toward the shoulder, as a stock does.
      {polygon({v.at(-0.27, stockTop), v.at(-0.46, stockTop - 0.02),
                v.at(-0.46, stockBottom - 0.05), v.at(-0.27, stockBottom + 0.02)}),
       stock},
      {v.part(0, 0, 0.55, 0.12), body},
  };
  figure(canvas, parts, kInk);
  topGlint(canvas, v.at(-0.27, 0.06), v.at(0.27, 0.06));
  topGlint(canvas, v.at(0.25, 0.0375), v.at(0.6, 0.0375), 0.9);
  // The ejection port, a lighter slot on the receiver.
  canvas.roundedBox(v.at(0.0, 0).x, v.at(0, 0.02).y, v.at(0.12, 0).x, v.at(0, -0.005).y, 0.6,
                    {0.3, 0.3, 0.34});
}

// Brass rounds, standing side by side under a gun.
void rounds(Canvas& canvas, double left, double base, int count) {
  const Colour brass{0.86, 0.66, 0.22}, tip{0.72, 0.42, 0.18}, ink{0.36, 0.24, 0.06};
  for (int i = 0; i < count; ++i) {
    const double x = left + i * 7.5;
    const Part parts[] = {
        {corners(x, base - 9, x + 5, base, 0.6), brass},
        {unite(ellipse({x + 2.5, base - 9}, 2.5, 3.5), corners(x, base - 9.5, x + 5, base - 8.5)),
         tip},
    };
    figure(canvas, parts, ink);
    canvas.line({x + 1.4, base - 7.5}, {x + 1.4, base - 1.5}, 1, {1, 1, 1, 0.4});
  }
}

// A wooden crate seen from the front: a frame of boards around planks, braced corner to corner,
// in the wood's colours under `tint`.
void drawCrate(Canvas& canvas, const Colour& tint, double x0, double y0, double x1, double y1) {
  const auto wood = [&](double r, double g, double b) {
    return Colour{r * tint.r, g * tint.g, b * tint.b};
  };
  const Colour plank = wood(0.86, 0.70, 0.50), board = wood(0.78, 0.60, 0.40),
               seam = wood(0.45, 0.32, 0.20);
  const Shape outer = corners(x0, y0, x1, y1, 1.5);
  const Part parts[] = {{outer, plank}};
  figure(canvas, parts, scaled(seam, 0.55));
  // The planks behind the frame, their seams across.
  constexpr double kFrame = 6.5;  // px
  const double inner0 = y0 + kFrame, inner1 = y1 - kFrame;
  for (int i = 1; i < 4; ++i) {
    const double y = inner0 + (inner1 - inner0) * i / 4;
    canvas.line({x0 + kFrame, y}, {x1 - kFrame, y}, 1.2, seam);
  }
  // The frame: top and bottom boards over the sides, and the brace between the corners.
  const Shape frame = without(outer, corners(x0 + kFrame, y0 + kFrame, x1 - kFrame, y1 - kFrame));
  const Shape brace =
      within(capsule({x0 + kFrame, y1 - kFrame}, {x1 - kFrame, y0 + kFrame}, 3.4),
             corners(x0 + kFrame - 1, y0 + kFrame - 1, x1 - kFrame + 1, y1 - kFrame + 1));
  for (const Shape& s : {frame, brace}) {
    fill(canvas, s, seam, 1.1);
    fill(canvas, s, board);
  }
  canvas.line({x0 + kFrame, y0 + kFrame}, {x0 + kFrame, y1 - kFrame}, 1.2, seam);
  canvas.line({x1 - kFrame, y0 + kFrame}, {x1 - kFrame, y1 - kFrame}, 1.2, seam);
  // Nails at the frame's corners.
  for (double x : {x0 + kFrame / 2, x1 - kFrame / 2})
    for (double y : {y0 + kFrame / 2, y1 - kFrame / 2}) canvas.disc({x, y}, 1.1, scaled(seam, 0.6));
}

void drawCoin(Canvas& canvas, Point centre, double radius) {
  const Colour gold{0.98, 0.82, 0.26}, rim{0.74, 0.53, 0.10}, mark{0.62, 0.42, 0.06};
  const Part parts[] = {{disc(centre, radius), rim}};
  figure(canvas, parts, {0.36, 0.24, 0.04});
  canvas.disc(centre, radius * 0.8, gold);
  canvas.ring(centre, radius * 0.66, 1, {1, 0.95, 0.7, 0.5});
  canvas.line({centre.x, centre.y - radius * 0.45}, {centre.x, centre.y + radius * 0.45},
              radius * 0.22, mark);
}

// The creatures are round bodies with two dark eyes, told apart by their colour and their
// proportions: `width` and `height` are the body's, `eyeHeight` how far above its middle the eyes
// sit (metres, from the template).
Canvas creature(const Colour& colour, double width, double height, double eyeHeight) {
  constexpr double kScale = 92;  // px per metre: the widest creature nearly fills the icon
  const Colour ink = scaled(colour, 0.4);
  Canvas canvas = clearCanvas(ink);
  const double rx = width / 2 * kScale, ry = height / 2 * kScale;
  const Point centre{32, 56 - ry};
  fill(canvas, ellipse({32, 57}, rx * 0.8, 2.6), {0, 0, 0, 0.35}, 0, 2.5);  // its shadow
  const Shape body = ellipse(centre, rx, ry);
  const Part parts[] = {{body, colour}};
  figure(canvas, parts, ink);
  roundLight(canvas, body, centre, rx, ry);
  const Colour eye{0.05, 0.05, 0.06};
  for (double side : {-1.0, 1.0}) {
    const Point at{centre.x + side * 0.09 * kScale, centre.y - eyeHeight * kScale};
    fill(canvas, ellipse(at, 0.04 * kScale, 0.05 * kScale), eye);
    canvas.disc({at.x - 1, at.y - 1.6}, 1.1, {1, 1, 1, 0.9});
  }
  return canvas;
}

Canvas balloon(const Colour& colour) {
  const Colour ink = scaled(colour, 0.4);
  Canvas canvas = clearCanvas(ink);
  const Point centre{32, 20.5};
  constexpr double kRx = 13, kRy = 15.5;
  // The string hangs from the knot in a gentle S.
  std::vector<Point> string;
  for (int i = 0; i <= 16; ++i) {
    const double t = i / 16.0;
    string.push_back({32 + 2.5 * std::sin(t * 2 * std::numbers::pi), 38.5 + t * 20});
  }
  canvas.stroke(string, false, 1.2 + 2 * 1.2, {0.45, 0.45, 0.44});
  canvas.stroke(string, false, 1.4, {0.9, 0.9, 0.88});
  const Shape body = ellipse(centre, kRx, kRy);
  const Part parts[] = {
      {polygon({{28.5, 39}, {35.5, 39}, {32, 33.5}}), colour},
      {body, colour},
  };
  figure(canvas, parts, ink);
  roundLight(canvas, body, centre, kRx, kRy);
  fill(canvas, ellipse({26.5, 13}, 2.2, 4), {1, 1, 1, 0.75}, 0, 1.2);
  return canvas;
}

}  // namespace

Canvas pistolItemPicture() {
  Canvas canvas = clearCanvas(kInk);
  const SideView v{{30, 26}, 150, 1.15};
  const Colour grip{0.08, 0.08, 0.09};
  // The guard in front of the grip.
  const Point guard = v.at(-0.02, -0.055);
  const Part parts[] = {
      {v.part(-0.085, -0.09, 0.08, 0.17, 15, 1.6), grip},
      {without(edgeOf(ellipse(guard, 7, 6), 2.4), corners(0, 0, kSize, guard.y - 1)), grip},
      {v.part(0.02, 0.03, 0.3, 0.08, 0, 1.2), kGunMetal},
  };
  figure(canvas, parts, kInk);
  const Point slideTop = v.at(0, 0.07);
  topGlint(canvas, {v.at(-0.13, 0).x, slideTop.y}, {v.at(0.17, 0).x, slideTop.y});
  // Grip lines at the back of the slide, and the grip's chequering.
  for (int i = 0; i < 3; ++i) {
    const double x = v.at(-0.11 + 0.018 * i, 0).x;
    canvas.line({x, slideTop.y + 3}, {x, slideTop.y + 8}, 1, {0.32, 0.32, 0.36});
  }
  for (int i = 0; i < 3; ++i) {
    const Point at = v.at(-0.085, -0.06 - 0.04 * i);
    canvas.line({at.x - 3 + 0.4 * i, at.y}, {at.x + 3 + 0.4 * i, at.y - 0.8}, 1,
                {0.22, 0.22, 0.25});
  }
  return canvas;
}

Canvas rifleItemPicture() {
  Canvas canvas = clearCanvas(kInk);
  drawRifle(canvas, {{25.2, 30}, 44, 1.8});
  return canvas;
}

Canvas shotgunItemPicture() {
  Canvas canvas = clearCanvas(kInk);
  const SideView v{{28.5, 31}, 48, 1.7};
  const Colour body{0.12, 0.12, 0.13}, barrel{0.2, 0.2, 0.22}, wood{0.3, 0.2, 0.12};
  const Part parts[] = {
      {v.part(0.4, 0.03, 0.5, 0.06), barrel},
      {v.part(0.3, -0.04, 0.18, 0.06, 0, 1.4), wood},
      {polygon({v.at(-0.255, 0.03), v.at(-0.505, 0.0), v.at(-0.505, -0.16), v.at(-0.255, -0.1)}),
       wood},
      {v.part(-0.05, 0, 0.45, 0.12), body},
  };
  figure(canvas, parts, kInk);
  topGlint(canvas, v.at(-0.27, 0.06), v.at(0.17, 0.06));
  topGlint(canvas, v.at(0.17, 0.06), v.at(0.65, 0.06), 0.9);
  // The pump's grooves, and the grain of the stock.
  const Colour groove{0.18, 0.12, 0.07};
  for (int i = 0; i < 4; ++i) {
    const Point at = v.at(0.235 + 0.045 * i, -0.04);
    canvas.line({at.x, at.y - 2.5}, {at.x, at.y + 2.5}, 0.9, groove);
  }
  canvas.line(v.at(-0.29, -0.03), v.at(-0.48, -0.06), 0.9, {0.42, 0.3, 0.19});
  return canvas;
}

Canvas batItemPicture() {
  Canvas canvas = clearCanvas(kInk);
  const Colour wood{0.85, 0.7, 0.5}, handle{0.15, 0.12, 0.1};
  // Along the bat from the knob (bottom left) to the thick end (top right), 80 px per metre.
  const Point from{10, 54}, to{55, 9};
  const double length = std::hypot(to.x - from.x, to.y - from.y);
  const double ux = (to.x - from.x) / length, uy = (to.y - from.y) / length;
  const auto along = [&](double d, double side) {
    return Point{from.x + ux * d - uy * side, from.y + uy * d + ux * side};
  };
  const double handleEnd = 0.3 * 80, tipRadius = 0.055 * 80;
  const double tip = length - tipRadius;
  const Shape barrel = unite(
      polygon({along(handleEnd - 2, 2.2), along(handleEnd + 10, 2.6), along(tip, tipRadius),
               along(tip, -tipRadius), along(handleEnd + 10, -2.6), along(handleEnd - 2, -2.2)}),
      disc(along(tip, 0), tipRadius));
  const Part parts[] = {
      {capsule(along(2, 0), along(handleEnd, 0), 2.1), handle},
      {disc(along(1.5, 0), 3.4), handle},
      {barrel, wood},
  };
  figure(canvas, parts, scaled(handle, 0.5));
  // Light along its upper side, a line of grain, and the tape round the handle.
  canvas.line(along(handleEnd + 8, 0.9), along(tip, -tipRadius * 0.45), 1.6, {1, 1, 1, 0.35});
  canvas.line(along(handleEnd + 12, -1.4), along(tip - 4, 1.4), 0.8, {0.6, 0.45, 0.3, 0.6});
  for (int i = 0; i < 4; ++i)
    canvas.line(along(6 + 4.5 * i, -2.3), along(8 + 4.5 * i, 2.3), 0.8, {0.35, 0.3, 0.27});
  return canvas;
}

Canvas crateItemPicture() {
  Canvas canvas = clearCanvas(kInk);
  drawCrate(canvas, {0.95, 0.85, 0.7}, 8, 8, 56, 56);
  return canvas;
}

Canvas barrelItemPicture() {
  const Colour blue{0.27, 0.43, 0.66}, ink = scaled(blue, 0.35);
  Canvas canvas = clearCanvas(ink);
  constexpr double kLeft = 15, kRight = 49, kTop = 11, kBottom = 55, kRy = 4;
  const double cx = (kLeft + kRight) / 2, rx = (kRight - kLeft) / 2;
  const Shape drum = unite(corners(kLeft, kTop, kRight, kBottom),
                           unite(ellipse({cx, kTop}, rx, kRy), ellipse({cx, kBottom}, rx, kRy)));
  const Part parts[] = {{drum, blue}};
  figure(canvas, parts, ink);
  // Round: lighter down one side, darker toward both edges.
  fill(canvas, within(drum, corners(kLeft + 6, kTop, kLeft + 11, kBottom + kRy)), {1, 1, 1, 0.22},
       0, 2);
  fill(canvas,
       within(drum, without(corners(0, 0, kSize, kSize), corners(kLeft + 3, 0, kRight - 4, kSize))),
       {0, 0, 0, 0.18}, 0, 3);
  // The hoops, bent as the drum is.
  for (double y : {kTop + 12.0, kBottom - 11.0}) {
    std::vector<Point> hoop;
    for (int i = 0; i <= 24; ++i) {
      const double a = std::numbers::pi * i / 24;
      hoop.push_back({cx - rx * std::cos(a), y + kRy * std::sin(a)});
    }
    canvas.stroke(hoop, false, 3, scaled(blue, 0.6));
    canvas.stroke(hoop, false, 1, {1, 1, 1, 0.25});
  }
  // The lid, and its bung.
  fill(canvas, ellipse({cx, kTop}, rx - 1.8, kRy - 1.2), lerp(blue, {1, 1, 1}, 0.25));
  fill(canvas, ellipse({cx + 7, kTop}, 2.6, 1.3), scaled(blue, 0.55));
  return canvas;
}

Canvas medkitItemPicture() {
  const Colour border{0.58, 0.58, 0.60}, ink{0.3, 0.3, 0.32};
  Canvas canvas = clearCanvas(ink);
  const Part parts[] = {
      {without(corners(22, 9, 42, 22, 4), corners(26, 13, 38, 30, 1)), border},
      {corners(6, 17, 58, 56, 3), border},
  };
  figure(canvas, parts, ink);
  fill(canvas, corners(8, 19, 56, 54, 2), {0.98, 0.98, 0.98});
  const Colour red{0.86, 0.08, 0.08};
  canvas.roundedBox(27.5, 23, 36.5, 50, 1.2, red);
  canvas.roundedBox(18.5, 32, 45.5, 41, 1.2, red);
  return canvas;
}

Canvas mushroomItemPicture() {
  const Colour red{0.86, 0.12, 0.10}, stem{0.97, 0.95, 0.9}, ink{0.32, 0.06, 0.05};
  Canvas canvas = clearCanvas(ink);
  const Shape cap = within(ellipse({32, 33}, 25, 24), corners(0, 0, kSize, 35));
  const Shape capRim = unite(cap, corners(7, 31, 57, 36.5, 2.7));
  const Part parts[] = {
      {polygon({{25, 34}, {39, 34}, {41.5, 57}, {22.5, 57}}), stem},
      {unite(corners(22.5, 52, 41.5, 58, 3), ellipse({32, 56}, 9.5, 3)), stem},
      {capRim, red},
  };
  figure(canvas, parts, ink);
  fill(canvas, ellipse({32, 36}, 9, 2), {0.6, 0.5, 0.4, 0.4}, 0, 1.5);
  for (const auto& [x, y, r] : {std::tuple{21.0, 23.0, 4.2},
                                {35.0, 15.5, 4.8},
                                {45.0, 27.0, 3.6},
                                {31.0, 29.0, 3.0},
                                {14.0, 31.0, 2.4},
                                {50.0, 32.0, 2.2}})
    fill(canvas, within(capRim, disc({x, y}, r)), {0.98, 0.96, 0.92});
  roundLight(canvas, capRim, {32, 22}, 25, 14);
  canvas.line({37, 38}, {38.5, 52}, 1.6, {0.8, 0.76, 0.7});
  return canvas;
}

Canvas coinCrateItemPicture() {
  Canvas canvas = clearCanvas(kInk);
  drawCrate(canvas, {1, 0.82, 0.35}, 8, 8, 56, 56);
  drawCoin(canvas, {32, 32}, 12);
  return canvas;
}

Canvas creatureItemPicture(int kind) {
  // Colour, body width and height and eye height of Creature0 … Creature7.
  struct Look {
    Colour colour;
    double width, height, eyeHeight;  // m
  };
  static const Look kLooks[kCreatureKinds] = {
      {{0.62, 0.35, 0.85}, 0.5, 0.45, 0.068}, {{0.25, 0.8, 0.85}, 0.42, 0.5, 0.075},
      {{0.35, 0.85, 0.35}, 0.5, 0.5, 0.075},  {{1.0, 0.55, 0.15}, 0.45, 0.45, 0.068},
      {{1.0, 0.55, 0.75}, 0.55, 0.4, 0.06},   {{1.0, 0.9, 0.2}, 0.45, 0.5, 0.075},
      {{0.3, 0.35, 0.9}, 0.4, 0.55, 0.083},   {{0.2, 0.65, 0.6}, 0.5, 0.42, 0.063},
  };
  const Look& look = kLooks[std::clamp(kind, 0, kCreatureKinds - 1)];
  return creature(look.colour, look.width, look.height, look.eyeHeight);
}

Canvas friendlyItemPicture() {
  const Colour skin{0.42, 0.86, 0.38}, limb{0.3, 0.66, 0.28}, ink = scaled(limb, 0.35);
  Canvas canvas = clearCanvas(ink);
  // The template's rig from the front (metres, its hips at 0), its feet at the bottom.
  constexpr double kScale = 23, kHips = 36;  // px per metre, px down to the hips
  const auto at = [](double x, double y) { return Point{32 + x * kScale, kHips - y * kScale}; };
  const auto limbShape = [&](double x, double top, double length, double width) {
    return capsule(at(x, top - width / 2), at(x, top - length + width / 2), width / 2 * kScale);
  };
  const Point head = at(0, 0.75);
  const double headRadius = 0.25 * kScale + 1.5;  // a little large, for the face
  const Shape headShape = disc(head, headRadius);
  const Part parts[] = {
      {limbShape(-0.2, -0.35, 0.64, 0.24), limb},
      {limbShape(0.2, -0.35, 0.64, 0.24), limb},
      {limbShape(-0.52, 0.6, 0.64, 0.2), limb},
      {limbShape(0.52, 0.6, 0.64, 0.2), limb},
      {capsule(at(0, 0.15 - 0.55 + 0.425), at(0, 0.15 + 0.55 - 0.425), 0.425 * kScale), skin},
      {headShape, skin},
  };
  figure(canvas, parts, ink);
  roundLight(canvas, headShape, head, headRadius, headRadius);
  for (double side : {-1.0, 1.0})
    fill(canvas, ellipse({head.x + side * 2.4, head.y - 1}, 1.3, 1.7), {1, 1, 1});
  canvas.line({head.x - 2.2, head.y + 3}, {head.x + 2.2, head.y + 3}, 1, {0.1, 0.3, 0.1});
  // The halo above the head, a flat ring seen nearly edge on.
  const Shape halo = edgeOf(ellipse({head.x, head.y - headRadius - 3.5}, 9, 2.8), 2.2);
  fill(canvas, halo, {0.62, 0.5, 0.1}, 1.1);
  fill(canvas, halo, {1, 0.95, 0.55});
  return canvas;
}

Canvas npcItemPicture() {
  // A glowing, see-through spirit: a pale capsule with a soft light around it and a pale blue
  // edge, which keeps it apart from a white button.
  const Colour body{0.92, 0.97, 1, 0.75}, edge{0.45, 0.62, 0.8};
  Canvas canvas = clearCanvas(edge);
  const Shape spirit = capsule({32, 24.5}, {32, 39.5}, 15);
  fill(canvas, spirit, {0.7, 0.85, 1, 0.5}, 4, 6);
  fill(canvas, spirit, edge, kOutline);
  fill(canvas, spirit, body);
  fill(canvas, within(spirit, ellipse({26, 22}, 5.5, 9)), {1, 1, 1, 0.7}, 0, 4);
  // Motes of its light around it.
  for (const auto& [x, y, r] :
       {std::tuple{10.0, 16.0, 2.2}, {54.0, 12.0, 1.8}, {53.0, 46.0, 2.4}, {11.0, 50.0, 1.6}})
    canvas.star({x, y}, r * 2, 4, 1, 0, r * 0.7, edge);
  return canvas;
}

Canvas arenaRifleItemPicture() {
  // The rifle, with the rounds it carries a thousand of.
  Canvas canvas = clearCanvas(kInk);
  drawRifle(canvas, {{25.2, 25}, 44, 1.8});
  rounds(canvas, 38, 58, 3);
  return canvas;
}

Canvas balloon1ItemPicture() { return balloon({0.25, 0.8, 0.85}); }
Canvas balloon6ItemPicture() { return balloon({0.3, 0.35, 0.9}); }

Canvas bellItemPicture() {
  const Colour gold{0.95, 0.75, 0.3}, post{0.4, 0.32, 0.25}, ink{0.3, 0.2, 0.06};
  Canvas canvas = clearCanvas(ink);
  // The bell's curve, its right side then its left: a narrow crown flaring to the lip.
  constexpr double kCrown = 11, kLip = 35;  // px down
  constexpr int kSteps = 20;
  std::vector<Point> outline;
  for (int side : {1, -1})
    for (int i = 0; i <= kSteps; ++i) {
      const double t = side > 0 ? double(i) / kSteps : double(kSteps - i) / kSteps;
      const double half = 8 + 8 * t * t + 1.5 * std::sin(t * std::numbers::pi);
      outline.push_back({32 + side * half, kCrown + (kLip - kCrown) * t});
    }
  const Shape bell = unite(polygon(outline), ellipse({32, kCrown + 2}, 8.5, 6));
  const Part parts[] = {
      {corners(29, kLip, 35, 57, 1), post},
      {corners(20, 54, 44, 58, 1.5), post},
      {disc({32, kLip + 2.5}, 3.5), scaled(gold, 0.8)},
      {unite(bell, ellipse({32, kLip}, 17.5, 2.6)), gold},
      {disc({32, kCrown - 3.5}, 2.4), gold},
  };
  figure(canvas, parts, ink);
  roundLight(canvas, bell, {32, 22}, 13, 14);
  canvas.line({22, kLip - 2.5}, {42, kLip - 2.5}, 1.2, scaled(gold, 0.65));
  return canvas;
}

}  // namespace content
