/*
 * Runs a second instance of this same program on a snapshot of the recording in progress and holds
 * the caller until that process ends. The flow is a straight line: find the own executable, have
 * the levels write a snapshot into the temporary folder, spawn the program with the arguments
 * built here, then poll for its exit and delete the snapshot. A failure before the watcher runs
 * ends in a log warning and a return, so the caller simply carries on.
 */
#include "app/WatchInGame.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/replay/Recorder.h"
#include "host/Log.h"

extern char** environ;

namespace app {

std::vector<std::string> watchArguments(const std::filesystem::path& recording,
                                        const GameOptions& options, bool highQuality) {
  std::vector<std::string> args{"--replay", recording.string(), "--quality",
                                highQuality ? "high" : "low"};
  if (!options.assets.empty()) {
    args.push_back("--assets");
    args.push_back(options.assets.string());
  }
  return args;
}

namespace {

// This program's own file: the watcher is the same build, or the recording would be refused.
std::filesystem::path ownProgram() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self;
}

}  // namespace

void watchLevelRecording(engine::Engine& engine, engine::replay::LevelRecordings& levels,
                         const GameOptions& options, bool highQuality,
                         const std::function<void()>& wait) {
  const std::filesystem::path program = ownProgram();
  if (program.empty()) {
    host::log::warning("replays: cannot watch: this program cannot find its own file");
    return;
  }
  std::error_code ec;
  // The process id in the name keeps the copies of two running games apart.
  const std::filesystem::path copy = std::filesystem::temp_directory_path(ec) /
                                     ("tarnquil-watch-" + std::to_string(::getpid()) + ".tqreplay");
  std::string error;
  if (!levels.snapshot(copy, error)) {
    host::log::warning("replays: cannot watch: " + error);
    return;
  }

  std::vector<std::string> args = watchArguments(copy, options, highQuality);
  std::string name = program.string();
  // argv holds bare pointers into name and args, so neither may change or go away before the spawn
  // returns; the null marks the end of the list.
  std::vector<char*> argv{name.data()};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn returns the error number itself, which is why strerror gets the result and not
  // errno.
  const int spawned = ::posix_spawn(&pid, name.c_str(), nullptr, nullptr, argv.data(), environ);
  if (spawned != 0) {
    host::log::warning("replays: cannot watch: " + name +
                       " does not start: " + std::strerror(spawned));
    std::filesystem::remove(copy, ec);
    return;
  }
  host::log::info("replays: watching the recording up to frame " +
                  std::to_string(engine.clock().frame));
  int status = 0;
  while (true) {
    // WNOHANG makes this return 0 while the watcher runs, which leads to wait() and the sleep; an
    // interrupted call is tried again.
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) break;
    wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  std::filesystem::remove(copy, ec);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
    host::log::info("replays: watched; the game goes on");
  else
    host::log::warning("replays: the watcher ended with status " +
                       std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                       "; the game goes on");
}

}  // namespace app
