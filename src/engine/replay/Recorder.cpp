#include "engine/replay/Recorder.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <system_error>
#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/json/JsonDocument.h"
#include "engine/platform/WallClock.h"
#include "engine/replay/StateHash.h"
#include "engine/store/SettingsStore.h"
#include "host/Log.h"
#include "host/Registry.h"
#include "host/Time.h"

namespace engine::replay {

namespace {

// Reads values only: a reference in the state cannot be carried from one run to another.
class NoReferences : public ReferenceResolver {
 public:
  std::string where(json::Position, std::string_view reason) const override {
    return std::string(reason);
  }
  host::Object object(std::string_view) const override { return {}; }
  host::Template templateNamed(std::string_view, json::Position position) override {
    fail(position, "a template");
  }
  void checkAsset(std::string_view, json::Position position) const override {
    fail(position, "an asset");
  }
};

}  // namespace

std::string stateText() {
  nlohmann::json out = nlohmann::json::object();
  for (const host::StateDesc& state : host::registry().states())
    out[state.name] = toJson(*state.type, state.address);
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void restoreState(std::string_view text) {
  const json::Document document = json::parse(text);
  if (!document.ok() || !document.root().isObject()) return;
  const json::Value* root = &document.root();
  NoReferences resolver;
  for (const host::StateDesc& state : host::registry().states()) {
    const json::Value* value = root->find(state.name);
    if (!value) continue;
    try {
      readValue(*state.type, state.address, *value, resolver);
    } catch (const LoadError&) {
      // A reference: it keeps what the new run gave it.
    }
  }
}

Header headerOf(const Engine& engine, std::string_view scene) {
  Header h;
  h.build = buildId();
  h.scene = std::string(scene);
  h.seed = engine.options().seed;
  h.mobile = engine.options().mobile;
  h.dev = engine.options().dev;
  const Clock& clock = engine.clock();
  h.gameTime = clock.gameTime;
  h.realTime = clock.realTime;
  h.physicsTime = clock.physicsTime;
  h.timeScale = clock.timeScale;
  h.frame = clock.frame;
  h.physicsSteps = clock.physicsSteps;
  h.wallStart = host::time::wallNow().seconds;
  h.state = stateText();
  h.store = engine.store().entries();
  return h;
}

// ---------------------------------------------------------------------------------------------

Recorder::~Recorder() {
  if (engine_) engine_->setInputObserver(nullptr);
}

bool Recorder::start(Engine& engine, const std::filesystem::path& path, const Header& header,
                     std::string& error) {
  if (!writer_.open(path, header, error)) return false;
  engine_ = &engine;
  engine.setInputObserver(&log_);
  log_.clear();
  startFrame_ = engine.clock().frame;
  return true;
}

void Recorder::afterFrame(const Engine& engine) {
  if (!writer_.isOpen()) return;
  const long frame = engine.clock().frame - startFrame_;
  if (frame <= 0) return;  // the frame that loaded the scene ran before the recording
  writer_.frame(frame, engine.clock().realDelta, host::time::wallNow().seconds, log_.bytes(),
                Writer::hashDue(frame) ? shortHash(stateHash(engine)) : 0);
  log_.clear();
}

void Recorder::finish(const Engine& engine) {
  if (!writer_.isOpen()) return;
  writer_.end(engine.clock().frame - startFrame_, stateHash(engine));
  if (engine_) engine_->setInputObserver(nullptr);
  engine_ = nullptr;
}

// ---------------------------------------------------------------------------------------------

void Replayer::restore(Engine& engine) const {
  const Header& h = recording_.header;
  // The store is the replay's own: only what the recorded run found in its store goes in.
  for (const SettingsStore::Entry& e : h.store) {
    if (const float* f = std::get_if<float>(&e.value))
      engine.store().writeFloat(e.key, *f);
    else
      engine.store().writeInt(e.key, std::get<int>(e.value));
  }
  restoreState(h.state);
  Clock& clock = engine.clock();
  clock.gameTime = h.gameTime;
  clock.realTime = h.realTime;
  clock.physicsTime = h.physicsTime;
  clock.timeScale = h.timeScale;
  clock.frameScale = h.timeScale;
  clock.frame = static_cast<long>(h.frame);
  clock.physicsSteps = static_cast<long>(h.physicsSteps);
  pinWallClock(host::time::WallTime{h.wallStart});
}

double Replayer::beginFrame(std::size_t index) const {
  const Frame& frame = recording_.frames[index];
  pinWallClock(host::time::WallTime{frame.wall});
  return frame.realDelta;
}

bool Replayer::feed(std::size_t index, Input& input, std::string& error) {
  return playback_.feed(recording_.events(recording_.frames[index]), input, error);
}

std::optional<bool> Replayer::check(std::size_t index, const Engine& engine) const {
  const Frame& frame = recording_.frames[index];
  if (!frame.hash) return std::nullopt;
  return shortHash(stateHash(engine)) == *frame.hash;
}

// ---------------------------------------------------------------------------------------------

LevelRecordings::LevelRecordings(Engine& engine, std::filesystem::path folder)
    : engine_(engine), folder_(std::move(folder)) {}

LevelRecordings::~LevelRecordings() = default;

void LevelRecordings::beforeSceneLoad(std::string_view scene) {
  if (recorder_.recording()) {
    // The frame whose end loads the next scene is the run's last.
    recorder_.afterFrame(engine_);
    recorder_.finish(engine_);
  }
  pending_ = headerOf(engine_, scene);
  // The first scene finds the generator as the seed left it. A later one starts from a seed of
  // its own, drawn from the run's, which its recording keeps: a replay starts a generator anew.
  if (engine_.sceneLoads() > 0) {
    pending_->seed = static_cast<std::uint32_t>(engine_.random().range(0, INT_MAX));
    engine_.random().seed(pending_->seed);
  }
}

void LevelRecordings::sceneLoaded() {
  if (!pending_) return;
  Header header = std::move(*pending_);
  pending_.reset();
  if (!engine_.objects().findActiveByTag("Player")) return;  // a menu, not a level
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // Named by the wall clock and a count, so that names sort in the order the runs started.
  char name[64];
  std::snprintf(name, sizeof name, "%lld-%03ld.tqreplay", static_cast<long long>(header.wallStart),
                sequence_++ % 1000);
  std::string error;
  if (!recorder_.start(engine_, folder_ / name, header, error)) {
    host::log::warning("replays: " + error);
    return;
  }
  prune();
}

void LevelRecordings::afterFrame() {
  recorder_.afterFrame(engine_);
  if (recorder_.recording() && !recorder_.good()) {
    host::log::warning("replays: cannot write " + recorder_.path().string() +
                       "; the run goes on unrecorded");
    recorder_.finish(engine_);
  }
}

void LevelRecordings::finish() { recorder_.finish(engine_); }

void LevelRecordings::prune() {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec))
    if (entry.path().extension() == ".tqreplay") files.push_back(entry.path());
  if (files.size() <= kKept) return;
  std::sort(files.begin(), files.end());
  for (std::size_t i = 0; i + kKept < files.size(); ++i) std::filesystem::remove(files[i], ec);
}

}  // namespace engine::replay
