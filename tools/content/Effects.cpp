// The game's sound effects. Most are a few layers mixed: a noise burst for the attack (a crack, a
// scuff), a falling sine for weight (a thump), ringing partials for struck things (a ding, a
// bell, a step on metal), each with its own envelope. Times are seconds, frequencies Hz.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Recipes.h"

namespace content {

namespace {

// Noise through a filter, then under an envelope.
Samples noiseLayer(double seconds, std::uint64_t seed, Filter kind, const Curve& frequency,
                   double q, const Curve& envelope) {
  // The generator is local and seeded by the caller, so a layer depends on its arguments alone and
  // adding another layer doesn't disturb it.
  Random random(seed);
  Samples s = noise(seconds, random);
  // Filtering comes before the envelope; the other way round, the filter would smear the sharp
  // attack.
  filter(s, kind, frequency, q);
  shape(s, envelope);
  return s;
}

// For a filter that stays put: wraps the number in a constant curve and hands over to the overload
// above.
Samples noiseLayer(double seconds, std::uint64_t seed, Filter kind, double frequency, double q,
                   const Curve& envelope) {
  return noiseLayer(
      seconds, seed, kind, [frequency](double) { return frequency; }, q, envelope);
}

// A sine falling from `from` to `to` Hz with time constant `fall` s: the body of a thump.
Samples thump(double seconds, double from, double to, double fall, const Curve& envelope) {
  // With 200 to 60 Hz and a fall of 0.03 s, the pitch is 200 at the start, about 112 after 0.03 s
  // and about 67 after 0.09 s.
  Samples s =
      tone(seconds, Wave::Sine, [=](double t) { return to + (from - to) * std::exp(-t / fall); });
  shape(s, envelope);
  return s;
}

// Captures by value, since the returned curve outlives the parameters.
Curve hit(double attack, double decay) {
  return [=](double t) { return attackDecay(t, attack, decay); };
}

// 1 before `start`, falling smoothly to 0 at `end`: a long ring brought down before the cut.
double tailOff(double t, double start, double end) {
  // From 0.4 to 0.6 the factor is about 0.85 at 0.45 and 0.5 at 0.5. The two early returns also
  // stop the cosine from rising again past the end, and keep the division from being reached when
  // start equals end.
  if (t <= start) return 1;
  if (t >= end) return 0;
  return 0.5 + 0.5 * std::cos(std::numbers::pi * (t - start) / (end - start));
}

// The closing step of the sounds below. The length is set first, so that finish() works on the
// samples that are kept.
Samples finished(Samples s, double seconds) {
  fitLength(s, seconds);
  finish(s);
  return s;
}

}  // namespace

Samples pistolShot() {
  constexpr double kLength = 0.35;
  // Each noise layer gets its own seed, counted up from this one; layers with the same seed would
  // start from the same noise and not sound like separate sources.
  constexpr std::uint64_t kSeed = 0x9157;
  // The first layer sets the level that the gains of the later ones are relative to.
  Samples s = noiseLayer(kLength, kSeed, Filter::HighPass, 900, 0.7, hit(0.0005, 0.025));
  mix(s, noiseLayer(kLength, kSeed + 1, Filter::LowPass, 2500, 0.7, hit(0.001, 0.07)), 0.7);
  mix(s, thump(kLength, 200, 60, 0.03, hit(0.001, 0.05)), 0.8);
  mix(s, noiseLayer(kLength, kSeed + 2, Filter::LowPass, 900, 0.7, hit(0.01, 0.1)), 0.25);
  return finished(s, kLength);
}

// The pistol's layers with shorter decays throughout, such as 0.018 s against 0.025 for the crack,
// and a band-passed body in place of the low-passed one.
Samples rifleShot() {
  constexpr double kLength = 0.2;
  constexpr std::uint64_t kSeed = 0x21f1;
  Samples s = noiseLayer(kLength, kSeed, Filter::HighPass, 1200, 0.7, hit(0.0005, 0.018));
  mix(s, noiseLayer(kLength, kSeed + 1, Filter::BandPass, 1400, 0.8, hit(0.001, 0.035)), 0.9);
  mix(s, thump(kLength, 160, 50, 0.02, hit(0.001, 0.035)), 0.9);
  mix(s, noiseLayer(kLength, kSeed + 2, Filter::LowPass, 1200, 0.7, hit(0.005, 0.04)), 0.2);
  return finished(s, kLength);
}

Samples shotgunShot() {
  constexpr double kLength = 0.6;
  constexpr std::uint64_t kSeed = 0x5407;
  Samples s = noiseLayer(kLength, kSeed, Filter::HighPass, 700, 0.7, hit(0.0005, 0.03));
  // The cutoff closes from 3800 Hz toward 300, passing about 1590 at 0.08 s, so the blast starts
  // bright and ends as a rumble.
  mix(s,
      noiseLayer(
          kLength, kSeed + 1, Filter::LowPass,
          [](double t) { return 300 + 3500 * std::exp(-t / 0.08); }, 0.8, hit(0.001, 0.16)),
      1.2);
  mix(s, thump(kLength, 110, 38, 0.05, hit(0.002, 0.14)), 1.2);
  // The slow tail is still decaying near the end, so tailOff brings it to zero exactly at the 0.6
  // s cut.
  mix(s,
      noiseLayer(kLength, kSeed + 2, Filter::LowPass, 600, 0.7,
                 [](double t) { return attackDecay(t, 0.02, 0.2) * tailOff(t, 0.4, 0.6); }),
      0.4);
  return finished(s, kLength);
}

// The wet layer enters 5 ms after the blow, its band sliding from 1200 Hz toward 500. Each triple
// given to partials is a frequency ratio, a gain and a decay: 1.37 puts the tick's second partial
// at 5206 Hz.
Samples enemyHit() {
  constexpr double kLength = 0.25;
  constexpr std::uint64_t kSeed = 0xe4e7;
  Samples s = noiseLayer(kLength, kSeed, Filter::LowPass, 350, 0.7, hit(0.002, 0.05));
  mix(s, thump(kLength, 130, 70, 0.03, hit(0.002, 0.06)), 0.8);
  // The wet part: a narrow band of noise sliding down.
  mix(s,
      noiseLayer(
          kLength, kSeed + 1, Filter::BandPass,
          [](double t) { return 500 + 700 * std::exp(-t / 0.04); }, 3, hit(0.004, 0.04)),
      1.2, 0.005);
  // The tick on top.
  mix(s, partials(0.03, [](double) { return 3800; }, {{1, 1, 0.006}, {1.37, 0.6, 0.004}}), 0.45);
  return finished(s, kLength);
}

Samples punch() {
  constexpr double kLength = 0.2;
  constexpr std::uint64_t kSeed = 0x9a7c;
  // The thump is the base layer here, so weight leads and the noises only add the contact.
  Samples s = thump(kLength, 125, 45, 0.025, hit(0.002, 0.045));
  mix(s, noiseLayer(kLength, kSeed, Filter::LowPass, 500, 0.7, hit(0.001, 0.02)), 0.6);
  mix(s, noiseLayer(kLength, kSeed + 1, Filter::HighPass, 2000, 0.7, hit(0.0005, 0.006)), 0.15);
  return finished(s, kLength);
}

Samples purchase() {
  constexpr double kLength = 0.5;
  constexpr std::uint64_t kSeed = 0xca54;
  Samples s = noiseLayer(0.05, kSeed, Filter::HighPass, 3000, 0.7, hit(0.001, 0.012));
  // The click is only 0.05 s long; this pads it with silence to the full length before the chimes
  // go in.
  s.resize(frameCount(kLength));
  mix(s,
      partials(kLength, [](double) { return 1318.5; },
               {{1, 1, 0.12}, {2, 0.35, 0.08}, {3, 0.15, 0.05}, {4.2, 0.08, 0.03}}),
      0.8);
  // The second, higher note starts 0.1 s late and is made 0.1 s shorter, so it ends with the
  // sound.
  mix(s,
      partials(kLength - 0.1, [](double) { return 1760.0; },
               {{1, 1, 0.15}, {2, 0.3, 0.1}, {3, 0.12, 0.06}}),
      0.9, 0.1);
  return finished(s, kLength);
}

Samples pickup() {
  constexpr double kLength = 0.2;
  // Climbs from 600 Hz to 1440 in 0.12 s, by equal ratios in equal times (about 930 halfway); the
  // min then holds it there.
  auto rise = [](double t) { return 600 * std::pow(2.4, std::min(t / 0.12, 1.0)); };
  Samples s = tone(kLength, Wave::Triangle, rise);
  mix(s, tone(kLength, Wave::Sine, [&](double t) { return 2 * rise(t); }), 0.3);
  shape(s, [](double t) { return attackDecay(t, 0.004, 0.06); });
  return finished(s, kLength);
}

Samples bell() {
  constexpr double kLength = 1.2;
  constexpr std::uint64_t kSeed = 0xbe11;
  // The partials of a bell: hum, prime, minor third, fifth, nominal and above, the higher ones
  // dying sooner.
  Samples s = partials(kLength, [](double) { return 520.0; },
                       {{0.5, 0.5, 0.9},
                        {1, 1, 0.7},
                        {1.2, 0.55, 0.45},
                        {1.5, 0.4, 0.35},
                        {2, 0.5, 0.3},
                        {2.51, 0.25, 0.2},
                        {3.01, 0.2, 0.15},
                        {4.16, 0.12, 0.1}});
  // The strike itself: a burst gone within hundredths of a second, leaving the partials to ring.
  mix(s, noiseLayer(kLength, kSeed, Filter::BandPass, 3000, 1, hit(0.0005, 0.01)), 0.4);
  // The lowest partial, at 260 Hz, decays over 0.9 s and would still be heard at the cut.
  shape(s, [=](double t) { return tailOff(t, 0.85, kLength); });
  return finished(s, kLength);
}

Samples footstep(Ground ground, int variant) {
  static constexpr double kPitch[kFootstepVariants] = {0.94, 1.0, 1.07};
  // Keeps the index inside kPitch: a variant past the last gives the last one.
  const int v = std::clamp(variant, 0, kFootstepVariants - 1);
  // Grounds lie 0x100 apart, more than the largest offset added below (21, for the last crackle on
  // grass), so their layers don't share seeds.
  const std::uint64_t seed = 0x57e9 + 0x100 * std::uint64_t(ground) + std::uint64_t(v);
  Random random(seed);
  // Overall the factor lies between about 0.91 and 1.10. This is the generator's first draw; a new
  // draw put before it would change every later one.
  const double p = kPitch[v] * random.range(0.97, 1.03);
  switch (ground) {
    case Ground::Concrete: {
      constexpr double kLength = 0.18;
      Samples s = noiseLayer(kLength, seed + 1, Filter::BandPass, 1700 * p, 0.9, hit(0.002, 0.022));
      mix(s, noiseLayer(kLength, seed + 2, Filter::HighPass, 3000, 0.7, hit(0.001, 0.01)), 0.3);
      mix(s, thump(kLength, 120 * p, 85 * p, 0.02, hit(0.002, 0.03)), 0.6);
      // A second, fainter scuff, 35 to 50 ms after the first.
      mix(s, noiseLayer(0.1, seed + 3, Filter::BandPass, 2500 * p, 1, hit(0.003, 0.015)), 0.25,
          random.range(0.035, 0.05));
      return finished(s, kLength);
    }
    case Ground::Grass: {
      constexpr double kLength = 0.22;
      Samples s = noiseLayer(kLength, seed + 1, Filter::BandPass, 3500 * p, 0.6, hit(0.02, 0.05));
      mix(s, noiseLayer(kLength, seed + 2, Filter::LowPass, 250, 0.7, hit(0.005, 0.03)), 0.5);
      // Stalks snapping: a few tiny crackles scattered through the first part.
      for (int i = 0; i < 12; ++i) {
        // Two declarations fix the order of the draws. Written as arguments of mix, their order
        // would be up to the compiler, and so would the sound.
        const double at = random.range(0.0, 0.12), gain = random.range(0.2, 0.5);
        mix(s, noiseLayer(0.004, seed + 10 + i, Filter::HighPass, 4000, 0.7, hit(0.0005, 0.001)),
            gain, at);
      }
      return finished(s, kLength);
    }
    case Ground::Wood: {
      constexpr double kLength = 0.2;
      // Partials at 190, 437 and 741 Hz before the pitch factor: ratios that aren't whole numbers
      // make a knock, not a note.
      Samples s = partials(kLength, [=](double) { return 190 * p; },
                           {{1, 1, 0.05}, {2.3, 0.6, 0.03}, {3.9, 0.3, 0.02}});
      mix(s, noiseLayer(kLength, seed + 1, Filter::BandPass, 900 * p, 1.2, hit(0.001, 0.02)), 0.6);
      mix(s, thump(kLength, 100 * p, 75 * p, 0.02, hit(0.002, 0.03)), 0.4);
      return finished(s, kLength);
    }
    case Ground::Metal: {
      constexpr double kLength = 0.25;
      Samples s =
          partials(kLength, [=](double) { return 480 * p; },
                   {{1, 0.7, 0.08}, {2.76, 0.6, 0.06}, {5.4, 0.4, 0.05}, {8.9, 0.25, 0.03}});
      mix(s, noiseLayer(kLength, seed + 1, Filter::HighPass, 2500, 0.7, hit(0.001, 0.008)), 0.4);
      mix(s, thump(kLength, 140 * p, 100 * p, 0.02, hit(0.002, 0.025)), 0.4);
      // Steel rings longer than the other grounds, so the whole mix is faded over its last 0.1 s.
      shape(s, [=](double t) { return tailOff(t, 0.15, kLength); });
      return finished(s, kLength);
    }
  }
  // Reached only by a value of Ground that has no case above.
  return {};
}

Samples jump() {
  constexpr double kLength = 0.3;
  constexpr std::uint64_t kSeed = 0x1a3b;
  // The band climbs steadily from 400 to 1800 Hz, with 1100 at the middle.
  Samples s = noiseLayer(
      kLength, kSeed, Filter::BandPass, [=](double t) { return 400 + 1400 * t / kLength; }, 0.8,
      [](double t) { return hump(t, 0.28); });
  // Cloth: a brighter rustle that flutters.
  mix(s,
      noiseLayer(kLength, kSeed + 1, Filter::HighPass, 2500, 0.7,
                 [](double t) {
                   // The flutter swings between 0.2 and 1, 28 times a second, so the rustle thins
                   // out but is never cut or inverted.
                   return hump(t, 0.2) * (0.6 + 0.4 * std::sin(2 * std::numbers::pi * 28 * t));
                 }),
      0.35);
  mix(s, thump(kLength, 140, 100, 0.02, hit(0.002, 0.02)), 0.3);
  return finished(s, kLength);
}

Samples land() {
  constexpr double kLength = 0.3;
  constexpr std::uint64_t kSeed = 0x1a4d;
  Samples s = thump(kLength, 90, 40, 0.03, hit(0.002, 0.06));
  mix(s, noiseLayer(kLength, kSeed, Filter::LowPass, 450, 0.7, hit(0.002, 0.05)), 0.8);
  mix(s, noiseLayer(kLength, kSeed + 1, Filter::HighPass, 2500, 0.7, hit(0.002, 0.02)), 0.2);
  shape(s, [=](double t) { return tailOff(t, 0.22, kLength); });
  return finished(s, kLength);
}

Samples rankUp() {
  constexpr double kLength = 1.2;
  constexpr double kNotes[] = {1046.5, 1318.5, 1568.0};  // C, E, G
  // Starts from silence so that all three notes are added in the same way.
  Samples s(frameCount(kLength), 0.0);
  for (int i = 0; i < 3; ++i) {
    // Notes start at 0, 0.16 and 0.32 s, and the last rings longer. Each is made shorter by its
    // delay, so all end at 1.2 s.
    const double at = 0.16 * i, ring = i == 2 ? 0.5 : 0.35;
    const double f = kNotes[i];
    mix(s,
        partials(kLength - at, [f](double) { return f; },
                 {{1, 1, ring}, {2, 0.4, ring * 0.6}, {3, 0.18, ring * 0.35}, {4, 0.08, 0.08}}),
        1, at);
  }
  shape(s, [=](double t) { return tailOff(t, 0.9, kLength); });
  return finished(s, kLength);
}

Samples enemyDie() {
  constexpr double kLength = 0.5;
  constexpr std::uint64_t kSeed = 0xd1e5;
  // A growl sinking from 320 Hz toward 90, with a 4% wobble nine times a second.
  Samples s = tone(kLength, Wave::Saw, [](double t) {
    return (90 + 230 * std::exp(-t / 0.15)) * (1 + 0.04 * std::sin(2 * std::numbers::pi * 9 * t));
  });
  filter(s, Filter::LowPass, [](double t) { return 400 + 1400 * std::exp(-t / 0.2); });
  shape(s, [=](double t) { return attackDecay(t, 0.01, 0.2) * tailOff(t, 0.35, kLength); });
  // Mixed in after the filter and envelope above, so the burst keeps its own cutoff and its
  // sharper attack.
  mix(s, noiseLayer(kLength, kSeed, Filter::LowPass, 1500, 0.7, hit(0.001, 0.04)), 0.7);
  return finished(s, kLength);
}

}  // namespace content
