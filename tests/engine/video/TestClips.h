// Small test videos written with FFmpeg's own encoders and muxers: a picture of one solid colour
// per second (with a green band across its top rows, so a test sees which way up it landed) and
// optionally a tone (440 Hz, or rising from there), in the container the file name's extension
// picks.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace videotest {

enum class VideoCodec { None, Mpeg4, Mjpeg };
enum class AudioCodec { None, Aac, Vorbis };

struct Rgb {
  int r, g, b;  // 0..255
};

inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kGreen{0, 255, 0};

struct ClipSpec {
  VideoCodec video = VideoCodec::Mpeg4;
  AudioCodec audio = AudioCodec::None;
  int width = 64, height = 48;  // pixels
  int fps = 10;
  std::vector<Rgb> seconds{kRed, kBlue};  // one colour per second of video
  int bandRows = 8;                       // green rows at the top of every picture
  int sampleRate = 44100;                 // Hz
  double toneRise = 0;                    // Hz per second the tone's pitch rises from 440 Hz
};

// Writes the clip to `file`; an empty string on success, else what failed.
std::string writeClip(const std::filesystem::path& file, const ClipSpec& spec);

// Keeps the first `share` of the file's bytes.
void cutFile(const std::filesystem::path& file, double share);

}  // namespace videotest
