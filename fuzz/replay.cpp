// Recordings (--replay), read from a file as the programs read them, and every frame's input fed
// to an input as playback feeds it, frame by frame until one does not decode. The fuzz build
// takes any checksum and build id (Recording.cpp), so that mutations reach what lies behind them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/input/Input.h"
#include "engine/replay/InputLog.h"
#include "engine/replay/Recording.h"

#include "FuzzFile.h"
#include "FuzzLog.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::writeScratch("run.tarnquil-replay", data, size);
  std::string error;
  const auto recording = engine::replay::Recording::read(file, error);
  if (!recording) return 0;
  engine::Input input;
  engine::replay::InputPlayback playback;
  for (const engine::replay::Frame& frame : recording->frames) {
    input.beginFrame();
    if (!playback.feed(recording->events(frame), input, error)) break;
    input.latch();
  }
  return 0;
}
