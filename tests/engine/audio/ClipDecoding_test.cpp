// Clips from files: the WAV sample formats, the Ogg Vorbis fixture, and damaged or unsuitable
// files, which give an empty clip and one log line naming the file however often they are asked
// for.
#include <algorithm>

#include "engine/platform/FileBytes.h"

#include "AudioTestSupport.h"
#include "NotRegularFiles.h"

namespace audiotest {
namespace {

class ClipDecodingTest : public AudioTest {};

struct WavCase {
  const char* name;
  WavSpec spec;
};

TEST_F(ClipDecodingTest, WavSampleFormatsChannelsAndRatesDecode) {
  const WavCase cases[] = {
      {"u8-mono-8k", {1, 8000, 8}},
      {"s16-mono-22k", {1, 22050, 16}},
      {"s16-stereo-44k", {2, 44100, 16}},
      {"s24-stereo-48k", {2, 48000, 24}},
      {"s32-mono-11k", {1, 11025, 32}},
      {"f32-stereo-32k", {2, 32000, 32, true}},
      {"f64-mono-16k", {1, 16000, 64, true}},
      {"s16-stereo-96k-extensible", {2, 96000, 16, false, true}},
      {"f32-mono-44k-extensible", {1, 44100, 32, true, true}},
  };
  // Known values at known places: the first frame is 0.5 (left) and -0.25 (right), then a tone.
  for (const WavCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> samples = tone(c.spec, 0.25);
    samples[0] = 0.5;
    if (c.spec.channels == 2) samples[1] = -0.25;
    const host::AudioClip clip =
        host::AudioClip::load(sound(std::string(c.name) + ".wav", wavBytes(c.spec, samples)));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip.channels(), c.spec.channels);
    EXPECT_EQ(clip.frequency(), c.spec.rate);
    EXPECT_EQ(clip.samples(), std::lround(0.25 * c.spec.rate));
    EXPECT_NEAR(clip.length(), 0.25f, 1e-4f);
    const auto& pcm = clip.data()->samples;
    // 8-bit keeps 8 bits of the value; the others are exact to the 16-bit step.
    const int tolerance = c.spec.bits == 8 ? 256 : 2;
    EXPECT_NEAR(pcm[0], 16384, tolerance);
    if (c.spec.channels == 2) {
      EXPECT_NEAR(pcm[1], -8192, tolerance);
    }
    const std::size_t later = std::size_t(c.spec.channels) * 7;  // frame 7 of the tone
    EXPECT_NEAR(pcm[later], samples[later] * 32767, tolerance);
    EXPECT_EQ(testsupport::logLinesContaining(c.name), 0);
  }
}

TEST_F(ClipDecodingTest, ExtremeSampleValuesMapToTheFullRange) {
  const WavSpec u8{1, 8000, 8};
  host::AudioClip clip = host::AudioClip::load(sound("u8.wav", [&] {
    std::vector<std::uint8_t> bytes = wavBytes(u8, {0.0, 0.0, 0.0, 0.0});
    bytes[bytes.size() - 4] = 0;    // the lowest 8-bit value
    bytes[bytes.size() - 3] = 255;  // the highest
    return bytes;
  }()));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip.data()->samples, (std::vector<std::int16_t>{-32768, 32512, 0, 0}));

  const WavSpec f32{1, 8000, 32, true};
  clip = host::AudioClip::load(sound("f32.wav", wavBytes(f32, {2.0, -3.0, NAN, -1.0})));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip.data()->samples, (std::vector<std::int16_t>{32767, -32767, 0, -32767}));
}

TEST_F(ClipDecodingTest, AClipIsDecodedOncePerPath) {
  const host::Asset asset = toneClip("once.wav", 0.1);
  const host::AudioClip first = host::AudioClip::load(asset);
  const host::AudioClip second = host::AudioClip::load(asset);
  EXPECT_TRUE(first == second);
  EXPECT_EQ(first.data().get(), second.data().get());
  EXPECT_TRUE(first.asset() == asset);
}

TEST_F(ClipDecodingTest, TheOggFixtureDecodes) {
  std::filesystem::copy_file(fixtures() / "sounds" / "tone.ogg", assets() / "tone.ogg");
  const host::AudioClip clip = host::AudioClip::load(host::Asset("tone.ogg"));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip.channels(), 2);
  EXPECT_EQ(clip.frequency(), 22050);
  EXPECT_EQ(clip.samples(), 11025);  // 0.5 s
  // A 440 Hz tone, the same on both sides.
  const auto& pcm = clip.data()->samples;
  int peak = 0;
  for (std::size_t i = 4000; i < 8000; ++i) peak = std::max(peak, std::abs(int(pcm[i])));
  EXPECT_NEAR(peak, 16384, 2000);  // written at half of full scale
  EXPECT_EQ(pcm[5000], pcm[5001]);
}

