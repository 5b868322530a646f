#include "app/SimRunner.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "engine/platform/WallClock.h"
#include "engine/platform/WebAddress.h"
#include "engine/replay/StateHash.h"
#include "engine/services/StandardServices.h"
#include "engine/store/SettingsStore.h"
#include "game/RegisterGame.h"
#include "game/state/GameState.h"
#include "host/Log.h"
#include "host/Registry.h"

#include "app/Dump.h"

namespace app {

RunConfig RunConfig::fromSim(const SimOptions& options) {
  RunConfig config;
  config.scene = options.scene;
  config.assets = options.assets;
  config.input = options.input;
  config.store = options.store.empty() ? Store::Temporary : Store::File;
  config.storeFile = options.store;
  config.seed = options.seed;
  config.mobile = options.mobile;
  config.dev = options.dev;
  config.dump = options.dump;
  config.trace = options.trace;
  config.record = options.record;
  return config;
}

RunConfig& RunConfig::replaying(const engine::replay::Recording& recording) {
  const engine::replay::Header& header = recording.header;
  scene = header.scene;
  seed = header.seed;
  mobile = header.mobile;
  dev = header.dev;
  store = Store::Temporary;
  replay = &recording;
  return *this;
}

RunConfig RunConfig::fromReplay(const SimOptions& options,
                                const engine::replay::Recording& replay) {
  RunConfig config = fromSim(options);
  config.replaying(replay);
  return config;
}

SimRunner::TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

bool SimRunner::TempFolder::make(std::string& reason) {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) {
    reason = "no temporary folder: " + ec.message();
    return false;
  }
  std::string pattern = (base / "tarnquil-sim-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    reason = "cannot make a folder in " + base.string() + ": " + std::strerror(errno);
    return false;
  }
  path_ = pattern;
  return true;
}

SimRunner::SimRunner(RunConfig config, std::ostream& messages)
    : config_(std::move(config)), messages_(messages) {}

// The engine goes before the temporary folder (member order), taking the store with it.
SimRunner::~SimRunner() { engine::pinWallClock(std::nullopt); }

int SimRunner::cannotWrite(const std::filesystem::path& path, const char* what) {
  const int error = errno;
  messages_ << config_.program << ": cannot write the " << what << " " << path.string();
  if (error != 0) messages_ << ": " << std::strerror(error);
  messages_ << '\n';
  return kExitFailed;
}

int SimRunner::claimStore() {
  if (!storeFile_.empty()) return kExitOk;
  std::filesystem::path file;
  switch (config_.store) {
    case RunConfig::Store::Temporary: {
      // A folder of its own, which no other run can be using.
      std::string reason;
      if (!tempStore_.emplace().make(reason)) {
        messages_ << config_.program << ": the temporary store: " << reason << '\n';
        return kExitFailed;
      }
      storeFile_ = tempStore_->path() / "settings.db";
      return kExitOk;
    }
    case RunConfig::Store::File:
      file = config_.storeFile;
      break;
    case RunConfig::Store::UserDefault:
      file = engine::SettingsStore::defaultPath();
      break;
  }
  // Two games on one store would each keep their own totals and write them over the other's.
  std::string owner;
  storeLock_ = engine::StoreLock::take(file, owner);
  if (!storeLock_) {
    messages_ << config_.program << ": " << owner << "; one game at a time may own a data folder\n";
    return kExitFailed;
  }
  storeFile_ = file;
  return kExitOk;
}

