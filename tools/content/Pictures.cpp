// Drawing on a canvas: every shape is a distance from its edge, turned into a coverage per pixel,
// so anti-aliasing and soft edges are the same thing at different widths.
#include "Pictures.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Random.h"

namespace content {

namespace {

// Shapes, shading and lattice noise all end up in one array of straight-alpha colours. Each filled
// or stroked shape reduces to a bounding box and a distance function; paint clips or wraps the
// box, asks for a coverage at each pixel centre and passes the positive ones to blend. shade
// overwrites pixels instead of blending, so it belongs before the shapes drawn on top. The noise
// and tile functions keep no state and serve as inputs to shading callbacks. png converts the
// finished array to bytes.
int wrapIndex(int i, int count) { return ((i % count) + count) % count; }

double lengthOf(double x, double y) { return std::sqrt(x * x + y * y); }

// Coverage of a pixel whose centre lies `distance` px outside an edge (negative: inside).
double coverageAt(double distance, double softness) {
  // With softness 1, a distance of -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0, so the fade is
  // centred on the edge. The lower bound on softness turns 0 into a hard edge instead of a
  // division by zero.
  return std::clamp(0.5 - distance / std::max(softness, 1e-6), 0.0, 1.0);
}

// The smooth weight lattice noise interpolates with (zero slope and curvature at the cells).
double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

void appendBytes(void* context, void* data, int size) {
  // Appending rather than assigning keeps the result right however many pieces the encoder
  // delivers.
  auto& out = *static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + size);
}

std::uint8_t toByte(double value) {
  // Clamping comes first because shading can push a channel past 1, and the cast to a byte would
  // wrap it round to a dark value.
  return std::uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

}  // namespace

double segmentDistance(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double lengthSquared = dx * dx + dy * dy;
  double t = 0;
  // Two equal ends leave t at 0, which gives the plain distance to that point. stroke relies on
  // this to draw a single point as a dot.
  if (lengthSquared > 0)
    t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0);
  return lengthOf(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

Colour lerp(const Colour& a, const Colour& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

Colour scaled(const Colour& c, double factor) {
  return {c.r * factor, c.g * factor, c.b * factor, c.a};
}

double smoothstep(double edge0, double edge1, double x) {
  // The edges must differ, since their gap is the divisor. With edge0 above edge1 the curve falls
  // instead of rising.
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

double tileNoise(double u, double v, int cellsX, int cellsY, std::uint64_t seed) {
  const double x = u * cellsX, y = v * cellsY;
  const double fx = std::floor(x), fy = std::floor(y);
  const int i = int(fx), j = int(fy);
  const double tx = fade(x - fx), ty = fade(y - fy);
  auto corner = [&](int di, int dj) {
    // Wrapping the corners makes the noise repeat: with 3 cells, u = 0.9 lies in cell 2, whose
    // right-hand corner 3 becomes corner 0, the same one that u = 0 starts from.
    return hashUnit(seed, wrapIndex(i + di, cellsX), wrapIndex(j + dj, cellsY));
  };
  const double top = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * tx;
  const double bottom = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * tx;
  return top + (bottom - top) * ty;
}

double tileFbm(double u, double v, int cellsX, int cellsY, int octaves, std::uint64_t seed) {
  double sum = 0, weight = 1, total = 0;
  for (int octave = 0; octave < octaves; ++octave) {
    // Doubling whole cell counts keeps each octave periodic over the unit square, and the changed
    // seed gives each its own lattice.
    sum += weight * tileNoise(u, v, cellsX << octave, cellsY << octave, seed + octave);
    total += weight;
    weight *= 0.5;
  }
  // Three octaves weigh 1 + 0.5 + 0.25 = 1.75; dividing by that returns the sum to 0..1. At least
  // one octave is needed, or this is 0 / 0.
  return sum / total;
}

TileHit tileAt(double x, double y, double tileWidth, double tileHeight, int columns,
               double oddRowShift) {
  TileHit hit;
  hit.row = int(std::floor(y / tileHeight));
  const double shifted = x - ((hit.row & 1) ? oddRowShift * tileWidth : 0.0);
  const int column = int(std::floor(shifted / tileWidth));
  const double localX = shifted - column * tileWidth;
  const double localY = y - hit.row * tileHeight;
  // Only the reported column wraps, and only after localX was taken from the unwrapped one. With 4
  // columns of 16 px and a half-tile shift, x = 2 in row 1 shifts to -6: column -1, localX 10,
  // reported as column 3. The row is left unwrapped.
  hit.column = wrapIndex(column, columns);
  hit.edgeDistance = std::min({localX, tileWidth - localX, localY, tileHeight - localY});
  return hit;
}

Canvas::Canvas(int width, int height, Colour background, Edges edges)
    : width_(width),
      height_(height),
      edges_(edges),
      pixels_(std::size_t(width) * std::size_t(height), background) {}

void Canvas::shade(const std::function<Colour(double, double)>& shade) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) at(x, y) = shade(x + 0.5, y + 0.5);
}

void Canvas::paint(int x0, int y0, int x1, int y1,
                   const std::function<double(double, double)>& coverage, const Colour& colour) {
  if (edges_ == Edges::Wrap) {
    // Never visit a pixel twice: a box wider than the canvas would blend it again.
    x1 = std::min(x1, x0 + width_);
    y1 = std::min(y1, y0 + height_);
  } else {
    // A box wholly outside the canvas ends up with its start at or past its end, so the loops do
    // nothing.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width_);
    y1 = std::min(y1, height_);
  }
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // Coverage gets the unwrapped position, so a shape crossing the right edge is still measured
      // from its own centre. On a 64 px canvas, x = 66 is tested as 66.5 but blended into column
      // 2.
      const double c = coverage(x + 0.5, y + 0.5);
      if (c > 0) blend(wrapIndex(x, width_), wrapIndex(y, height_), colour, c);
    }
}

void Canvas::disc(Point centre, double radius, const Colour& colour, double softness) {
  // The fade ends softness / 2 beyond the radius, so this box cannot cut it off.
  const double reach = radius + softness + 1;
  paint(
      int(std::floor(centre.x - reach)), int(std::floor(centre.y - reach)),
      int(std::ceil(centre.x + reach)), int(std::ceil(centre.y + reach)),
      [&](double x, double y) {
        return coverageAt(lengthOf(x - centre.x, y - centre.y) - radius, softness);
      },
      colour);
}

void Canvas::ring(Point centre, double radius, double lineWidth, const Colour& colour,
                  double softness) {
  const double reach = radius + lineWidth / 2 + softness + 1;
  paint(
      int(std::floor(centre.x - reach)), int(std::floor(centre.y - reach)),
      int(std::ceil(centre.x + reach)), int(std::ceil(centre.y + reach)),
      [&](double x, double y) {
        // Distance is measured from the ring's centre line, on either side: radius 30 and width 8
        // put the half-covered edges at 26 and 34.
        const double d = std::abs(lengthOf(x - centre.x, y - centre.y) - radius);
        return coverageAt(d - lineWidth / 2, softness);
      },
      colour);
}

void Canvas::stroke(std::span<const Point> points, bool closed, double lineWidth,
                    const Colour& colour, double softness) {
  // The bounds below start from the first point, so an empty path must leave here.
  if (points.empty()) return;
  double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
  for (const Point& p : points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const double reach = lineWidth / 2 + softness + 1;
  // Three points make two segments when open and three when closed, the last returning to point 0
  // through the modulo below. A single open point still counts as one segment, from itself to
  // itself.
  const std::size_t segments = closed ? points.size() : std::max<std::size_t>(points.size() - 1, 1);
  paint(
      int(std::floor(minX - reach)), int(std::floor(minY - reach)), int(std::ceil(maxX + reach)),
      int(std::ceil(maxY + reach)),
      [&](double x, double y) {
        // Taking the nearest segment first and computing one coverage from it merges the whole
        // path into a single shape. Every pixel in the box tests every segment, so long paths over
        // large areas cost accordingly.
        double nearest = INFINITY;
        for (std::size_t i = 0; i < segments; ++i)
          nearest = std::min(nearest,
                             segmentDistance({x, y}, points[i], points[(i + 1) % points.size()]));
        return coverageAt(nearest - lineWidth / 2, softness);
      },
      colour);
}

void Canvas::line(Point from, Point to, double lineWidth, const Colour& colour, double softness) {
  const Point points[] = {from, to};
  stroke(points, false, lineWidth, colour, softness);
}

void Canvas::star(Point centre, double radius, int points, int step, double startAngle,
                  double lineWidth, const Colour& colour) {
  std::vector<Point> path;
  int index = 0;
  // Index 0 is both the start and the stop, hence the test at the end. With 5 points and step 2
  // the order is 0, 2, 4, 1, 3; if the two share a factor, as 6 and 2 do, only part of the points
  // is visited (0, 2, 4).
  do {
    const double angle = startAngle + 2 * std::numbers::pi * index / points;
    path.push_back({centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle)});
    index = (index + step) % points;
  } while (index != 0);
  stroke(path, true, lineWidth, colour);
}

void Canvas::roundedBox(double x0, double y0, double x1, double y1, double radius,
                        const Colour& colour, double softness) {
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  // These are the half sizes of an inner box shrunk by the radius; the rounded shape is everything
  // within `radius` of it.
  const double hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
  paint(
      int(std::floor(x0 - softness)), int(std::floor(y0 - softness)), int(std::ceil(x1 + softness)),
      int(std::ceil(y1 + softness)),
      [&](double x, double y) {
        const double qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
        // The first term measures outside the inner box, the second is negative inside it. For a
        // box from 6 to 122 with radius 6, the centre gives 0 - 52 - 6 = -58, and the corner (122,
        // 122) gives about 8.5 - 6 = 2.5, outside the rounding.
        const double d = lengthOf(std::max(qx, 0.0), std::max(qy, 0.0)) +
                         std::min(std::max(qx, qy), 0.0) - radius;
        return coverageAt(d, softness);
      },
      colour);
}

void Canvas::blend(int x, int y, const Colour& colour, double coverage) {
  const double sa = std::clamp(colour.a * coverage, 0.0, 1.0);
  if (sa <= 0) return;
  Colour& d = at(x, y);
  // This is how much of the old pixel still shows through the new colour.
  const double keep = d.a * (1 - sa);
  const double outA = sa + keep;
  if (outA <= 0) return;
  // Dividing by the resulting alpha returns to straight colour: half-covered white over a fully
  // transparent pixel stays pure white with alpha 0.5 instead of turning grey.
  d.r = (colour.r * sa + d.r * keep) / outA;
  d.g = (colour.g * sa + d.g * keep) / outA;
  d.b = (colour.b * sa + d.b * keep) / outA;
  d.a = outA;
}

std::vector<std::uint8_t> Canvas::png() const {
  std::vector<std::uint8_t> rgba;
  rgba.reserve(pixels_.size() * 4);
  for (const Colour& c : pixels_) {
    rgba.push_back(toByte(c.r));
    rgba.push_back(toByte(c.g));
    rgba.push_back(toByte(c.b));
    rgba.push_back(toByte(c.a));
  }
  std::vector<std::uint8_t> out;
  // Rows are packed without padding, so the stride is four bytes per pixel. On failure, anything
  // already appended is dropped.
  if (!stbi_write_png_to_func(appendBytes, &out, width_, height_, 4, rgba.data(), width_ * 4))
    out.clear();
  return out;
}

}  // namespace content
