// The way into the game: the splash's logo, the two pictures of the intro chant that show over
// it, and the chant itself, "tar-n-quil" sung by a small choir over two seconds. The logo's
// letters are strokes on a grid of their own (x 0..1 across a letter, y 0..1 down), so the word
// is drawn rather than typeset.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <vector>

#include "Recipes.h"

namespace content {

namespace {

using Stroke = std::vector<Point>;  // in a letter's own 0..1 grid

struct Letter {
  std::vector<Stroke> strokes;
};

std::vector<Point> arc(Point centre, double rx, double ry, double fromDeg, double toDeg) {
  std::vector<Point> points;
  constexpr int kSteps = 20;
  for (int i = 0; i <= kSteps; ++i) {
    const double a = (fromDeg + (toDeg - fromDeg) * i / kSteps) * std::numbers::pi / 180;
    points.push_back({centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)});
  }
  return points;
}

// The word's letters. Bowls and the Q's ring are arcs (angles turn clockwise on screen, 0 right).
std::vector<Letter> word() {
  const Letter t{{{{0, 0}, {1, 0}}, {{0.5, 0}, {0.5, 1}}}};
  const Letter a{{{{0, 1}, {0.5, 0}, {1, 1}}, {{0.22, 0.62}, {0.78, 0.62}}}};
  Stroke rBowl{{0.05, 0}, {0.55, 0}};
  for (const Point& p : arc({0.55, 0.25}, 0.38, 0.25, -90, 90)) rBowl.push_back(p);
  rBowl.push_back({0.05, 0.5});
  const Letter r{{{{0.05, 0}, {0.05, 1}}, rBowl, {{0.5, 0.5}, {1, 1}}}};
  const Letter n{{{{0.05, 1}, {0.05, 0}, {0.95, 1}, {0.95, 0}}}};
  const Letter q{{arc({0.5, 0.5}, 0.48, 0.5, 0, 360), {{0.6, 0.68}, {1, 1.05}}}};
  Stroke cup{{0.05, 0}};
  for (const Point& p : arc({0.5, 0.62}, 0.45, 0.38, 180, 0)) cup.push_back(p);
  cup.push_back({0.95, 0});
  const Letter u{{cup}};
  const Letter i{{{{0.5, 0}, {0.5, 1}}, {{0.2, 0}, {0.8, 0}}, {{0.2, 1}, {0.8, 1}}}};
  const Letter l{{{{0.08, 0}, {0.08, 1}, {0.95, 1}}}};
  return {t, a, r, n, q, u, i, l};
}

// Draws the word with its letters' top-left corners from `origin`, each `size` wide and tall,
// `gap` apart, strokes `width` thick.
void drawWord(Canvas& canvas, Point origin, double size, double gap, double width,
              const Colour& colour) {
  double x = origin.x;
  for (const Letter& letter : word()) {
    for (const Stroke& stroke : letter.strokes) {
      std::vector<Point> points;
      for (const Point& p : stroke) points.push_back({x + p.x * size, origin.y + p.y * size});
      canvas.stroke(points, false, width, colour, 1.5);
    }
    x += size + gap;
  }
}

constexpr int kLogoWidth = 1024, kLogoHeight = 512;
constexpr double kLetter = 86, kGap = 26, kStrokeWidth = 17;  // px
constexpr double kWordWidth = 8 * kLetter + 7 * kGap;

// A night-red sky fading to black, a low sun behind the word.
Canvas backdrop(const Colour& sun) {
  Canvas canvas(kLogoWidth, kLogoHeight, {0, 0, 0});
  canvas.shade([](double, double y) {
    return lerp({0.32, 0.05, 0.06}, {0.03, 0.02, 0.04}, y / kLogoHeight);
  });
  canvas.disc({kLogoWidth / 2.0, kLogoHeight * 0.52}, 170, {sun.r, sun.g, sun.b, 0.35}, 60);
  canvas.disc({kLogoWidth / 2.0, kLogoHeight * 0.52}, 120, sun, 8);
  return canvas;
}

// The chant's pictures: a hooded singer with its mouth open on the first syllable, and the same
// singer with a ring of light on the last.
Canvas chantPicture(int verse) {
  Canvas canvas = backdrop(verse == 0 ? Colour{0.85, 0.2, 0.12} : Colour{0.95, 0.75, 0.3});
  const Point head{kLogoWidth / 2.0, 250};
  const Colour hood{0.08, 0.06, 0.08}, face{0.86, 0.72, 0.6}, mouth{0.25, 0.04, 0.04};
  canvas.roundedBox(head.x - 150, head.y + 60, head.x + 150, kLogoHeight + 20, 80, hood);
  canvas.disc(head, 110, hood);
  canvas.disc({head.x, head.y + 10}, 78, face);
  canvas.disc({head.x - 28, head.y - 12}, 8, hood);
  canvas.disc({head.x + 28, head.y - 12}, 8, hood);
  canvas.disc({head.x, head.y + 42}, verse == 0 ? 24 : 12, mouth);
  if (verse == 1) canvas.ring({head.x, head.y - 130}, 70, 7, {1, 0.92, 0.6}, 3);
  return canvas;
}

}  // namespace

