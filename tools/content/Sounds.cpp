// The synthesis tools. Filters are the usual second-order sections (direct form I), with their
// coefficients worked out again at every sample so that a sweep moves smoothly.
#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace content {

namespace {

// Sounds are arrays of doubles at one fixed rate: tone, partials, noise and loopVoice create them,
// while shape, filter, mix, fitLength and normalise change them in place. Curves are sampled in
// seconds from the array's start. Oscillators add up cycles sample by sample instead of
// multiplying frequency by time, so a moving pitch never makes the phase jump. finish comes last
// for a one-shot; its fades would break a loop's join, so loopVoice only normalises.
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kNyquist = kSampleRate / 2.0;  // Hz
constexpr double kFadeInSeconds = 0.002;
constexpr double kFadeOutSeconds = 0.010;

double timeAt(std::size_t i) { return double(i) / kSampleRate; }

double rampBetween(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// 1 well below the Nyquist frequency, 0 at it: partials fade out instead of folding back.
double belowNyquist(double frequency) {
  // At this sample rate the fade starts at 8820 Hz and reaches silence near 10474 Hz, a little
  // short of the 11025 Hz limit.
  return 1 - rampBetween(0.8 * kNyquist, 0.95 * kNyquist, frequency);
}

}  // namespace

std::size_t frameCount(double seconds) {
  // A negative time counts as 0; converted directly to an unsigned size it would be no usable
  // length.
  return std::size_t(std::llround(std::max(seconds, 0.0) * kSampleRate));
}

double waveAt(Wave wave, double cycles) {
  // Using floor keeps negative phases in 0..1 too: -0.25 becomes 0.75.
  const double f = cycles - std::floor(cycles);
  switch (wave) {
    case Wave::Sine:
      return std::sin(kTwoPi * f);
    case Wave::Triangle:
      // Triangle and saw are arranged to start at 0 like the sine, so a tone begins without a
      // step; the triangle peaks at a quarter cycle and bottoms out at three quarters.
      return f < 0.25 ? 4 * f : f < 0.75 ? 2 - 4 * f : 4 * f - 4;
    case Wave::Saw:
      return f < 0.5 ? 2 * f : 2 * f - 2;
    case Wave::Square:
      return f < 0.5 ? 1 : -1;
  }
  return 0;
}

Samples tone(double seconds, Wave wave, const Curve& frequency) {
  Samples out(frameCount(seconds));
  double cycles = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = waveAt(wave, cycles);
    // The phase advances after the sample is written, so the first sample is at phase 0.
    cycles += frequency(timeAt(i)) / kSampleRate;
  }
  return out;
}

Samples tone(double seconds, Wave wave, double frequency) {
  return tone(seconds, wave, [frequency](double) { return frequency; });
}

Samples partials(double seconds, const Curve& frequency, const std::vector<Partial>& list) {
  Samples out(frameCount(seconds));
  std::vector<double> cycles(list.size(), 0.0);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = timeAt(i);
    const double base = frequency(t);
    // A one-millisecond ramp, about 22 samples, softens the onset of all partials together.
    const double attack = std::min(t / 0.001, 1.0);
    double sum = 0;
    for (std::size_t p = 0; p < list.size(); ++p) {
      const double f = base * list[p].ratio;
      sum += list[p].level * std::exp(-t / list[p].decay) * belowNyquist(f) *
             std::sin(kTwoPi * cycles[p]);
      cycles[p] += f / kSampleRate;
      // Dropping whole cycles changes nothing in the sine and keeps the phase small, so precision
      // does not fade over long sounds.
      cycles[p] -= std::floor(cycles[p]);
    }
    out[i] = attack * sum;
  }
  return out;
}

Samples noise(double seconds, Random& random) {
  Samples out(frameCount(seconds));
  // One number is drawn per sample, so changing the length also changes whatever the caller draws
  // from the same stream afterwards.
  for (double& s : out) s = random.signedUnit();
  return out;
}

void shape(Samples& samples, const Curve& envelope) {
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] *= envelope(timeAt(i));
}

