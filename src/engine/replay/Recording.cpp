/*
 * Turns a run into a flat byte stream and back. Each frame's record holds just what differs from
 * the frame before, so writer and reader both keep a running delta and wall clock, and these must
 * start out in step. Fields carry no names in the file: open and the header half of read, and
 * likewise frame and the record loop, must change together, along with the format version. One
 * checksum runs across the records from one check to the next, and the end record closes the last
 * stretch. Frames written before open or after end are ignored.
 */
#include "engine/replay/Recording.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#ifndef TARNQUIL_BUILD_ID
#define TARNQUIL_BUILD_ID "unknown"
#endif

namespace engine::replay {

namespace {

constexpr std::array<std::uint8_t, 8> kMagic{'T', 'Q', 'R', 'E', 'P', 'L', 'A', 'Y'};

// Record flags.
constexpr std::uint8_t kDeltaBits = 0x01;   // the real delta changed: f64 follows
constexpr std::uint8_t kDeltaTicks = 0x02;  // the real delta changed: whole ticks follow
constexpr std::uint8_t kWall = 0x04;        // the wall clock moved: a signed varint follows
constexpr std::uint8_t kEvents = 0x08;      // input: a length and the feeds follow
constexpr std::uint8_t kCheck = 0x10;       // the state hash and the checksum follow
constexpr std::uint8_t kEnd = 0x80;         // alone: the end record
// Leaves out kEnd on purpose: the end byte is matched whole, so 0x80 combined with any other bit
// falls through to the unknown-kind refusal.
constexpr std::uint8_t kKnownFlags = kDeltaBits | kDeltaTicks | kWall | kEvents | kCheck;

// The desktop game's deltas are whole ticks, which a varint holds in two bytes.
constexpr double kTicksPerSecond = 10000.0;

// What the reader takes at most, whatever the file says.
constexpr std::uintmax_t kMaxFileBytes = 512u << 20;
// Limits for lengths and counts read from the file, tested before they size a loop or are
// accepted. Raising what a recording may hold means raising these as well, or read refuses the
// result.
constexpr std::size_t kMaxName = 256;
constexpr std::size_t kMaxState = 1u << 20;
constexpr std::size_t kMaxScript = 16u << 20;
constexpr std::size_t kMaxStoreKey = 4096;
constexpr std::uint64_t kMaxStoreEntries = 100000;
constexpr std::uint64_t kMaxFrameEvents = 1u << 20;
constexpr std::uint64_t kMaxScreenSide = 1u << 16;
constexpr std::uint64_t kMaxModes = 1024;

// A fuzzer's mutations would almost never get past a checksum or the build id, and never reach
// the records behind them: the fuzz build reads a file whatever those say.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr bool kTrustSeals = false;
#else
constexpr bool kTrustSeals = true;
#endif

// Whether a stored checksum (or build id) stands against the one the reader works out.
template <class T>
bool sealHolds(const T& stored, const T& expected) {
  return !kTrustSeals || stored == expected;
}

// The delta as a tick count, but only if dividing the count again gives back the very same double,
// since a replay must not drift by a rounding. 0.0167 gives 167, and 167 / 10000 is 0.0167 again,
// so it is kept as ticks; 1/60 also rounds to 167 but does not come back equal, so it is stored as
// an f64. Negative, huge and NaN deltas give nullopt too.
std::optional<std::uint64_t> wholeTicks(double delta) {
  const double ticks = std::round(delta * kTicksPerSecond);
  if (ticks < 0 || ticks > 1e9 || ticks / kTicksPerSecond != delta) return std::nullopt;
  return static_cast<std::uint64_t>(ticks);
}

}  // namespace

std::string buildId() { return std::string(TARNQUIL_VERSION) + "+" + TARNQUIL_BUILD_ID; }

// Table-driven CRC-32 that can be continued: passing an earlier result as `crc` gives the checksum
// of both stretches joined. The writer relies on this to add record after record, while the reader
// runs once over the whole stretch and must get the same number.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  // Undoes the final inversion of the previous call, so that chaining works; a start value of 0
  // becomes all ones, the usual CRC-32 start.
  crc = ~crc;
  for (std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xff] ^ (crc >> 8);
  return ~crc;
}