Canvas logoPicture() {
  Canvas canvas = backdrop({0.95, 0.45, 0.12});
  const Point origin{(kLogoWidth - kWordWidth) / 2, kLogoHeight / 2.0 - kLetter / 2};
  // A shadow, then the word, then a thin bright edge along it.
  drawWord(canvas, {origin.x + 6, origin.y + 7}, kLetter, kGap, kStrokeWidth + 6, {0, 0, 0, 0.7});
  drawWord(canvas, origin, kLetter, kGap, kStrokeWidth, {0.97, 0.94, 0.86});
  drawWord(canvas, origin, kLetter, kGap, 4, {1, 1, 1});
  canvas.line({origin.x, origin.y + kLetter + 40}, {origin.x + kWordWidth, origin.y + kLetter + 40},
              3, {0.86, 0.13, 0.11});
  return canvas;
}

// The desktop's icon: the logo shrunk to what still reads at 16 px, its first letter before the
// low sun on the night-red sky, on a rounded square. Drawn at each size rather than scaled, so the
// small ones stay sharp; the stroke keeps at least a pixel and a half.
Canvas iconPicture(int size) {
  const double s = size;
  Canvas canvas(size, size, {0, 0, 0});
  canvas.shade([&](double, double y) {
    return lerp({0.40, 0.07, 0.08}, {0.05, 0.02, 0.05}, y / s);
  });
  // Outside the rounded square is clear: its coverage is a white box's on a clear canvas.
  Canvas shape(size, size, {1, 1, 1, 0});
  shape.roundedBox(0, 0, s, s, s * 0.18, {1, 1, 1});
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) canvas.at(x, y).a = shape.at(x, y).a;
  const Colour sun{0.95, 0.45, 0.12};
  canvas.disc({s / 2, s * 0.62}, s * 0.30, {sun.r, sun.g, sun.b, 0.35}, s * 0.08);
  canvas.disc({s / 2, s * 0.62}, s * 0.22, sun, std::max(1.0, s * 0.02));
  const double letter = s * 0.56, width = std::max(1.5, s * 0.11);
  const Point origin{(s - letter) / 2, s * 0.2};
  const Letter t = word().front();
  auto drawLetter = [&](Point at, double lineWidth, const Colour& colour) {
    for (const Stroke& stroke : t.strokes) {
      std::vector<Point> points;
      for (const Point& p : stroke) points.push_back({at.x + p.x * letter, at.y + p.y * letter});
      canvas.stroke(points, false, lineWidth, colour);
    }
  };
  drawLetter({origin.x + s * 0.02, origin.y + s * 0.025}, width * 1.3, {0, 0, 0, 0.6});
  drawLetter(origin, width, {0.97, 0.94, 0.86});
  return canvas;
}