std::vector<std::uint8_t> withByte(std::vector<std::uint8_t> bytes, std::size_t at,
                                   std::uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// The Ogg file with its comment count set beyond what its comment header holds, and on request
// its first page moved to another stream.
std::vector<std::uint8_t> withCommentCount(std::vector<std::uint8_t> ogg, bool otherStream) {
  const std::string header = "\x03vorbis";
  const std::size_t at =
      std::size_t(std::search(ogg.begin(), ogg.end(), header.begin(), header.end()) - ogg.begin());
  const std::size_t vendor = ogg[at + 7] | std::size_t(ogg[at + 8]) << 8;
  for (std::size_t i = 0; i < 4; ++i) ogg[at + 11 + vendor + i] = i < 3 ? 0xff : 0x7f;
  if (otherStream) ogg[14] ^= 1;  // the first page's stream serial number
  return ogg;
}

TEST_F(ClipDecodingTest, DamagedOrUnsuitableFilesGiveAnEmptyClipAndOneLogLine) {
  const WavSpec mono;
  const std::vector<std::uint8_t> wav = wavBytes(mono, tone(mono, 0.1));
  const std::size_t fmtAt = 20, dataSizeAt = 40;  // a plain 16-byte format chunk
  const std::vector<std::uint8_t> ogg = readFile(fixtures() / "sounds" / "tone.ogg");
  ASSERT_GT(ogg.size(), 4000u);
  struct Bad {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  };
  const std::vector<Bad> cases = {
      {"cut-data.wav", cut(wav, wav.size() - 100), "left in the file"},
      {"data-size-huge.wav", withByte(wav, dataSizeAt + 3, 0xFF), "left in the file"},
      {"fmt-size-huge.wav", withByte(wav, 16 + 3, 0x7F), "left in the file"},
      {"no-fmt.wav", withByte(wav, 12, 'X'), "no format chunk"},
      {"header-only.wav", cut(wav, 36), "no data chunk"},
      {"three-channels.wav", withByte(wav, fmtAt + 2, 3), "3 channels"},
      {"zero-rate.wav",
       [&] {
         auto b = wav;
         for (int i = 4; i < 8; ++i) b[fmtAt + std::size_t(i)] = 0;
         return b;
       }(),
       "sample rate of 0"},
      {"adpcm.wav", withByte(wav, fmtAt, 2), "unsupported sample format"},
      {"bad-block.wav", withByte(wav, fmtAt + 12, 3), "block size"},
      {"no-samples.wav", wavBytes(mono, {}), "no samples"},
      {"empty.wav", {}, "neither a WAV nor an Ogg"},
      {"text.ogg", {'h', 'e', 'l', 'l', 'o'}, "neither a WAV nor an Ogg"},
      {"cut-mid-page.ogg", cut(ogg, 4000), "cut-off Ogg page"},
      {"cut-at-page.ogg", cut(ogg, 3690), "ends without its last page"},
      {"cut-in-header.ogg", cut(ogg, 40), "cut-off Ogg page"},
      {"not-vorbis.ogg", withByte(ogg, 29, 'x'), "no Vorbis stream"},
      // A codebook of 2^22 entries in the setup header, which the decoder gave up on without
      // freeing what it had allocated for it (the sanitize build's leak check saw that).
      {"huge-codebook.ogg", withByte(withByte(withByte(ogg, 2271, 0xC8), 2555, 0x35), 3832, 0x32),
       "a Vorbis codebook of 4194929 entries"},
      // More comments than the header holds: the decoder failed to allocate the list and then
      // walked it. It reads the headers whatever stream their pages name, and so must the check.
      {"comment-count.ogg", withCommentCount(ogg, false), "a damaged Vorbis comment header"},
      {"comment-count-other-stream.ogg", withCommentCount(ogg, true),
       "a damaged Vorbis comment header"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    const host::Asset asset = sound(c.name, c.bytes);
    EXPECT_FALSE(host::AudioClip::load(asset));
    EXPECT_FALSE(host::AudioClip::load(asset));  // asked again: no second line
    EXPECT_EQ(testsupport::logLinesContaining(c.name), 1);
    for (const auto& line : engine::Log::instance().lines()) {
      if (line.text.find(c.name) != std::string::npos) {
        EXPECT_NE(line.text.find(c.reason), std::string::npos) << line.text;
      }
    }
  }
}

TEST_F(ClipDecodingTest, MissingFilesAndPathsOutsideTheAssetsGiveAnEmptyClip) {
  toneClip("real.wav", 0.1);
  writeFile(folder() / "outside.wav", readFile(assets() / "sounds" / "real.wav"));
  EXPECT_FALSE(host::AudioClip::load(host::Asset("sounds/missing.wav")));
  EXPECT_EQ(testsupport::logLinesContaining("missing.wav: cannot open: No such file or directory"),
            1);
  EXPECT_FALSE(host::AudioClip::load(host::Asset("../outside.wav")));
  EXPECT_EQ(testsupport::logLinesContaining("stay inside the assets folder"), 1);
  EXPECT_FALSE(host::AudioClip::load(host::Asset()));
  const host::AudioClip none;
  EXPECT_EQ(none.length(), 0.0f);
  EXPECT_EQ(none.channels(), 0);
  EXPECT_TRUE(none.asset().empty());
}

TEST_F(ClipDecodingTest, PipesDevicesAndOversizedFilesGiveAnEmptyClipWithoutBeingRead) {
  for (const auto& c : testsupport::makeNotRegularFiles(assets() / "sounds", "sound", ".wav",
                                                        engine::files::kSound.maxBytes)) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(host::AudioClip::load(host::Asset("sounds/" + c.path.filename().string())));
    EXPECT_EQ(testsupport::logLinesContaining(c.path.filename().string() + ": " + c.reason), 1);
  }
}

}  // namespace
}  // namespace audiotest
