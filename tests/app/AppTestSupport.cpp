/*
 * Runs programs and the simulator for tests and returns their exit status and output, with readers
 * for the files they leave. Child processes go through Started: its constructor spawns the program
 * with output redirected into a scratch folder of its own, and wait() reaps the child before
 * reading those files back. runProgram wraps that pair, and runOnOwnDisplay wraps runProgram with
 * an xvfb-run command line. runInProcess bypasses processes and gives simMain string streams.
 */
#include "AppTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/platform/Log.h"

#include "Screenshot.h"
#include "app/SimRunner.h"

extern char** environ;

namespace apptest {

Scratch::Scratch() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "tarnquil-app-test-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer, which
  // then holds the real path.
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  path_ = pattern;
}

// The error_code overload keeps a failed removal from throwing out of the destructor. Symbolic
// links are removed without being followed, so the folders assetsWithScene links to survive.
Scratch::~Scratch() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path Scratch::write(const std::string& name, const std::string& text) const {
  const std::filesystem::path file = path_ / name;
  // The temporary stream closes at the end of this statement, so the text is written out before
  // the path is returned.
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

std::vector<std::string> Outcome::errLines() const {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool waitForFile(const std::filesystem::path& path) {
  // 3000 tries of 10 ms give about 30 s; a lookup error counts as not there yet.
  for (int tries = 0; tries < 3000; ++tries) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return true;
    usleep(10000);
  }
  return false;
}

// A file that cannot be opened reads as an empty string, on which readJson throws a parse error
// while readJsonLines returns no lines.
std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

engine::Image readScreenshot(const std::filesystem::path& path) {
  const std::string text = readText(path);
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  engine::Image image;
  std::string error;
  // A failed expectation marks the test as failed but does not stop it, so the caller still gets
  // an image back.
  EXPECT_TRUE(engine::decodeImage(bytes, image, error)) << path << ": " << error;
  return image;
}

Outcome runOnOwnDisplay(int serverNumber, int width, int height, const std::string& script,
                        const std::vector<std::string>& args,
                        const std::vector<std::string>& environment) {
  const std::string preamble =
      "set -e\n"
      "wait_for() { n=0; while [ ! -e \"$1\" ] && [ $n -lt 300 ]; do sleep 0.1; n=$((n + 1)); "
      "done; }\n";
  std::vector<std::string> all = {
      "-a",
      "-n",
      std::to_string(serverNumber),
      "-s",
      "-screen 0 " + std::to_string(width) + "x" + std::to_string(height) + "x24 -nolisten tcp",
      "sh",
      "-c",
      preamble + script};
  all.insert(all.end(), args.begin(), args.end());
  return runProgram("xvfb-run", all, environment);
}

std::vector<std::string> scratchHome(const Scratch& scratch) {
  return {"XDG_DATA_HOME=" + (scratch / "data").string(),
          "XDG_CACHE_HOME=" + (scratch / "cache").string()};
}

std::filesystem::path assetsWithScene(const Scratch& scratch, const std::filesystem::path& scene) {
  namespace fs = std::filesystem;
  const fs::path assets = scratch / "assets";
  fs::create_directories(assets / "scenes");
  // A relative link target is resolved from the link's own folder, so the source assets path and
  // `scene` need to be absolute.
  for (const char* folder : {"templates", "streaming"})
    fs::create_directory_symlink(fs::path(TARNQUIL_SOURCE_ASSETS) / folder, assets / folder);
  fs::create_symlink(scene, assets / "scenes" / scene.filename());
  return assets;
}

ScreenshotSeries screenshotSeries(const Scratch& scratch, int count, double first, double every) {
  ScreenshotSeries series;
  for (int i = 0; i < count; ++i) {
    series.files.push_back(scratch / ("shot" + std::to_string(i) + ".png"));
    // With first 1 and every 0.5, the times are 1, 1.5 and 2, computed from the index so rounding
    // does not build up.
    series.options += " --screenshot-at " + std::to_string(first + i * every) + ":" +
                      series.files.back().string();
  }
  return series;
}

Started::Started(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment) {
  const std::string outPath = (capture_ / "stdout").string();
  const std::string errPath = (capture_ / "stderr").string();

  std::vector<std::string> argStore{program};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into argStore's strings, so argStore must not change from here until the spawn;
  // envp depends on envStore the same way.
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool overridden = false;
    // An entry without "=" is compared whole, since substr with npos takes everything. So "HOME"
    // drops the inherited HOME and is not added below, while "HOME=/x" drops it and then takes its
    // place.
    for (const std::string& extra : environment)
      overridden |= extra.substr(0, extra.find('=')) == name;
    if (!overridden) envStore.push_back(entry);
  }
  for (const std::string& extra : environment)
    if (extra.find('=') != std::string::npos) envStore.push_back(extra);
  std::vector<char*> envp;
  for (std::string& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so the message comes from that and not from
  // errno.
  if (spawned != 0) throw std::runtime_error(std::string("posix_spawn: ") + std::strerror(spawned));
  pid_ = pid;
}

Started::~Started() {
  // This runs before capture_ is destroyed, so the child has ended before its output folder is
  // deleted.
  if (pid_ > 0) wait();
}

Outcome Started::wait() {
  int wstatus = 0;
  // A signal can interrupt the wait before the child ends; only that case is retried.
  while (waitpid(pid_, &wstatus, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  Outcome outcome;
  // Death by a signal is reported as shells do: SIGKILL (9) gives 137.
  outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  outcome.out = readText(capture_ / "stdout");
  outcome.err = readText(capture_ / "stderr");
  return outcome;
}

Outcome runProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& environment) {
  // The temporary lives until the full expression ends, so the captured files are read before
  // their folder goes.
  return Started(program, args, environment).wait();
}

Outcome runInProcess(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  engine::Log::instance().setEcho(false);
  Outcome outcome;
  outcome.status = app::simMain(args, out, err);
  engine::Log::instance().setEcho(true);
  outcome.out = out.str();
  outcome.err = err.str();
  return outcome;
}

nlohmann::json readJson(const std::filesystem::path& path) {
  return nlohmann::json::parse(readText(path));
}

std::vector<nlohmann::json> readJsonLines(const std::filesystem::path& path) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(readText(path));
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

std::vector<std::string> logTexts(const nlohmann::json& dump, const std::string& level) {
  std::vector<std::string> texts;
  // at() throws on a missing key, so a dump without a log fails loudly instead of looking like one
  // with no messages.
  for (const nlohmann::json& line : dump.at("log"))
    if (line.at("level") == level) texts.push_back(line.at("text"));
  return texts;
}

nlohmann::json object(const nlohmann::json& dump, const std::string& name) {
  for (const nlohmann::json& entry : dump.at("objects"))
    if (entry.at("name") == name) return entry;
  return nullptr;
}

}  // namespace apptest
