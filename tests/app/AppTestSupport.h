// Helpers shared by the runner's tests: a scratch folder per test, running the real
// tarnquil-sim binary with its output captured, running the runner in-process, and reading the
// JSON it writes. Fixture assets live in tests/fixtures/app (scenes/ and templates/).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace apptest {

inline const std::filesystem::path kAssets = std::filesystem::path(TARNQUIL_FIXTURES) / "app";

// A fresh folder under the system's temporary folder, removed with everything in it.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // Writes `text` to a file in the folder and returns its path.
  std::filesystem::path write(const std::string& name, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  // The lines of err, without their '\n'.
  std::vector<std::string> errLines() const;
};

// A program started in the background, its output going to files until it is waited for.
class Started {
 public:
  Started(const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& environment);
  ~Started();  // waits, if wait() was not called
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  int pid() const { return pid_; }
  Outcome wait();

 private:
  Scratch capture_;
  int pid_ = -1;
};

// Runs a program (found on PATH when its name has no "/") with `args`; `environment` entries
// ("NAME=value") are added to (or override) this process's environment, and "NAME" alone removes
// that variable.
Outcome runProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& environment = {});
// The same for the tarnquil-sim binary.
inline Outcome runBinary(const std::vector<std::string>& args,
                         const std::vector<std::string>& environment = {}) {
  return runProgram(TARNQUIL_SIM_PATH, args, environment);
}

// Runs the shell script `script` on an X display of its own (xvfb-run, first trying server
// `serverNumber`, a screen of `width` × `height`), so that no other window on a shared display
// can take its pointer or its keys. `args` are the script's $0, $1, …; the script may call
// `wait_for FILE`, which waits up to 30 s for FILE to exist.
Outcome runOnOwnDisplay(int serverNumber, int width, int height, const std::string& script,
                        const std::vector<std::string>& args,
                        const std::vector<std::string>& environment);

// The environment that gives the game a scratch data folder for its log and store
// (scratch/data/tarnquil/) and a scratch cache folder.
std::vector<std::string> scratchHome(const Scratch& scratch);

// An assets folder in the scratch folder for a window test's own scene: the game's templates and
// streaming folder (linked) and the one scene `scene` (a file of the fixtures, linked as
// scenes/<its name>).
std::filesystem::path assetsWithScene(const Scratch& scratch, const std::filesystem::path& scene);

// Screenshots taken `count` times, `every` seconds apart from `first` seconds into a run: the
// --screenshot-at options for the game's command line (each with a space before it) and the
// files, in the scratch folder, in order.
struct ScreenshotSeries {
  std::string options;
  std::vector<std::filesystem::path> files;
};
ScreenshotSeries screenshotSeries(const Scratch& scratch, int count, double first, double every);

// Runs app::simMain in this process, with the log's echo to stderr turned off meanwhile.
Outcome runInProcess(const std::vector<std::string>& args);

// Waits (up to a generous bound, for a loaded machine) until the file exists; false when it
// never did.
bool waitForFile(const std::filesystem::path& path);

nlohmann::json readJson(const std::filesystem::path& path);
// One JSON value per line.
std::vector<nlohmann::json> readJsonLines(const std::filesystem::path& path);
std::string readText(const std::filesystem::path& path);

// The "text" of every log line of a dump at `level`.
std::vector<std::string> logTexts(const nlohmann::json& dump, const std::string& level);
// The dump's entry for the first object of that name; null when there is none.
nlohmann::json object(const nlohmann::json& dump, const std::string& name);

}  // namespace apptest
