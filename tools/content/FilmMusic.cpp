// The intro video's music: fourteen seconds under the flight over the level. A low pulse starts
// alone and grows louder and brighter, four chords swell in over it one after another, a noise
// rush leads into a final hit on the last chord, and that rings out to the end. Times are seconds
// from the start, frequencies Hz.
#include <algorithm>
#include <cmath>

#include "Recipes.h"

namespace content {

namespace {

constexpr double kLength = 14.0;
constexpr double kBeat = 0.75;          // s, 80 beats a minute
constexpr double kChordAt = 1.5;        // when the first chord comes in
constexpr double kChordLength = 2.625;  // s, three and a half beats each
constexpr double kHitAt = 12.0;         // the final hit, on the beat
constexpr std::uint64_t kSeed = 0xf11a;

// A note's frequency, in semitones from A 220 Hz.
double note(int semitones) { return 220.0 * std::pow(2.0, semitones / 12.0); }

// The build-up from 0 to 1 over the run up to the hit.
double build(double t) { return std::clamp(t / kHitAt, 0.0, 1.0); }

// One beat of the pulse: a soft kick and a tick of noise, louder and brighter as it builds.
Samples pulse(double at, Random& random) {
  constexpr double kSeconds = 0.6;
  const double grow = build(at);
  Samples s = tone(kSeconds, Wave::Sine, [](double t) { return 48 + 70 * std::exp(-t / 0.04); });
  shape(s, [](double t) { return attackDecay(t, 0.003, 0.16); });
  Samples tick = noise(kSeconds, random);
  filter(tick, Filter::BandPass, 900 + 2500 * grow, 1.2);
  shape(tick, [](double t) { return attackDecay(t, 0.001, 0.03); });
  mix(s, tick, 0.15 + 0.35 * grow);
  // A softer off-beat from half-way on, so the pulse seems to quicken.
  if (grow > 0.5) {
    const Samples beat = s;
    mix(s, beat, 0.7 * (grow - 0.5), kBeat / 2);
  }
  return s;
}

// A chord of saw voices, slightly detuned pairs, through a low pass that opens as the music
// builds; it swells in and fades out over its own `seconds`.
Samples chord(const int (&notes)[4], double at, double seconds) {
  Samples s;
  for (const int n : notes)
    for (const double detune : {0.997, 1.003})
      mix(s, tone(seconds, Wave::Saw, note(n) * detune), 0.25);
  const double open = 500 + 2200 * build(at);
  filter(
      s, Filter::LowPass, [=](double t) { return open + 800 * (t / seconds); }, 0.9);
  shape(s, [=](double t) {
    const double in = std::min(t / 0.6, 1.0), out = std::clamp((seconds - t) / 0.5, 0.0, 1.0);
    return in * out;
  });
  return s;
}

// The last chord struck hard: a deep boom, a crash of noise and the chord's notes ringing.
Samples hit(Random& random) {
  constexpr double kSeconds = kLength - kHitAt;
  Samples s = tone(kSeconds, Wave::Sine, [](double t) { return 40 + 90 * std::exp(-t / 0.08); });
  shape(s, [](double t) { return attackDecay(t, 0.002, 0.7); });
  Samples crash = noise(kSeconds, random);
  filter(
      crash, Filter::LowPass, [](double t) { return 600 + 7000 * std::exp(-t / 0.3); }, 0.7);
  shape(crash, [](double t) { return attackDecay(t, 0.002, 0.45); });
  mix(s, crash, 0.6);
  for (const int n : {-12, -5, 0, 3, 7, 12})
    mix(s,
        partials(kSeconds, [n](double) { return note(n); },
                 {{1, 1, 0.9}, {2, 0.4, 0.6}, {3, 0.2, 0.4}, {4, 0.1, 0.3}}),
        0.22);
  return s;
}

}  // namespace

Samples filmMusic() {
  Random random(kSeed);
  Samples s(frameCount(kLength), 0.0);
  for (double at = 0; at < kHitAt - 0.01; at += kBeat)
    mix(s, pulse(at, random), 0.5 + 0.5 * build(at), at);

  // A minor, F, C, G: the last one left hanging for the hit to answer.
  const int chords[][4] = {{-12, 0, 3, 7}, {-16, -4, 0, 3}, {-9, 3, 7, 10}, {-14, -2, 2, 5}};
  double at = kChordAt;
  for (const auto& notes : chords) {
    mix(s, chord(notes, at, kChordLength + 0.4), 0.25 + 0.35 * build(at), at);
    at += kChordLength;
  }

  // The rush into the hit: noise rising in pitch and level over the last two beats.
  constexpr double kRush = 2 * kBeat;
  Samples rush = noise(kRush, random);
  filter(
      rush, Filter::BandPass, [](double t) { return 400 * std::pow(20.0, t / kRush); }, 1.5);
  shape(rush, [](double t) { return std::pow(t / kRush, 2.0); });
  mix(s, rush, 0.5, kHitAt - kRush);

  mix(s, hit(random), 0.75, kHitAt);
  fitLength(s, kLength);
  finish(s);
  return s;
}

}  // namespace content