int SimRunner::start() {
  // A run starts with an empty log and the game's first state, also when a test runs many in
  // one process.
  engine::Log::instance().clear();
  engine::registerEngineKinds(host::registry());
  game::registerGame(host::registry());
  game::resetGameState();

  // A recording keeps the script's text: its widget steps are given again from it.
  std::string scriptText;
  if (config_.replay && !config_.replay->header.script.empty()) {
    std::string error;
    std::optional<InputScript> script =
        InputScript::parse(config_.replay->header.script, config_.replay->header.scene, error);
    if (!script) {
      messages_ << error << '\n';
      return kExitBadInput;
    }
    script_ = std::move(*script);
  } else if (!config_.input.empty()) {
    std::string error;
    std::optional<InputScript> script = InputScript::load(config_.input, error);
    if (!script) {
      messages_ << error << '\n';
      return kExitBadInput;
    }
    script_ = std::move(*script);
    if (!config_.record.empty()) {
      std::ifstream in(config_.input, std::ios::binary);
      scriptText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }

  engine::EngineOptions options;
  options.assets = config_.assets;
  options.seed = config_.seed;
  options.mobile = config_.mobile;
  options.dev = config_.dev;
  if (const int status = claimStore(); status != kExitOk) return status;
  options.storeFile = storeFile_;
  engine_ = std::make_unique<engine::Engine>(std::move(options));
  // A run with a temporary store keeps its navigation cache there too: automation leaves
  // nothing in the user's folders.
  engine::startStandardServices(
      *engine_, tempStore_ ? tempStore_->path() / "navmesh" : std::filesystem::path(),
      config_.soundDevice ? engine::AudioOutput::Device : engine::AudioOutput::Silent);

  if (!config_.levelRecordings.empty())
    levels_ = &engine_->adoptService(
        std::make_unique<engine::replay::LevelRecordings>(*engine_, config_.levelRecordings));
  if (config_.beforeFirstScene) config_.beforeFirstScene(*engine_);
  // The runner's clock starts where its first frame will find it, so that creation hooks see it
  // too; a replay's starts where the recorded run's did.
  if (!config_.systemClock) engine::pinWallClock(kRunnerClockStart);
  if (config_.replay) replayer_.emplace(*config_.replay).restore(*engine_);
  std::optional<engine::replay::Header> header;
  if (!config_.record.empty()) {
    header = engine::replay::headerOf(*engine_, config_.scene);
    header->script = std::move(scriptText);
  }
  std::string error;
  if (!engine_->loadScene(config_.scene, &error)) {
    messages_ << error << '\n';
    return kExitBadInput;
  }

  // Opened before the first frame, so that a path that cannot be written costs no run.
  errno = 0;
  if (!config_.trace.empty()) {
    trace_.open(config_.trace, std::ios::out | std::ios::trunc);
    if (!trace_) return cannotWrite(config_.trace, "trace");
  }
  errno = 0;
  if (!config_.dump.empty()) {
    dump_.open(config_.dump, std::ios::out | std::ios::trunc);
    if (!dump_) return cannotWrite(config_.dump, "dump");
  }

  if (header && !recorder_.start(*engine_, config_.record, *header, error)) {
    messages_ << config_.program << ": " << error << '\n';
    return kExitFailed;
  }

  if (replayer_) {
    engine_->setInputFeeder([this](long frame) {
      const long index = frame - 1 - static_cast<long>(replayer_->recording().header.frame);
      if (!replayer_->feed(static_cast<std::size_t>(index), *engine_, replayError_)) return;
      script_.apply(frame, *engine_, InputScript::Parts::Widgets);
    });
  } else {
    engine_->setInputFeeder([this](long frame) { script_.apply(frame, *engine_); });
  }
  return kExitOk;
}

int SimRunner::frame(double realDelta) {
  // The frame sees the moment it starts at, one reading for the whole frame, so that a
  // recording holds what the frame saw; whole seconds, as the wall clock counts.
  if (replayer_) {
    // Pinned by the replayer to what the recorded frame saw.
  } else if (!config_.systemClock) {
    const auto elapsed = static_cast<std::int64_t>(engine_->clock().realTime);
    engine::pinWallClock(host::time::WallTime{kRunnerClockStart.seconds + elapsed});
  } else {
    engine::pinWallClock(engine::systemWallTime());
  }
  engine_->runFrame(realDelta);
  recorder_.afterFrame(*engine_);
  if (levels_) levels_->afterFrame();
  if (!recorder_.good()) return cannotWrite(config_.record, "recording");
  if (trace_.is_open()) {
    errno = 0;
    // Flushed line by line: a run stopped half-way still leaves every frame it finished.
    trace_ << toText(traceLine(*engine_)) << '\n' << std::flush;
    if (!trace_) return cannotWrite(config_.trace, "trace");
  }
  return kExitOk;
}

int SimRunner::replayFrame(std::size_t index, std::optional<bool>& agrees) {
  agrees.reset();
  const int status = frame(replayer_->beginFrame(index));
  if (status != kExitOk) return status;
  if (!replayError_.empty()) {
    messages_ << config_.program << ": frame " << index + 1 << " of the recording: " << replayError_
              << '\n';
    return kExitBadInput;
  }
  for (const std::string& note : replayer_->notes())
    messages_ << config_.program << ": frame " << index + 1 << " of the recording: " << note
              << '\n';
  agrees = replayer_->check(index, *engine_);
  return kExitOk;
}

int SimRunner::finish() {
  if (recorder_.recording()) {
    recorder_.finish(*engine_);
    if (!recorder_.good()) return cannotWrite(config_.record, "recording");
  }
  if (levels_) levels_->finish();
  if (trace_.is_open()) {
    errno = 0;
    trace_.close();
    if (!trace_) return cannotWrite(config_.trace, "trace");
  }
  if (dump_.is_open()) {
    errno = 0;
    dump_ << toText(dumpJson(*engine_), 2) << '\n';
    dump_.close();
    if (!dump_) return cannotWrite(config_.dump, "dump");
  }
  return kExitOk;
}

namespace {

// Runs a recording again and says whether it reached the recorded end state.
int replaySim(const SimOptions& options, std::ostream& out, std::ostream& err) {
  std::string error;
  const std::optional<engine::replay::Recording> recording =
      engine::replay::Recording::read(options.replay, error);
  if (!recording) {
    err << "tarnquil-sim: " << error << '\n';
    return kExitBadInput;
  }
  SimRunner runner(RunConfig::fromReplay(options, *recording), err);
  if (const int status = runner.start(); status != kExitOk) return status;
  const std::string name = options.replay.string();
  long agreed = 0;  // the last frame whose hash matched
  const std::size_t frames = recording->frames.size();
  for (std::size_t i = 0; i < frames; ++i) {
    std::optional<bool> agrees;
    if (const int status = runner.replayFrame(i, agrees); status != kExitOk) return status;
    if (agrees == false) {
      out << name << ": diverged at frame " << i + 1 << " (its state differs from the recorded"
          << (agreed ? "; it last agreed at frame " + std::to_string(agreed) : std::string())
          << ")\n";
      runner.finish();
      return kExitFailed;
    }
    if (agrees == true) agreed = static_cast<long>(i + 1);
  }
  if (const int status = runner.finish(); status != kExitOk) return status;
  if (!recording->endHash) {
    out << name << ": cut short: it ends at frame " << frames
        << ", its last whole frame, with no end state recorded; the run agreed with it "
        << "up to there\n";
    return kExitOk;
  }
  if (engine::replay::stateHash(runner.engine()) != *recording->endHash) {
    out << name << ": diverged: the end state after frame " << frames
        << " differs from the recorded (it last agreed at frame " << agreed << ")\n";
    return kExitFailed;
  }
  out << name << ": reached the recorded end state after frame " << frames << '\n';
  return kExitOk;
}

int runSim(const SimOptions& options, std::ostream& err) {
  SimRunner runner(RunConfig::fromSim(options), err);
  if (const int status = runner.start(); status != kExitOk) return status;
  const auto& steps = runner.script().steps();
  if (!steps.empty() && steps.back().frame > options.frames)
    host::log::warning("the input script has steps after the last frame (" +
                       std::to_string(options.frames) + "); they never run");
  // The game quitting ends the run early, as it ends the game; the dump shows the last frame.
  for (long i = 0; i < options.frames && !runner.engine().quitRequested(); ++i)
    if (const int status = runner.frame(options.dt); status != kExitOk) return status;
  return runner.finish();
}

}  // namespace

int simMain(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  SimOptions options;
  try {
    options = parseSimOptions(args);
  } catch (const OptionError& e) {
    err << "tarnquil-sim: " << e.what() << " (tarnquil-sim --help lists the options)\n";
    return kExitBadInput;
  }
  if (options.help) {
    out << simUsage();
    return kExitOk;
  }
  if (options.version) {
    out << versionLine("tarnquil-sim") << '\n';
    return kExitOk;
  }
  // Automation never starts a browser: a scripted press of a "visit our site" button is
  // checked and logged, and nothing is opened.
  engine::setUrlOpener("");
  try {
    if (!options.replay.empty()) return replaySim(options, out, err);
    return runSim(options, err);
  } catch (const std::exception& e) {
    // Game code is contained by the engine; this is the runner's own trouble (out of memory,
    // an engine already running in this process).
    err << "tarnquil-sim: " << e.what() << '\n';
    return kExitFailed;
  }
}

}  // namespace app
