// The command lines of the two programs. tarnquil-sim's options are a contract that tests and
// tools outside the tree rely on, so they are parsed strictly: an unknown option, a missing
// value or a number that does not read cleanly is refused with one line saying which, rather
// than guessed at. Both programs read options the same way ("--frames 300" or "--frames=300";
// a later repeat of an option wins) through one reader, so they cannot drift apart.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace app {

// Exit statuses shared by both programs.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;    // an output file could not be written
inline constexpr int kExitBadInput = 2;  // a bad option, scene or input script

// A command line that cannot be used; what() is the reason without the program's name.
class OptionError : public std::runtime_error {
 public:
  explicit OptionError(const std::string& reason) : std::runtime_error(reason) {}
};

struct SimOptions {
  // 5 s of play at the default step: long enough for a scene to settle and a few routines to
  // fire, short enough that a test suite can run it many times.
  static constexpr long kDefaultFrames = 600;
  static constexpr double kDefaultDt = 1.0 / 120.0;  // s

  std::string scene;             // required
  std::filesystem::path assets;  // empty: engine::paths::defaultAssetsFolder()
  long frames = kDefaultFrames;
  double dt = kDefaultDt;       // real seconds per frame, in (0, 1/3]
  std::filesystem::path input;  // empty: no script
  std::filesystem::path store;  // empty: a temporary store, deleted at exit
  std::uint32_t seed = 1;
  bool mobile = false;
  bool dev = false;
  std::filesystem::path dump;    // empty: no dump
  std::filesystem::path trace;   // empty: no trace
  std::filesystem::path record;  // empty: the run is not recorded
  // A recording to run again; its header gives the scene, seed, store and flags.
  std::filesystem::path replay;
  bool help = false;
  bool version = false;
};

struct GameOptions {
  std::string scene = "splash";
  struct Size {
    int width;
    int height;
  };
  std::optional<Size> windowed;  // none: full screen at the desktop's resolution
  // For development and automation: another assets folder, a run that ends by itself after
  // this many real seconds, and a screenshot of its last frame.
  std::filesystem::path assets;
  std::optional<double> seconds;
  std::filesystem::path screenshot;
  // Screenshots taken on the way, each once the run has lasted that many real seconds.
  struct TimedScreenshot {
    double seconds;
    std::filesystem::path file;
  };
  std::vector<TimedScreenshot> screenshotsAt;
  // For development: a known random seed, so that a run can be repeated; none: from the system.
  std::optional<std::uint32_t> seed;
  // How much the picture may cost: low draws no shadows; automatic is what the machine's
  // renderer draws at full frame rate.
  enum class Quality { Automatic, Low, High };
  Quality quality = Quality::Automatic;
  bool mobile = false;
  bool dev = false;
  // A recording to watch; its header gives the scene, seed and flags.
  std::filesystem::path replay;
  bool help = false;
  bool version = false;
};

// The arguments after the program's name. Throw OptionError on anything they cannot use; with
// --help or --version the rest of the line is still checked, so a typo is never hidden behind it.
SimOptions parseSimOptions(std::span<const std::string> args);
GameOptions parseGameOptions(std::span<const std::string> args);

// The --help texts.
std::string simUsage();
std::string gameUsage();

// The --version line: "PROGRAM VERSION (build COMMIT)", the commit being the source's at
// configure time (the one a recording names).
std::string versionLine(const std::string& program);

}  // namespace app
