// tarnquil-sim: the game headless, for tests, benchmarks and automation (see SimRunner.h).
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/SimRunner.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int status = app::simMain(args, std::cout, std::cerr);
  // Flushed here rather than left to exit: under the sanitizers, output still buffered when
  // their reports run can be lost.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  return status;
}
