/*
 * Turns command-line arguments into option structs for two programs, and holds their usage and
 * version texts. Each parser runs an ArgReader from option to option, tries the shared options
 * first and then its own, and reads the value through the reader method that checks its form. Any
 * fault throws OptionError with a message made for the user, so a returned struct has passed every
 * check. Rules that join several options are tested after the loop, so the order of the arguments
 * does not matter to them. An option given twice keeps the later value, except for timed
 * screenshots, which add up.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/SceneLoader.h"
#include "engine/json/JsonDocument.h"

#ifndef TARNQUIL_BUILD_ID
// Has to be a string literal, because versionLine joins it to its neighbours at compile time.
#define TARNQUIL_BUILD_ID "unknown"
#endif

namespace app {

namespace {

using engine::json::quote;

// Walks the arguments one option at a time; an option's value is either glued on with '=' or
// the next argument.
class ArgReader {
 public:
  // Holds a view of the arguments, not a copy, so they must outlive the reader.
  explicit ArgReader(std::span<const std::string> args) : args_(args) {}

  // Moves to the next option; false after the last.
  bool next() {
    if (index_ >= args_.size()) return false;
    const std::string& arg = args_[index_++];
    // A stray word is refused here, and so is the value of an option that takes none: in "--mobile
    // yes" the "yes" is never consumed and turns up as the next argument.
    if (!arg.starts_with("--") || arg == "--")
      throw OptionError("unexpected argument " + quote(arg));
    const std::size_t equals = arg.find('=');
    // Without '=' the position is npos and substr takes the whole argument. Only the first '='
    // splits, so "--store=a=b" gives the value "a=b".
    name_ = arg.substr(0, equals);
    // Cleared for each option, or one without '=' would take over the value of an earlier one.
    // "--store=" still counts as having a value, an empty one.
    glued_.reset();
    if (equals != std::string::npos) glued_ = arg.substr(equals + 1);
    return true;
  }

  const std::string& name() const { return name_; }

  // The current option's value. A following "--something" is taken as a forgotten value
  // rather than swallowed, so "--scene --frames 10" does not load a scene called "--frames".
  std::string value() {
    // A glued value is taken whatever it looks like, so '=' is the way to pass one that begins
    // with "--".
    if (glued_) return last_ = *glued_;
    // Only a double dash counts as the next option, so in "--frames -5" the -5 is read as the
    // value and the range check can name it.
    if (index_ >= args_.size() || args_[index_].starts_with("--"))
      throw OptionError(name_ + " needs a value");
    return last_ = args_[index_++];
  }

  // The text of the last value read, for messages about what it means.
  const std::string& lastValue() const { return last_; }

  // For options that take none.
  void flag() {
    // Only a glued value can be seen from here; a separate word after the flag is left for next()
    // to refuse.
    if (glued_) throw OptionError(name_ + " takes no value");
  }

  // Checks only that there is a name; whether the file or folder exists is not looked at.
  std::filesystem::path path() {
    std::string text = value();
    if (text.empty()) throw OptionError(name_ + " needs a file or folder name");
    return text;
  }

  // Checked here, before it is ever part of a path.
  std::string scene() {
    std::string name = value();
    if (!engine::validAssetName(name))
      throw OptionError("invalid scene name " + quote(name) +
                        " (letters, digits, spaces, '_', '-' and '.', not starting with '.')");
    return name;
  }

  template <class Int>
  Int whole(Int min, Int max) {
    const std::string text = value();
    // Read as long long, so that the limits of both a 32-bit unsigned seed and a long frame count
    // can be compared without wrapping.
    long long number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars stops at the first character it cannot use, so "10x" parses as 10 and is caught
    // only by the end not being reached. A leading '+' or space is refused as well.
    if (text.empty() || error == std::errc::invalid_argument || end != text.data() + text.size())
      throw OptionError(name_ + " takes a whole number, got " + quote(text));
    // The overflow test cannot be dropped in favour of the range: on overflow from_chars leaves
    // number at 0, which would pass for an option whose minimum is 0.
    if (error == std::errc::result_out_of_range || number < min || number > max)
      throw OptionError(name_ + " is between " + std::to_string(min) + " and " +
                        std::to_string(max) + ", got " + text);
    return static_cast<Int>(number);
  }

  double real() {
    const std::string text = value();
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars also accepts "inf" and "nan", which no option can use, so a finite result is
    // asked for separately.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(number))
      throw OptionError(name_ + " takes a number, got " + quote(text));
    return number;
  }

  [[noreturn]] void unknown() const { throw OptionError("unknown option " + quote(name_)); }

 private:
  std::span<const std::string> args_;
  std::size_t index_ = 0;
  std::string name_;
  std::optional<std::string> glued_;
  std::string last_;
};

GameOptions::Size windowSize(const std::string& text) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos)
    throw OptionError("--windowed takes WIDTHxHEIGHT in pixels, e.g. 1280x720, got " + quote(text));
  // Reads one side and demands that all of it is used. "1280x720x2" splits at the first 'x' and
  // fails on "720x2"; "1280x" leaves an empty second side and fails too.
  auto side = [&](std::string_view part) {
    int number = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), number);
    if (part.empty() || error != std::errc() || end != part.data() + part.size() || number < 1 ||
        number > 16384)
      throw OptionError("--windowed takes WIDTHxHEIGHT in pixels (1 to 16384 each), got " +
                        quote(text));
    return number;
  };
  const std::string_view all(text);
  return {side(all.substr(0, x)), side(all.substr(x + 1))};
}

// "SECONDS:FILE", e.g. "2.5:early.png".
GameOptions::TimedScreenshot timedScreenshot(const std::string& text) {
  // The first colon splits, so the file name may hold colons of its own.
  const std::size_t colon = text.find(':');
  const std::string_view all(text);
  double seconds = 0;
  // Without a colon this is the whole text; it may parse as a number, but the check below refuses
  // it for the missing colon.
  const std::string_view time = all.substr(0, std::min(colon, text.size()));
  const auto [end, error] = std::from_chars(time.data(), time.data() + time.size(), seconds);
  // The npos test must stay first, since colon + 1 would wrap to 0 for it. The second test refuses
  // "2.5:", which names no file.
  if (colon == std::string::npos || colon + 1 == text.size() || time.empty() ||
      error != std::errc() || end != time.data() + time.size() || !std::isfinite(seconds) ||
      seconds < 0)
    throw OptionError(
        "--screenshot-at takes SECONDS:FILE with SECONDS 0 or more, e.g. 2.5:a.png, "
        "got " +
        quote(text));
  return {seconds, std::filesystem::path(text.substr(colon + 1))};
}

// The options both programs take; true when `name` was one of them.
template <class Options>
bool readShared(ArgReader& reader, const std::string& name, Options& options) {
  // A template, so both option structs must have these fields under the same names.
  if (name == "--scene") {
    options.scene = reader.scene();
  } else if (name == "--mobile") {
    reader.flag();
    options.mobile = true;
  } else if (name == "--dev") {
    reader.flag();
    options.dev = true;
  } else if (name == "--help") {
    reader.flag();
    options.help = true;
  } else if (name == "--version") {
    reader.flag();
    options.version = true;
  } else {
    // Nothing has been read from the reader at this point, so the caller can go on to try the name
    // against its own options.
    return false;
  }
  return true;
}

}  // namespace

SimOptions parseSimOptions(std::span<const std::string> args) {
  SimOptions options;
  ArgReader reader(args);
  // What a recording decides itself cannot also be given.
  std::string decided;
  while (reader.next()) {
    const std::string& name = reader.name();
    // Remembers the first option that a replay does not allow. The list names what is allowed, so
    // an option added to this parser is refused with --replay until it is put here. The verdict
    // waits until after the loop, since --replay may come later.
    if (decided.empty() && name != "--assets" && name != "--dump" && name != "--trace" &&
        name != "--help" && name != "--version" && name != "--replay")
      decided = name;
    if (readShared(reader, name, options)) {
      continue;
    } else if (name == "--assets") {
      options.assets = reader.path();
    } else if (name == "--frames") {
      // 0 is a valid count.
      options.frames = reader.whole<long>(0, std::numeric_limits<long>::max());
    } else if (name == "--dt") {
      options.dt = reader.real();
      // The engine caps a frame at 1/3 s; a longer step would silently run at another speed
      // than the one asked for.
      if (!(options.dt > 0.0 && options.dt <= engine::Engine::kMaxRealDelta))
        throw OptionError("--dt is more than 0 and at most 1/3 seconds, got " + reader.lastValue());
    } else if (name == "--input") {
      options.input = reader.path();
    } else if (name == "--store") {
      options.store = reader.path();
    } else if (name == "--seed") {
      options.seed = reader.whole<std::uint32_t>(0, std::numeric_limits<std::uint32_t>::max());
    } else if (name == "--dump") {
      options.dump = reader.path();
    } else if (name == "--trace") {
      options.trace = reader.path();
    } else if (name == "--record") {
      options.record = reader.path();
    } else if (name == "--replay") {
      options.replay = reader.path();
    } else {
      reader.unknown();
    }
  }
  // Returns before the check for --scene, because a replay takes its scene from the recording.
  if (!options.replay.empty()) {
    if (!decided.empty())
      throw OptionError(decided + " cannot go with --replay: the recording decides it");
    return options;
  }
  // --help and --version work without a scene, so the requirement is lifted for them.
  if (options.scene.empty() && !options.help && !options.version)
    throw OptionError("--scene NAME is required");
  return options;
}

GameOptions parseGameOptions(std::span<const std::string> args) {
  GameOptions options;
  ArgReader reader(args);
  std::string decided;  // what a recording decides itself
  while (reader.next()) {
    const std::string& name = reader.name();
    // Here the list names what is refused, the other way round from parseSimOptions: an option
    // added to this parser goes with --replay unless it is put here.
    if (decided.empty() &&
        (name == "--scene" || name == "--seed" || name == "--mobile" || name == "--dev"))
      decided = name;
    if (readShared(reader, name, options)) {
      continue;
    } else if (name == "--windowed") {
      options.windowed = windowSize(reader.value());
    } else if (name == "--assets") {
      options.assets = reader.path();
    } else if (name == "--seconds") {
      options.seconds = reader.real();
      // real() lets zero and negative numbers through, so they are refused here, with the text as
      // it was typed.
      if (!(*options.seconds > 0.0))
        throw OptionError("--seconds is more than 0, got " + reader.lastValue());
    } else if (name == "--screenshot") {
      options.screenshot = reader.path();
    } else if (name == "--screenshot-at") {
      // Appends, so each use adds another picture in the order given.
      options.screenshotsAt.push_back(timedScreenshot(reader.value()));
    } else if (name == "--seed") {
      options.seed = reader.whole<std::uint32_t>(0, std::numeric_limits<std::uint32_t>::max());
    } else if (name == "--quality") {
      const std::string quality = reader.value();
      if (quality == "low")
        options.quality = GameOptions::Quality::Low;
      else if (quality == "high")
        options.quality = GameOptions::Quality::High;
      else
        throw OptionError("--quality is low or high, got " + quote(quality));
    } else if (name == "--replay") {
      options.replay = reader.path();
    } else {
      reader.unknown();
    }
  }
  // Tested after the loop, as --seconds may follow --screenshot. --screenshot-at carries its own
  // time and needs no --seconds.
  if (!options.screenshot.empty() && !options.seconds)
    throw OptionError("--screenshot needs --seconds: the picture is the run's last frame");
  if (!options.replay.empty() && !decided.empty())
    throw OptionError(decided + " cannot go with --replay: the recording decides it");
  return options;
}

std::string simUsage() {
  // The defaults and limits in this text are written by hand and must be changed together with the
  // code: 4294967295 repeats the seed's 32-bit maximum, and 1/3 repeats the engine's limit on
  // --dt.
  return R"(usage: tarnquil-sim --scene NAME [options]
Runs a scene headless with a fixed step and a fixed seed, and writes what happened.
  --scene NAME         load DIR/scenes/NAME.json (required)
  --assets DIR         the folder holding scenes/ and templates/ (default: the game's assets)
  --frames N           frames to run, 0 or more (default 600)
  --dt SECONDS         real seconds per frame, more than 0 and at most 1/3 (default 1/120)
  --input SCRIPT.json  scripted input: a JSON array of steps, each with a "frame" (1 or more)
                       and any of "hold", "release", "tap", "axis", "mouse", "keys", "click",
                       "slider", "call"
  --store FILE         the settings store file (default: a temporary one, deleted at exit)
  --seed N             the random seed, 0 to 4294967295 (default 1)
  --mobile             behave as on a touch device
  --dev                a development run
  --dump OUT.json      after the last frame: scene, frame, timeScale, state, store, objects, log
  --trace OUT.jsonl    one JSON line per frame: frame, timeScale, frameTime, state
  --record FILE        record the run (its start, and each frame's delta, clock and input)
  --replay FILE        run a recording again (with a temporary store seeded from it; only
                       --assets, --dump and --trace go with it) and say whether it reached the
                       recorded end state
  --help               this text
  --version            the version and build, on one line
Exit status: 0 after the frames; 1 when an output file cannot be written; 2 on a bad option,
scene or input script, with a one-line reason on stderr. With --replay: 0 when the run reached
the recorded end state (or, for a recording cut short, agreed up to where it ends), 1 when it
diverged (naming the first frame found to differ), 2 on a bad or foreign recording.
)";
}

std::string gameUsage() {
  // The option names and limits are repeated by hand here too, so a change in parseGameOptions or
  // readShared needs one here.
  return R"(usage: tarnquil [options]
  --scene NAME     the scene to start in (default splash, which leads to the menu)
  --windowed WxH   a window of W by H pixels instead of full screen
  --mobile         behave as on a touch device
  --dev            a development run
  --assets DIR     the folder holding scenes/ and templates/ (default: the game's assets)
  --seconds S      quit by itself after S seconds of real time
  --screenshot F   with --seconds: save the last frame as the PNG file F
  --screenshot-at S:F  save the frame drawn once the run has lasted S seconds as F (repeatable)
  --seed N         the random seed, 0 to 4294967295 (default: a new one from the system)
  --quality Q      low (no shadows) or high (shadows) (default: what this machine's renderer
                   draws at full frame rate)
  --replay FILE    watch a recording (replays/ in the data folder keeps the last runs) paced by
                   its game time, on a store of its own; Escape leaves, space pauses, the right
                   arrow steps one frame; the program quits at its end
  --help           this text
  --version        the version and build, on one line
Exit status: 0 when the window is closed; 1 without a display or when the window or a file
cannot be made; 2 on a bad option or scene, or a bad or foreign recording, with a one-line
reason on stderr.
)";
}

std::string versionLine(const std::string& program) {
  // The literals and both macros merge into one string before the + is applied. For "tarnquil"
  // with no build id set, the line ends in "(build unknown)".
  return program + " " TARNQUIL_VERSION " (build " TARNQUIL_BUILD_ID ")";
}

}  // namespace app
