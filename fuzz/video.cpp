// Video containers through the FFmpeg wrapper the video player uses: the bytes are written to a
// regular file (the wrapper allows the file protocol only), opened, then decoded toward a rising
// clock with its pictures converted and its sound taken, rewound once and decoded again, as a
// looping player does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/TextureData.h"
#include "engine/video/VideoStream.h"

#include "FuzzFile.h"
#include "FuzzLog.h"

namespace {

class TakeAllSound : public engine::SoundSink {
 public:
  bool wantsSound() const override { return true; }
  void pushSound(const std::int16_t* samples, int frames, double, double) override {
    volatile std::int16_t last = frames > 0 ? samples[2 * frames - 1] : 0;
    (void)last;
  }
  void endOfSound() override {}
};

// Steps of the clock per pass, and how far each goes: enough for a short clip to end.
constexpr int kSteps = 40;
constexpr double kStep = 0.1;  // s

bool play(engine::VideoStream& stream, host::TextureData& texture, TakeAllSound& sink) {
  std::string reason;
  for (int i = 1; i <= kSteps && !stream.finished(); ++i)
    if (!stream.advance(i * kStep, &sink, reason) || !stream.takePicture(texture, reason))
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzz::writeScratch("video", data, size);
  std::string reason;
  auto stream = engine::VideoStream::open(file.string(), reason);
  if (!stream) return 0;
  // The player's texture has the video's size.
  host::TextureData texture;
  texture.width = stream->width();
  texture.height = stream->height();
  texture.pixels.assign(std::size_t(texture.width) * std::size_t(texture.height) * 4, 0);
  TakeAllSound sink;
  if (play(*stream, texture, sink) && stream->rewind(reason)) play(*stream, texture, sink);
  return 0;
}
