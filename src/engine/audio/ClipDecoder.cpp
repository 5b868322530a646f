// Sound files into ClipData. WAV is read chunk by chunk, every size checked against what is
// left of the file; Ogg Vorbis goes to stb_vorbis (the implementation lives in libstb) once its
// page structure has been walked to the end, because stb_vorbis decodes a cut-off file up to the
// cut without complaint and we want a damaged file refused, not half a sound, and once the sizes
// in its headers have been checked (VorbisHeaders.h), which stb_vorbis takes on trust.
#define STB_VORBIS_HEADER_ONLY  // the declarations only: libstb has the decoder
#include <stb_vorbis.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/audio/ClipData.h"
#include "engine/audio/VorbisHeaders.h"

namespace engine {
namespace {

std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

bool startsWith(std::span<const std::uint8_t> bytes, std::size_t at, const char* tag) {
  const std::size_t n = std::strlen(tag);
  return bytes.size() >= at + n && std::memcmp(bytes.data() + at, tag, n) == 0;
}

bool channelsOk(int channels, std::string& error) {
  if (channels == 1 || channels == 2) return true;
  error = std::to_string(channels) + " channels (clips are mono or stereo)";
  return false;
}

bool rateOk(long long rate, std::string& error) {
  if (rate >= 1 && rate <= kMaxClipRate) return true;
  error =
      "a sample rate of " + std::to_string(rate) + " Hz (1.." + std::to_string(kMaxClipRate) + ")";
  return false;
}

// Clamped to -1..1; NaN is silence.
std::int16_t fromFloat(double value) {
  if (std::isnan(value)) return 0;
  return std::int16_t(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
}

// ---- WAV

constexpr std::uint16_t kWavPcm = 1;
constexpr std::uint16_t kWavFloat = 3;
constexpr std::uint16_t kWavExtensible = 0xFFFE;

struct WavFormat {
  std::uint16_t tag = 0;
  int channels = 0;
  std::uint32_t rate = 0;
  int blockAlign = 0;
  int bits = 0;
};

bool readFormat(std::span<const std::uint8_t> chunk, WavFormat& format, std::string& error) {
  if (chunk.size() < 16) {
    error = "a format chunk of " + std::to_string(chunk.size()) + " bytes";
    return false;
  }
  const std::uint8_t* p = chunk.data();
  format.tag = le16(p);
  format.channels = le16(p + 2);
  format.rate = le32(p + 4);
  format.blockAlign = le16(p + 12);
  format.bits = le16(p + 14);
  if (format.tag == kWavExtensible) {
    // The sub-format GUID starts with the plain format tag.
    if (chunk.size() < 40) {
      error = "an extensible format chunk of " + std::to_string(chunk.size()) + " bytes";
      return false;
    }
    format.tag = le16(p + 24);
  }
  if (!(format.tag == kWavPcm &&
        (format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32)) &&
      !(format.tag == kWavFloat && (format.bits == 32 || format.bits == 64))) {
    error = "an unsupported sample format (tag " + std::to_string(format.tag) + ", " +
            std::to_string(format.bits) + " bits)";
    return false;
  }
  if (!channelsOk(format.channels, error) || !rateOk(format.rate, error)) return false;
  if (format.blockAlign != format.channels * format.bits / 8) {
    error = "a block size of " + std::to_string(format.blockAlign) + " bytes for " +
            std::to_string(format.channels) + " × " + std::to_string(format.bits) + " bits";
    return false;
  }
  return true;
}

std::int16_t wavSample(const std::uint8_t* p, const WavFormat& format) {
  if (format.tag == kWavFloat) {
    if (format.bits == 32) {
      float value;
      std::memcpy(&value, p, sizeof value);
      return fromFloat(value);
    }
    double value;
    std::memcpy(&value, p, sizeof value);
    return fromFloat(value);
  }
  switch (format.bits) {
    case 8:
      return std::int16_t((int(p[0]) - 128) * 256);  // unsigned, centred on 128
    case 16:
      return std::int16_t(le16(p));
    default:
      // 24 and 32 bits: the top 16 bits, little-endian, so the last two bytes.
      return std::int16_t(le16(p + format.bits / 8 - 2));
  }
}

bool decodeWav(std::span<const std::uint8_t> bytes, host::ClipData& out, std::string& error) {
  // RIFF header: "RIFF", size, "WAVE". The RIFF size is not trusted (writers that stream leave it
  // wrong); the chunks are, each against the bytes that follow it.
  std::size_t at = 12;
  WavFormat format;
  bool haveFormat = false;
  std::span<const std::uint8_t> data;
  bool haveData = false;
  while (at + 8 <= bytes.size()) {
    const std::uint8_t* header = bytes.data() + at;
    const std::uint32_t size = le32(header + 4);
    at += 8;
    if (size > bytes.size() - at) {
      error = "a \"" + std::string(reinterpret_cast<const char*>(header), 4) + "\" chunk of " +
              std::to_string(size) + " bytes with " + std::to_string(bytes.size() - at) +
              " left in the file";
      return false;
    }
    const auto chunk = bytes.subspan(at, size);
    if (std::memcmp(header, "fmt ", 4) == 0) {
      if (!readFormat(chunk, format, error)) return false;
      haveFormat = true;
    } else if (std::memcmp(header, "data", 4) == 0 && !haveData) {
      data = chunk;
      haveData = true;
    }
    at += size + (size & 1);  // chunks are padded to an even size
  }
  if (!haveFormat || !haveData) {
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
  }
  const std::size_t frames = data.size() / std::size_t(format.blockAlign);
  const int width = format.bits / 8;
  out.channels = format.channels;
  out.rate = int(format.rate);
  out.samples.resize(frames * std::size_t(format.channels));
  for (std::size_t i = 0; i < out.samples.size(); ++i)
    out.samples[i] = wavSample(data.data() + i * std::size_t(width), format);
  return true;
}

// ---- Ogg Vorbis

// Walks the Ogg pages from the first byte to the last: each page must be whole, and the last one
// must close the stream. False with `error` for a file cut short or with bytes that are no page.
bool oggPagesComplete(std::span<const std::uint8_t> bytes, std::string& error) {
  constexpr std::size_t kHeader = 27;
  constexpr std::uint8_t kEndOfStream = 0x04;
  std::size_t at = 0;
  std::uint8_t lastFlags = 0;
  while (at < bytes.size()) {
    if (!startsWith(bytes, at, "OggS") || bytes.size() - at < kHeader) {
      error = "no Ogg page at byte " + std::to_string(at);
      return false;
    }
    const std::size_t segments = bytes[at + 26];
    if (bytes.size() - at - kHeader < segments) {
      error = "a cut-off Ogg page at byte " + std::to_string(at);
      return false;
    }
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += bytes[at + kHeader + i];
    const std::size_t pageSize = kHeader + segments + body;
    if (bytes.size() - at < pageSize) {
      error = "a cut-off Ogg page at byte " + std::to_string(at) + " (the file ends early)";
      return false;
    }
    lastFlags = bytes[at + 5];
    at += pageSize;
  }
  if (!(lastFlags & kEndOfStream)) {
    error = "an Ogg stream that ends without its last page (the file ends early)";
    return false;
  }
  return true;
}

bool decodeOgg(std::span<const std::uint8_t> bytes, host::ClipData& out, std::string& error) {
  if (bytes.size() > std::size_t(INT_MAX)) {
    error = "an Ogg file larger than 2 GB";
    return false;
  }
  VorbisHeaders headers;
  if (!oggPagesComplete(bytes, error) || !vorbisHeadersFit(bytes, headers, error)) return false;
  // The decoder works in memory we hand it rather than its own: on some damaged setups it
  // returns without freeing what it allocated. The memory starts at what real files need, and
  // always room for the comments (the first thing it allocates, the one failure it cannot
  // take), and grows while the decoder says it is short, up to a bound no real file comes near.
  constexpr std::size_t kFirstWorkBytes = 256 * 1024, kMaxWorkBytes = 16u << 20;
  std::vector<char> work;
  stb_vorbis* vorbis = nullptr;
  int status = VORBIS_outofmem;
  for (std::size_t size = kFirstWorkBytes + 4 * headers.commentBytes;
       !vorbis && status == VORBIS_outofmem && size <= kMaxWorkBytes; size *= 2) {
    work.resize(size);
    const stb_vorbis_alloc memory{work.data(), int(work.size())};
    vorbis = stb_vorbis_open_memory(bytes.data(), int(bytes.size()), &status, &memory);
  }
  if (!vorbis) {
    error = status == VORBIS_outofmem
                ? "a Vorbis stream whose setup needs more than " +
                      std::to_string(kMaxWorkBytes >> 20) + " MB"
                : "no Vorbis stream (decoder error " + std::to_string(status) + ")";
    return false;
  }
  const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
  bool ok = rateOk(info.sample_rate, error);
  if (ok && info.channels < 1) ok = channelsOk(info.channels, error);
  if (ok) {
    // More than two channels are folded into stereo by the decoder.
    const int channels = std::min(info.channels, 2);
    out.channels = channels;
    out.rate = int(info.sample_rate);
    constexpr int kChunkFrames = 4096;
    std::vector<short> chunk(std::size_t(kChunkFrames) * std::size_t(channels));
    for (;;) {
      const int frames = stb_vorbis_get_samples_short_interleaved(vorbis, channels, chunk.data(),
                                                                  int(chunk.size()));
      if (frames <= 0) break;
      out.samples.insert(out.samples.end(), chunk.begin(),
                         chunk.begin() + std::ptrdiff_t(frames) * channels);
    }
    const int failure = stb_vorbis_get_error(vorbis);
    if (failure != VORBIS__no_error) {
      error = "a damaged Vorbis stream (decoder error " + std::to_string(failure) + ")";
      ok = false;
    }
  }
  stb_vorbis_close(vorbis);
  return ok;
}

}  // namespace

bool decodeSound(std::span<const std::uint8_t> bytes, host::ClipData& out, std::string& error) {
  out.samples.clear();
  bool ok;
  if (startsWith(bytes, 0, "RIFF") && startsWith(bytes, 8, "WAVE"))
    ok = decodeWav(bytes, out, error);
  else if (startsWith(bytes, 0, "OggS"))
    ok = decodeOgg(bytes, out, error);
  else {
    error = "neither a WAV nor an Ogg Vorbis file";
    ok = false;
  }
  if (ok && out.samples.empty()) {
    error = "no samples";
    ok = false;
  }
  return ok;
}

}  // namespace engine
