// The game's random numbers: one generator, seeded once per run (the headless runner's --seed).
#pragma once

namespace host::random {

// A whole number in [a, b): a can come out, b never; a when b <= a.
int range(int a, int b);
// A real number in [a, b]: both ends can come out.
float range(float a, float b);
// A real number in [0, 1].
float value();

}  // namespace host::random
