// The creatures' voices. Each kind has its own loop — a pattern of calls that repeats every
// second — and a short yelp when thrown, pitched and coloured like its loop. A loop's curves are
// built only from whole cycles per second (patterns at 1, 2, 4 … per second, vibratos at whole
// Hz), so the loop voice can close each one on itself.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Recipes.h"

namespace content {

namespace {

constexpr double kLoopSeconds = 1.0;
constexpr double kTwoPi = 2 * std::numbers::pi;

double fraction(double x) { return x - std::floor(x); }

// A swell from 0 up to 1 and back inside [start, end) of a pattern's cycle (0..1), 0 elsewhere.
double call(double phase, double start, double end) {
  return phase < start || phase >= end ? 0.0 : hump(phase - start, end - start);
}

double sine(double t, double hz) { return std::sin(kTwoPi * hz * t); }

// Noise that loops: filtered around the loop and under a repeating envelope.
Samples loopNoise(std::uint64_t seed, Filter kind, double frequency, double q,
                  const Curve& envelope) {
  Random random(seed);
  Samples s = noise(kLoopSeconds, random);
  filter(s, kind, frequency, q, Pass::Circular);
  shape(s, envelope);
  normalise(s);
  return s;
}

Samples chirps() {
  // Three rising chirps, then a rest.
  return loopVoice({kLoopSeconds,
                    [](double t) {
                      const double p = fraction(t * 1);
                      const double within = fraction(p / 0.18);
                      return 2200 + 1500 * std::min(within / 0.7, 1.0);
                    },
                    [](double t) {
                      const double p = fraction(t);
                      return call(p, 0.0, 0.12) + call(p, 0.18, 0.30) + 0.8 * call(p, 0.36, 0.48);
                    },
                    {1, 0.15}});
}

Samples purr() {
  Samples s = loopVoice({kLoopSeconds,
                         [](double t) { return 95 + 6 * sine(t, 1); },
                         [](double t) {
                           const double rattle = 0.5 + 0.5 * sine(t, 26);
                           const double breath =
                               0.55 + 0.45 * std::pow(std::sin(std::numbers::pi * t), 2);
                           return (0.25 + 0.75 * rattle * rattle) * breath;
                         },
                         {1, 0.8, 0.6, 0.5, 0.4, 0.3, 0.25, 0.2, 0.15, 0.1}});
  mix(s,
      loopNoise(0xc401, Filter::LowPass, 600, 0.7,
                [](double t) { return 0.5 + 0.5 * sine(t, 26); }),
      0.25);
  normalise(s);
  return s;
}

Samples warble() {
  return loopVoice({kLoopSeconds,
                    [](double t) { return 620 * (1 + 0.14 * sine(t, 7)); },
                    [](double t) { return 0.7 + 0.3 * sine(t, 2); },
                    {1, 0.3, 0.1}});
}

Samples trill() {
  return loopVoice({kLoopSeconds,
                    [](double t) { return 1500 * (1 + 0.08 * sine(t, 1)); },
                    [](double t) { return std::pow(0.5 + 0.5 * sine(t, 16), 3); },
                    {1, 0.2}});
}

Samples croak() {
  // Two croaks a second, each a buzz of fast pulses sagging in pitch; odd harmonics give it its
  // hollow sound.
  return loopVoice({kLoopSeconds,
                    [](double t) {
                      const double p = fraction(t * 2);
                      return 160 * (1 - 0.15 * std::min(p / 0.3, 1.0));
                    },
                    [](double t) {
                      const double p = fraction(t * 2);
                      const double pulses = std::pow(0.5 + 0.5 * std::cos(kTwoPi * 40 * t), 4);
                      return call(p, 0.0, 0.3) * (0.3 + 0.7 * pulses);
                    },
                    {1, 0.2, 0.7, 0.1, 0.5, 0.05, 0.35, 0.0, 0.2}});
}

Samples coo() {
  // A two-part coo: short and high, then long and falling.
  return loopVoice({kLoopSeconds,
                    [](double t) {
                      const double p = fraction(t);
                      return p < 0.4 ? 420.0 : 380 - 40 * std::clamp((p - 0.45) / 0.4, 0.0, 1.0);
                    },
                    [](double t) {
                      const double p = fraction(t);
                      return 0.7 * call(p, 0.05, 0.32) + call(p, 0.45, 0.88);
                    },
                    {1, 0.25, 0.08}});
}

Samples chatter() {
  return loopVoice(
      {kLoopSeconds,
       [](double t) { return 2800 + 900 * sine(t, 3) + 400 * sine(t, 10); },
       [](double t) { return call(fraction(t * 10), 0.0, 0.5) * (0.6 + 0.4 * sine(t, 1)); },
       {1, 0.1}});
}

Samples hum() {
  // Two tones 3 Hz apart beat against each other under a slow swell.
  const Curve swell = [](double t) { return 0.7 + 0.3 * sine(t, 1); };
  Samples s = loopVoice({kLoopSeconds, [](double) { return 220.0; }, swell, {1, 0.5, 0.3, 0.2}});
  mix(s, loopVoice({kLoopSeconds, [](double) { return 223.0; }, swell, {1, 0.4, 0.2, 0.25}}));
  normalise(s);
  return s;
}

// What each kind sounds like when thrown: its pitch (Hz) and the harmonics of its voice.
struct Yelp {
  double pitch;
  std::vector<double> harmonics;
};

const Yelp& yelpOf(int kind) {
  static const Yelp kYelps[kCreatureKinds] = {
      {2600, {1, 0.15}}, {300, {1, 0.7, 0.5, 0.3, 0.2}}, {900, {1, 0.3, 0.1}},
      {1700, {1, 0.2}},  {260, {1, 0.2, 0.6, 0.1, 0.4}}, {520, {1, 0.25, 0.08}},
      {3000, {1, 0.1}},  {440, {1, 0.5, 0.3, 0.2}},
  };
  return kYelps[std::clamp(kind, 0, kCreatureKinds - 1)];
}

}  // namespace

Samples creatureLoop(int kind) {
  switch (std::clamp(kind, 0, kCreatureKinds - 1)) {
    case 0:
      return chirps();
    case 1:
      return purr();
    case 2:
      return warble();
    case 3:
      return trill();
    case 4:
      return croak();
    case 5:
      return coo();
    case 6:
      return chatter();
    default:
      return hum();
  }
}

Samples creatureThrow(int kind) {
  constexpr double kLength = 0.4;
  const Yelp& yelp = yelpOf(kind);
  // Up sharply, then down past where it started; a quick flutter on top.
  const Curve frequency = [pitch = yelp.pitch](double t) {
    const double bend =
        t < 0.07 ? 1 + 0.6 * (t / 0.07) : 1.6 - 0.8 * std::min((t - 0.07) / 0.3, 1.0);
    return pitch * bend * (1 + 0.03 * sine(t, 11));
  };
  std::vector<Partial> list;
  for (std::size_t h = 0; h < yelp.harmonics.size(); ++h)
    list.push_back({double(h + 1), yelp.harmonics[h], 1e9});
  Samples s = partials(kLength, frequency, list);
  shape(s, [=](double t) {
    const double fall = t < 0.3 ? 1.0 : 0.5 + 0.5 * std::cos(std::numbers::pi * (t - 0.3) / 0.1);
    return attackDecay(t, 0.012, 0.15) * fall;
  });
  Random random(0x7e1b + std::uint64_t(kind));
  Samples breath = noise(kLength, random);
  filter(breath, Filter::BandPass, 1.5 * yelp.pitch, 2);
  shape(breath, [](double t) { return attackDecay(t, 0.005, 0.03); });
  mix(s, breath, 0.2);
  fitLength(s, kLength);
  finish(s);
  return s;
}

}  // namespace content