double attackDecay(double t, double attack, double decay) {
  if (t < 0) return 0;
  // An attack of 0 skips this division and starts at full level.
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

double hump(double t, double length) {
  if (t <= 0 || t >= length) return 0;
  return 0.5 - 0.5 * std::cos(kTwoPi * t / length);
}

void filter(Samples& samples, Filter kind, const Curve& frequency, double q, Pass pass) {
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  // The filter's state lives outside this lambda, so a second run carries on from where the first
  // ended.
  auto run = [&](bool keep) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // Keeping the frequency between 10 Hz and 9922.5 Hz holds w strictly between 0 and pi, so
      // alpha stays positive for any positive q and the section cannot run away.
      const double f = std::clamp(frequency(timeAt(i)), 10.0, 0.45 * kSampleRate);
      const double w = kTwoPi * f / kSampleRate;
      const double cosW = std::cos(w), alpha = std::sin(w) / (2 * q);
      double b0, b1, b2;
      switch (kind) {
        case Filter::LowPass:
          b0 = b2 = (1 - cosW) / 2;
          b1 = 1 - cosW;
          break;
        case Filter::HighPass:
          b0 = b2 = (1 + cosW) / 2;
          b1 = -(1 + cosW);
          break;
        default:  // band pass, 0 dB at the centre
          b0 = alpha;
          b1 = 0;
          b2 = -alpha;
          break;
      }
      const double a0 = 1 + alpha, a1 = -2 * cosW, a2 = 1 - alpha;
      const double x = samples[i];
      const double y = (b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) / a0;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      // The settling run leaves the samples alone, so the second run filters the original input
      // and not an already filtered one.
      if (keep) samples[i] = y;
    }
  };
  // The first time round only settles the filter's state at the loop's end.
  if (pass == Pass::Circular) run(false);
  run(true);
}

void filter(Samples& samples, Filter kind, double frequency, double q, Pass pass) {
  filter(
      samples, kind, [frequency](double) { return frequency; }, q, pass);
}

void mix(Samples& into, const Samples& other, double gain, double at) {
  const std::size_t start = frameCount(at);
  // The target only ever grows; a short sound mixed into a long one leaves the tail as it was.
  // Sums may pass 1 until normalise brings them down.
  if (into.size() < start + other.size()) into.resize(start + other.size(), 0.0);
  for (std::size_t i = 0; i < other.size(); ++i) into[start + i] += gain * other[i];
}

void fitLength(Samples& samples, double seconds) { samples.resize(frameCount(seconds), 0.0); }

void normalise(Samples& samples, double peakDb) {
  double peak = 0;
  for (double s : samples) peak = std::max(peak, std::abs(s));
  // Silence has no peak to divide by.
  if (peak <= 0) return;
  // For -3 dB the target is about 0.708, so a peak of 0.5 gets a gain of about 1.42.
  const double gain = std::pow(10.0, peakDb / 20) / peak;
  for (double& s : samples) s *= gain;
}

void finish(Samples& samples) {
  // Capping both fades at the sound's length keeps very short sounds in bounds; their fades then
  // overlap.
  const std::size_t in = std::min(frameCount(kFadeInSeconds), samples.size());
  const std::size_t out = std::min(frameCount(kFadeOutSeconds), samples.size());
  // Only the rising half of the hump is used, from exactly 0 at the outermost sample to almost 1.
  for (std::size_t i = 0; i < in; ++i) samples[i] *= hump(0.5 * double(i) / in, 1.0);
  for (std::size_t i = 0; i < out; ++i)
    samples[samples.size() - 1 - i] *= hump(0.5 * double(i) / out, 1.0);
  // Normalising follows the fades because they can lower the loudest sample.
  normalise(samples);
}

Samples loopVoice(const LoopVoice& voice) {
  const std::size_t n = frameCount(voice.seconds);
  Samples out(n);
  if (n == 0) return out;
  std::vector<double> frequency(n);
  double total = 0;  // cycles over the loop
  for (std::size_t i = 0; i < n; ++i) {
    // Frequencies are stored in a first pass because the stretch depends on their total.
    frequency[i] = voice.frequency(timeAt(i));
    total += frequency[i] / kSampleRate;
  }
  // Stretching every frequency by the same small factor turns the cycles into a whole number.
  const double stretch = total > 0 ? std::max(1.0, std::round(total)) / total : 1.0;
  double cycles = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double f = frequency[i] * stretch;
    double sum = 0;
    for (std::size_t h = 0; h < voice.harmonics.size(); ++h) {
      const double k = double(h + 1);
      // Harmonics share one phase, so when the fundamental completes whole cycles over the loop,
      // each multiple does too and all of them join.
      sum += voice.harmonics[h] * belowNyquist(k * f) * std::sin(kTwoPi * k * cycles);
    }
    out[i] = voice.amplitude(timeAt(i)) * sum;
    cycles += f / kSampleRate;
  }
  normalise(out);
  return out;
}

}  // namespace content