// ---------------------------------------------------------------------------------------------
// Writing

Writer::~Writer() {
  if (file_) std::fclose(file_);
}

// A failure is remembered in good_ and not returned, so callers ask good() later. The flush after
// each call hands whole records to the system, which keeps them if the process dies, and lets
// snapshot copy the file by its path.
void Writer::write(std::span<const std::uint8_t> bytes) {
  if (!file_) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0)
    good_ = false;
}

// Starts afresh even on a writer already in use: the old file is closed without an end record, and
// the running state is reset before the new header goes out.
bool Writer::open(const std::filesystem::path& path, const Header& header, std::string& error) {
  if (file_) std::fclose(file_);
  path_ = path;
  crc_ = 0;
  // No real delta equals -1, so the first frame writes its delta. The reader refuses a first
  // record without one.
  lastDelta_ = -1;
  good_ = true;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = "cannot write the recording " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  Bytes out(kMagic.begin(), kMagic.end());
  putU8(out, kFormatVersion & 0xff);
  putU8(out, kFormatVersion >> 8);
  putText(out, header.build);
  putText(out, header.scene);
  putU32(out, header.seed);
  // Bit 0 is mobile, bit 1 is dev, so 3 means both.
  putU8(out, static_cast<std::uint8_t>((header.mobile ? 1 : 0) | (header.dev ? 2 : 0)));
  putF64(out, header.gameTime);
  putF64(out, header.realTime);
  putF64(out, header.physicsTime);
  putF32(out, header.timeScale);
  putU64(out, static_cast<std::uint64_t>(header.frame));
  putU64(out, static_cast<std::uint64_t>(header.physicsSteps));
  putU64(out, static_cast<std::uint64_t>(header.wallStart));
  putText(out, header.state);
  putVarint(out, header.store.size());
  for (const SettingsStore::Entry& e : header.store) {
    putText(out, e.key);
    // The type byte comes before the value: 1 for a float, 0 for an int. Both take four bytes, so
    // only this byte tells them apart when reading.
    if (const float* f = std::get_if<float>(&e.value)) {
      putU8(out, 1);
      putF32(out, *f);
    } else {
      putU8(out, 0);
      putU32(out, static_cast<std::uint32_t>(std::get<int>(e.value)));
    }
  }
  const ScreenState& screen = header.screen;
  // Varints are unsigned: a negative size cast as it is would become an enormous number that the
  // reader refuses as a size, so it is written as 0.
  putVarint(out, static_cast<std::uint64_t>(std::max(screen.width, 0)));
  putVarint(out, static_cast<std::uint64_t>(std::max(screen.height, 0)));
  putU8(out, screen.fullScreen ? 1 : 0);
  auto putMode = [&](const host::screen::Resolution& mode) {
    putVarint(out, static_cast<std::uint64_t>(std::max(mode.width, 0)));
    putVarint(out, static_cast<std::uint64_t>(std::max(mode.height, 0)));
    putVarint(out, static_cast<std::uint64_t>(std::max(mode.refreshRate, 0)));
  };
  putMode(screen.desktop);
  putVarint(out, screen.modes.size());
  for (const host::screen::Resolution& mode : screen.modes) putMode(mode);
  putText(out, header.script);
  // Covers everything from the magic to the script. It is worked out before its own four bytes are
  // appended.
  putU32(out, crc32(out));
  write(out);
  // The reader starts its wall clock from the header's wallStart too, so the first frame's
  // difference is taken from the same point.
  lastWall_ = header.wallStart;
  record_.reserve(256);
  if (!good_) {
    error = "cannot write the recording " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Builds the record in the reused buffer as flags, delta, wall, events, hash, checksum, each part
// after the flags only when its flag is set. A frame with the same delta and wall clock, no input
// and no check due is the single byte 0.
void Writer::frame(long frame, double realDelta, std::int64_t wall,
                   std::span<const std::uint8_t> events, std::uint32_t hash) {
  if (!file_) return;
  record_.clear();
  std::uint8_t flags = 0;
  // Holds the place of the flags, which are known only once the parts after them have been chosen.
  record_.push_back(0);
  if (realDelta != lastDelta_) {
    if (const auto ticks = wholeTicks(realDelta)) {
      flags |= kDeltaTicks;
      putVarint(record_, *ticks);
    } else {
      flags |= kDeltaBits;
      putF64(record_, realDelta);
    }
    lastDelta_ = realDelta;
  }
  if (wall != lastWall_) {
    flags |= kWall;
    // The difference can be negative when the system clock is set back; zigzag coding keeps small
    // steps either way short.
    putVarint(record_, zigzag(wall - lastWall_));
    lastWall_ = wall;
  }
  if (!events.empty()) {
    flags |= kEvents;
    putVarint(record_, events.size());
    record_.insert(record_.end(), events.begin(), events.end());
  }
  const bool check = hashDue(frame);
  if (check) {
    flags |= kCheck;
    putU32(record_, hash);
  }
  record_[0] = flags;
  // The flags must be in place by now, because the checksum covers them. It covers the state hash
  // as well, but not itself, and starts again from 0 after being written. With frames numbered
  // from 0, the check at frame 16 covers the records of frames 1 to 16.
  crc_ = crc32(record_, crc_);
  if (check) {
    putU32(record_, crc_);
    crc_ = 0;
  }
  write(record_);
}

// Changes nothing in the writer, so snapshot can close a copy while the recording goes on. The
// checksum continues from crc_, and so also seals the frames written since the last check.
Bytes Writer::endRecord(long frames, std::uint64_t hash) const {
  Bytes record;
  putU8(record, kEnd);
  putVarint(record, static_cast<std::uint64_t>(frames));
  putU64(record, hash);
  putU32(record, crc32(record, crc_));
  return record;
}

void Writer::end(long frames, std::uint64_t hash) {
  if (!file_) return;
  write(endRecord(frames, hash));
  // Closing can still report a write error, so its result counts towards good(). With file_ null,
  // later calls to frame or end do nothing.
  if (std::fclose(file_) != 0) good_ = false;
  file_ = nullptr;
}

bool Writer::snapshot(const std::filesystem::path& path, long frames, std::uint64_t hash,
                      std::string& error) const {
  // Removes the file at the target path as well, so that a half-made copy does not stay behind.
  auto fail = [&](const std::string& why) {
    error = "cannot copy the recording " + path_.string() + " to " + path.string() + ": " + why;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return false;
  };
  if (!file_ || !good_) return fail("it is not being written");
  std::error_code ec;
  std::filesystem::copy_file(path_, path, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return fail(ec.message());
  // Append mode puts the end record straight after the copied records.
  std::FILE* copy = std::fopen(path.c_str(), "ab");
  if (!copy) return fail(std::strerror(errno));
  const Bytes record = endRecord(frames, hash);
  const bool written = std::fwrite(record.data(), 1, record.size(), copy) == record.size();
  // fclose stands first in the condition so that the copy is closed after a short write too.
  if (std::fclose(copy) != 0 || !written) return fail(std::strerror(errno));
  return true;
}

// ---------------------------------------------------------------------------------------------
// Reading

std::optional<Recording> Recording::read(const std::filesystem::path& path, std::string& error) {
  const std::string name = path.string();
  auto fail = [&](const std::string& what) {
    error = name + ": " + what;
    return std::nullopt;
  };
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return fail("cannot read: " + ec.message());
  // Tested before the resize below, which allocates the whole file's size at once.
  if (size > kMaxFileBytes)
    return fail("is " + std::to_string(size) + " bytes, more than a recording holds");

  Recording rec;
  rec.bytes.resize(static_cast<std::size_t>(size));
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(rec.bytes.data()), static_cast<std::streamsize>(size)))
    return fail("cannot read: " + std::string(std::strerror(errno)));

  Cursor c(rec.bytes);
  const auto magic = c.span(kMagic.size());
  if (!c.ok() || !std::equal(magic.begin(), magic.end(), kMagic.begin()))
    return fail("not a recording (no recording's magic at its start)");
  const unsigned version = c.u8() | (unsigned(c.u8()) << 8);
  if (!c.ok()) return fail("ends inside its header");
  // The layout after this point depends on the format, so nothing further is read from another
  // one.
  if (version != kFormatVersion)
    return fail("recording format " + std::to_string(version) + ", this build reads format " +
                std::to_string(kFormatVersion));
  Header& h = rec.header;
  h.build = c.text(kMaxName);
  h.scene = c.text(kMaxName);
  h.seed = c.u32();
  const std::uint8_t flags = c.u8();
  h.mobile = flags & 1;
  h.dev = flags & 2;
  h.gameTime = c.f64();
  h.realTime = c.f64();
  h.physicsTime = c.f64();
  h.timeScale = c.f32();
  h.frame = static_cast<std::int64_t>(c.u64());
  h.physicsSteps = static_cast<std::int64_t>(c.u64());
  h.wallStart = static_cast<std::int64_t>(c.u64());
  h.state = c.text(kMaxState);
  const std::uint64_t entries = c.varint();
  if (entries > kMaxStoreEntries)
    return fail("damaged header (" + std::to_string(entries) + " store values)");
  for (std::uint64_t i = 0; i < entries && c.ok(); ++i) {
    std::string key = c.text(kMaxStoreKey);
    const std::uint8_t type = c.u8();
    if (type > 1) return fail("damaged header (a store value of unknown type)");
    if (type == 1)
      h.store.push_back({std::move(key), c.f32()});
    else
      h.store.push_back({std::move(key), static_cast<int>(c.u32())});
  }
  ScreenState& screen = h.screen;
  // Gives -1 for anything from 65536 up, and the sizes are judged together further down: 1920
  // stays 1920, 70000 becomes -1 and refuses the file.
  auto side = [&] {
    const std::uint64_t v = c.varint();
    return v < kMaxScreenSide ? static_cast<int>(v) : -1;
  };
  auto mode = [&] {
    host::screen::Resolution m;
    m.width = side();
    m.height = side();
    m.refreshRate = side();
    return m;
  };
  screen.width = side();
  screen.height = side();
  screen.fullScreen = c.u8() == 1;
  screen.desktop = mode();
  const std::uint64_t modes = c.varint();
  // Asks ok() first, so that a file cut short is reported as such and not as having too many
  // modes.
  if (c.ok() && modes > kMaxModes)
    return fail("damaged header (" + std::to_string(modes) + " screen modes)");
  for (std::uint64_t i = 0; i < modes && c.ok(); ++i) screen.modes.push_back(mode());
  auto badMode = [](const host::screen::Resolution& m) {
    return m.width < 0 || m.height < 0 || m.refreshRate < 0;
  };
  if (c.ok() && (screen.width < 0 || screen.height < 0 || badMode(screen.desktop) ||
                 std::any_of(screen.modes.begin(), screen.modes.end(), badMode)))
    return fail("damaged header (a screen size that is no size)");
  h.script = c.text(kMaxScript);
  // Taken before the checksum is read, as the checksum does not cover itself.
  const std::size_t headerEnd = c.offset();
  const std::uint32_t headerCrc = c.u32();
  if (!c.ok()) return fail("ends inside its header, or its header is damaged");
  if (!sealHolds(headerCrc, crc32(std::span(rec.bytes).first(headerEnd))))
    return fail("damaged header (its checksum does not match)");
  // Comes after the checksum, so a damaged build text is reported as damage and not as another
  // build.
  if (!sealHolds(h.build, buildId()))
    return fail("made by another build (" + h.build + "; this is " + buildId() + ")");

  // Frames. A record cut off by the end of the file ends the recording at the frame before it.
  double delta = 0;
  // Like delta, carried from record to record: a frame without the flag takes over the value of
  // the frame before.
  std::int64_t wall = h.wallStart;
  std::size_t checkedFrom = c.offset();  // where the bytes the next checksum covers start
  while (!c.atEnd()) {
    const std::size_t at = c.offset();
    const std::uint8_t f = c.u8();
    if (f == kEnd) {
      const std::uint64_t frames = c.varint();
      const std::uint64_t hash = c.u64();
      const std::size_t crcAt = c.offset();
      const std::uint32_t crc = c.u32();
      // An end record cut short counts as none: the frames are returned and endHash stays empty.
      if (!c.ok()) break;
      if (!sealHolds(crc, crc32(std::span(rec.bytes).subspan(checkedFrom, crcAt - checkedFrom))))
        return fail("damaged at byte " + std::to_string(at) +
                    " or before (a checksum does not match)");
      // The checksum shows that the bytes are unchanged; this shows that they were split into as
      // many frames as the writer counted.
      if (frames != rec.frames.size())
        return fail("damaged: its end record counts " + std::to_string(frames) +
                    " frames, it holds " + std::to_string(rec.frames.size()));
      if (!c.atEnd()) return fail("damaged: bytes after its end record");
      rec.endHash = hash;
      return rec;
    }
    if (f & ~kKnownFlags || (f & kDeltaBits && f & kDeltaTicks))
      return fail("damaged at byte " + std::to_string(at) + " (a record of unknown kind)");
    if (rec.frames.empty() && !(f & (kDeltaBits | kDeltaTicks)))
      return fail("damaged at byte " + std::to_string(at) + " (its first frame has no delta)");
    Frame frame;
    if (f & kDeltaBits) delta = c.f64();
    if (f & kDeltaTicks) delta = static_cast<double>(c.varint()) / kTicksPerSecond;
    if (f & kWall) wall += unzigzag(c.varint());
    if (f & kEvents) {
      const std::uint64_t n = c.varint();
      if (c.ok() && n > kMaxFrameEvents)
        return fail("damaged at byte " + std::to_string(at) + " (a frame of " + std::to_string(n) +
                    " bytes of input)");
      // Keeps an offset and not a pointer, so a frame's input stays valid when the Recording is
      // moved or copied.
      frame.eventsAt = c.offset();
      frame.eventsSize = c.span(n).size();
    }
    if (f & kCheck) {
      frame.hash = c.u32();
      const std::size_t crcAt = c.offset();
      const std::uint32_t crc = c.u32();
      // Leaves before comparing: in a file that ends here the checksum is incomplete, which means
      // a stopped run and not damage.
      if (!c.ok()) break;
      if (!sealHolds(crc, crc32(std::span(rec.bytes).subspan(checkedFrom, crcAt - checkedFrom))))
        return fail("damaged at byte " + std::to_string(at) +
                    " or before (a checksum does not match)");
      checkedFrom = c.offset();
    }
    // The frame is added only after this test, so a partly read one is dropped.
    if (!c.ok()) break;
    // Ticks cannot give such a value, but a raw f64 can hold a NaN, an infinity or a negative
    // number.
    if (!std::isfinite(delta) || delta < 0)
      return fail("damaged at byte " + std::to_string(at) + " (a real delta that is no duration)");
    frame.realDelta = delta;
    frame.wall = wall;
    rec.frames.push_back(frame);
  }
  return rec;
}

}  // namespace engine::replay
