// The weapon skins: skin n (1 to 99) is a 64 × 64 tileable picture, laid on every part of a
// weapon model. Skin 0 is each weapon's own look and needs no picture. The skins cycle through
// seven looks (plain, stripes, checks, camouflage, dots, brushed metal, glow) while the hue
// walks the colour wheel by the golden angle, so neighbours in the strip never look alike.
// The glowing ones are drawn unlit by their materials (assets/templates/*.json).
#include <cmath>

#include "Random.h"
#include "Recipes.h"

namespace content {

namespace {

constexpr int kSide = 64;  // px
constexpr double kGoldenTurn = 0.6180339887498949;

Colour fromHue(double hue, double saturation, double value) {
  const double h = 6 * (hue - std::floor(hue));
  const int sector = int(h) % 6;
  const double f = h - std::floor(h);
  const double p = value * (1 - saturation), q = value * (1 - saturation * f),
               t = value * (1 - saturation * (1 - f));
  switch (sector) {
    case 0:
      return {value, t, p};
    case 1:
      return {q, value, p};
    case 2:
      return {p, value, t};
    case 3:
      return {p, q, value};
    case 4:
      return {t, p, value};
    default:
      return {value, p, q};
  }
}

}  // namespace

Canvas skinPicture(int skin) {
  const std::uint64_t seed = 0x5c1e0000u + std::uint64_t(skin);
  const double hue = skin * kGoldenTurn;
  // Saturation and brightness step with the skin too, so equal looks of near hues differ.
  const Colour base = fromHue(hue, 0.55 + 0.4 * ((skin / 7) % 2), 0.55 + 0.1 * (skin % 4));
  const Colour second = fromHue(hue + 0.5, 0.6, 0.25 + 0.1 * (skin % 3));
  Canvas canvas(kSide, kSide, base, Canvas::Edges::Wrap);
  const int bands = 2 << (skin % 3);  // stripes, checks and dots divide the side evenly
  switch (skin % kSkinLooks) {
    case 0:  // plain, with a faint cloud
      canvas.shade([&](double x, double y) {
        return scaled(base, 0.9 + 0.2 * tileFbm(x / kSide, y / kSide, 2, 2, 2, seed));
      });
      break;
    case 1:  // diagonal stripes
      canvas.shade([&](double x, double y) {
        const double s = std::fmod((x + y) * bands / kSide, 1.0);
        return s < 0.5 ? base : second;
      });
      break;
    case 2:  // checks
      canvas.shade([&](double x, double y) {
        return (int(x * bands / kSide) + int(y * bands / kSide)) % 2 ? base : second;
      });
      break;
    case 3: {  // camouflage: three levels of tileable noise
      const Colour mid = lerp(base, second, 0.5);
      canvas.shade([&](double x, double y) {
        const double n = tileFbm(x / kSide, y / kSide, 3, 3, 3, seed);
        return n < 0.42 ? second : n < 0.58 ? mid : base;
      });
      break;
    }
    case 4:  // dots on a grid
      for (int row = 0; row < bands; ++row)
        for (int column = 0; column < bands; ++column) {
          const double cell = double(kSide) / bands;
          canvas.disc({(column + 0.5) * cell, (row + 0.5) * cell}, cell * 0.3, second);
        }
      break;
    case 5:  // brushed metal tinted by the hue
      canvas.shade([&](double x, double y) {
        const double brush = tileNoise(x / kSide, y / kSide, 2, 48, seed);
        return scaled(lerp(Colour{0.8, 0.8, 0.82}, base, 0.35), 0.85 + 0.25 * brush);
      });
      break;
    default:  // glow: bright bands with a hot core, drawn unlit
      canvas.shade([&](double x, double y) {
        const double wave = 0.5 + 0.5 * std::sin(2 * M_PI * (y * bands / kSide));
        return lerp(scaled(base, 0.5), Colour{1, 1, 1}, 0.15 + 0.6 * wave * wave);
      });
      break;
  }
  return canvas;
}

Canvas skinPreview(int skin) {
  if (skin > 0) return skinPicture(skin);
  return Canvas(kSide, kSide, Colour{0.55, 0.56, 0.6}, Canvas::Edges::Wrap);
}

}  // namespace content