Canvas chantFirstPicture() { return chantPicture(0); }

Canvas ripplePicture(int frame) {
  // A dark pool seen from above with a drop's rings spreading over it; each frame the rings are a
  // quarter of their spacing further out, so the four frames loop.
  constexpr int kSize = 160;
  constexpr double kSpacing = 22;
  Canvas canvas(kSize, kSize, {0, 0, 0, 0});
  const Point centre{kSize / 2.0, kSize / 2.0};
  canvas.disc(centre, 76, {0.05, 0.09, 0.14}, 2);
  canvas.ring(centre, 76, 3, {0.86, 0.13, 0.11}, 1.5);
  for (int ring = 0; ring < 3; ++ring) {
    const double radius = 10 + kSpacing * (ring + frame / 4.0);
    const double fade = 1 - radius / 80;
    canvas.ring(centre, radius, 3, {0.75, 0.88, 1, 0.9 * fade}, 2);
  }
  canvas.disc(centre, frame == 0 ? 6 : 3, {0.85, 0.93, 1}, 1.5);
  return canvas;
}

Canvas blackPicture() { return Canvas(4, 4, {0, 0, 0}); }
Canvas chantSecondPicture() { return chantPicture(1); }

namespace {

// One sung syllable: its start and end (s), pitch (Hz) and its vowel's two formants (Hz).
struct Syllable {
  double start, end, pitch, formant1, formant2;
};

constexpr Syllable kChant[] = {{0.0, 0.62, 196.0, 730, 1090},  // "tar"
                               {0.62, 1.0, 220.0, 570, 840},   // "n"
                               {1.0, 2.0, 174.6, 300, 2200}};  // "quil"
constexpr double kChantSeconds = 2.0;

const Syllable& syllableAt(double t) {
  for (const Syllable& s : kChant)
    if (t < s.end) return s;
  return kChant[std::size(kChant) - 1];
}

// One voice of the choir, `ratio` times the tune's pitch and a little out of step.
Samples voice(double ratio, double vibratoHz) {
  const auto pitch = [=](double t) {
    return ratio * syllableAt(t).pitch *
           (1 + 0.012 * std::sin(2 * std::numbers::pi * vibratoHz * t));
  };
  Samples raw = tone(kChantSeconds, Wave::Saw, pitch);
  Samples sung(raw.size(), 0.0);
  for (int band = 0; band < 2; ++band) {
    Samples formant = raw;
    filter(
        formant, Filter::BandPass,
        [band](double t) { return band == 0 ? syllableAt(t).formant1 : syllableAt(t).formant2; },
        6);
    mix(sung, formant, band == 0 ? 1.0 : 0.5);
  }
  // Each syllable swells in and eases off, the last one held and fading away.
  shape(sung, [](double t) {
    const Syllable& s = syllableAt(t);
    const double in = std::min(1.0, (t - s.start) / 0.06);
    const double out =
        &s == &kChant[2] ? std::exp(-(t - s.start) * 1.6) : std::min(1.0, (s.end - t) / 0.08);
    return std::max(0.0, in) * std::max(0.0, out);
  });
  return sung;
}

}  // namespace

Samples chant() {
  Samples s = voice(1.0, 5.1);
  mix(s, voice(0.5, 4.7), 0.7);   // an octave below
  mix(s, voice(1.5, 5.5), 0.35);  // a fifth above
  Random random(0x7a21);
  Samples breath = noise(kChantSeconds, random);
  filter(breath, Filter::HighPass, 3000);
  shape(breath, [](double t) { return t < 0.08 ? 1.0 - t / 0.08 : 0.0; });  // the "t"
  mix(s, breath, 0.3);
  finish(s);
  return s;
}

}  // namespace content
