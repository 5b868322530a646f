// An RGBA picture being drawn, and the few drawing tools the game's pictures are made with.
// Colours are straight (not premultiplied) sRGB values in 0..1, blended with "over"; a fully
// transparent pixel keeps its colour, so a transparent background given the colour of what is
// drawn on it filters without dark fringes. Coordinates are pixels, x to the right and y down
// (the order of a PNG's rows), with pixel centres at +0.5. A canvas made to wrap draws shapes
// that cross an edge onto the opposite side as well, which keeps tileable textures seamless.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace content {

struct Colour {
  double r = 0, g = 0, b = 0, a = 1;
};

struct Point {
  double x = 0, y = 0;
};

// a + (b − a)·t on every channel.
Colour lerp(const Colour& a, const Colour& b, double t);
// The colour with its red, green and blue times `factor` (alpha kept).
Colour scaled(const Colour& c, double factor);
// 0 below `edge0`, 1 above `edge1`, a smooth S between.
double smoothstep(double edge0, double edge1, double x);
// Distance from p to the segment a–b, in pixels.
double segmentDistance(Point p, Point a, Point b);

// Value noise on a lattice of cellsX × cellsY cells over the unit square, repeating at its
// edges: (u, v) in texture coordinates, result in 0..1.
double tileNoise(double u, double v, int cellsX, int cellsY, std::uint64_t seed);
// Octaves of tileNoise, each with twice the cells and half the weight; result in 0..1.
double tileFbm(double u, double v, int cellsX, int cellsY, int octaves, std::uint64_t seed);

// Where a point falls in a wall of equal tiles (bricks when rows are shifted): the tile's
// column and row (the column counted before the shift, wrapping), and how far the point lies
// inside the tile's nearest edge, in pixels.
struct TileHit {
  int column = 0, row = 0;
  double edgeDistance = 0;  // px
};
TileHit tileAt(double x, double y, double tileWidth, double tileHeight, int columns,
               double oddRowShift);

class Canvas {
 public:
  enum class Edges : std::uint8_t { Clip, Wrap };

  Canvas(int width, int height, Colour background, Edges edges = Edges::Clip);

  int width() const { return width_; }
  int height() const { return height_; }
  Colour& at(int x, int y) { return pixels_[std::size_t(y) * width_ + x]; }
  const Colour& at(int x, int y) const { return pixels_[std::size_t(y) * width_ + x]; }

  // Sets every pixel to shade(x, y) of its pixel centre.
  void shade(const std::function<Colour(double x, double y)>& shade);
  // Blends `colour` over the pixels of the box [x0, x1) × [y0, y1) (unclipped coordinates),
  // each by the coverage (0..1) that `coverage` gives for its centre.
  void paint(int x0, int y0, int x1, int y1, const std::function<double(double, double)>& coverage,
             const Colour& colour);

  // Shapes; `softness` is the width of the edge's fade in pixels (1 is plain anti-aliasing).
  void disc(Point centre, double radius, const Colour& colour, double softness = 1);
  void ring(Point centre, double radius, double lineWidth, const Colour& colour,
            double softness = 1);
  // Line segments through `points` (back to the first when `closed`), round ends, as one shape,
  // so joints are not blended twice.
  void stroke(std::span<const Point> points, bool closed, double lineWidth, const Colour& colour,
              double softness = 1);
  void line(Point from, Point to, double lineWidth, const Colour& colour, double softness = 1);
  // A star polygon {points/step} on a circle, first point at `startAngle` (radians, 0 = up).
  void star(Point centre, double radius, int points, int step, double startAngle, double lineWidth,
            const Colour& colour);
  // A filled rectangle with corners rounded by `radius`.
  void roundedBox(double x0, double y0, double x1, double y1, double radius, const Colour& colour,
                  double softness = 1);

  // The picture as PNG bytes (RGBA8); empty if the encoder fails.
  std::vector<std::uint8_t> png() const;

 private:
  void blend(int x, int y, const Colour& colour, double coverage);

  int width_, height_;
  Edges edges_;
  std::vector<Colour> pixels_;
};

}  // namespace content
