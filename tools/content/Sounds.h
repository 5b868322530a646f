// Sound synthesis for the game's effects: sounds are runs of samples at one fixed rate, built by
// generating tones and noise, shaping them with envelopes, filtering them and mixing them
// together, then made ready to save (faded at both ends and brought to one peak level). Times
// are in seconds from a sound's start, frequencies in Hz, levels in dB relative to full scale.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "Random.h"

namespace content {

constexpr int kSampleRate = 22050;  // Hz
constexpr double kPeakDb = -3.0;    // dBFS, the loudest sample of every finished sound

using Samples = std::vector<double>;  // at kSampleRate, nominally −1..1
using Curve = std::function<double(double t)>;

// Whole samples in `seconds`.
std::size_t frameCount(double seconds);

enum class Wave { Sine, Triangle, Saw, Square };
// The wave at a point of its cycle (only the fractional part of `cycles` counts), −1..1.
double waveAt(Wave wave, double cycles);

// A tone `seconds` long whose frequency follows `frequency(t)`.
Samples tone(double seconds, Wave wave, const Curve& frequency);
Samples tone(double seconds, Wave wave, double frequency);
// A sum of sine partials, each at ratio × frequency(t) with its own level and decay time
// constant (s): the ringing of struck things.
struct Partial {
  double ratio = 1, level = 1, decay = 0.1;
};
Samples partials(double seconds, const Curve& frequency, const std::vector<Partial>& list);
// White noise, −1..1.
Samples noise(double seconds, Random& random);

// Multiplies every sample by envelope(t).
void shape(Samples& samples, const Curve& envelope);
// Rises linearly over `attack` s, then falls away exponentially with time constant `decay` s.
double attackDecay(double t, double attack, double decay);
// 0 at both ends and 1 in the middle of `length` s, a raised-cosine hump.
double hump(double t, double length);

enum class Filter { LowPass, HighPass, BandPass };
// Second-order filtering; the corner (or centre) frequency may move with time. A circular pass
// filters a loop as if it had been playing already, so its end still joins its start.
enum class Pass { Once, Circular };
void filter(Samples& samples, Filter kind, const Curve& frequency, double q = 0.707,
            Pass pass = Pass::Once);
void filter(Samples& samples, Filter kind, double frequency, double q = 0.707,
            Pass pass = Pass::Once);

// Adds `other` × gain into `into` from `at` s on, lengthening `into` if needed.
void mix(Samples& into, const Samples& other, double gain = 1, double at = 0);
// Cuts or pads with silence to `seconds`.
void fitLength(Samples& samples, double seconds);

// Scales the sound so that its loudest sample sits at `peakDb` (a silent sound stays silent).
void normalise(Samples& samples, double peakDb = kPeakDb);
// A one-shot ready to save: short fades at both ends, so nothing clicks, then normalised.
void finish(Samples& samples);

// A voice that loops seamlessly: frequency and amplitude curves must repeat every `seconds`
// (build them from whole cycles of 1/seconds); the voice's phase is bent to make whole cycles
// over the loop, so that the last sample leads into the first.
struct LoopVoice {
  double seconds = 1;
  Curve frequency;                // Hz
  Curve amplitude;                // 0..1
  std::vector<double> harmonics;  // level of harmonic 1, 2, 3 …
};
Samples loopVoice(const LoopVoice& voice);

}  // namespace content
