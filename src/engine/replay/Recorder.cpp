/*
 * Captures an engine's starting state and the frames that follow, plays them back, and keeps a
 * folder of level recordings. Recorder hooks an InputLog into the engine and, after each frame,
 * hands its bytes to the Writer with the delta, the wall time and, when due, a state hash.
 * Replayer goes the other way: restore() once, then for each frame beginFrame(), feed() and, after
 * the frame has run, check(). LevelRecordings drives a Recorder from the scene hooks, taking the
 * header before a load and opening the file only once the loaded scene proves to be a level.
 * Observers installed in the engine point into these objects, so they have to be taken out before
 * the objects go.
 */
#include "engine/replay/Recorder.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <system_error>
#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/json/JsonDocument.h"
#include "engine/platform/WallClock.h"
#include "engine/render/Display.h"
#include "engine/replay/StateHash.h"
#include "engine/services/FileRequests.h"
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
  // There is no return value after fail(), so it must not return. restoreState() catches LoadError
  // around each single value.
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
  // Written without indentation. Bytes that are not valid UTF-8 are replaced instead of making
  // dump() throw, so one bad string in the state cannot stop a recording.
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Text that does not parse to an object changes nothing, and a state the text does not mention
// keeps its value.
void restoreState(std::string_view text) {
  const json::Document document = json::parse(text);
  if (!document.ok() || !document.root().isObject()) return;
  const json::Value* root = &document.root();
  NoReferences resolver;
  for (const host::StateDesc& state : host::registry().states()) {
    const json::Value* value = root->find(state.name);
    if (!value) continue;
    // The try stands inside the loop so that one value that cannot be read does not keep the
    // states after it from being restored.
    try {
      readValue(*state.type, state.address, *value, resolver);
    } catch (const LoadError&) {
      // A reference: it keeps what the new run gave it.
    }
  }
}

// Reads everything as it stands at the call, so it has to run before the scene load changes the
// state, the store or the clock. The seed is the one from the options; LevelRecordings replaces it
// for scenes after the first.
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
  const Display& display = displayOf(&engine);
  h.screen.width = display.drawableSize().x;
  h.screen.height = display.drawableSize().y;
  h.screen.fullScreen = display.fullScreen();
  h.screen.desktop = display.currentMode();
  h.screen.modes = display.modes();
  return h;
}

// ---------------------------------------------------------------------------------------------

Recorder::~Recorder() { detach(); }

// Both observers refer to this Recorder: the engine holds a pointer to log_, and the file service
// a lambda that captures `this`. Clearing engine_ makes a second call do nothing, as when the
// destructor runs after finish().
void Recorder::detach() {
  if (!engine_) return;
  engine_->setInputObserver(nullptr);
  if (FileRequests* files = engine_->service<FileRequests>()) files->setReadObserver(nullptr);
  engine_ = nullptr;
}

bool Recorder::start(Engine& engine, const std::filesystem::path& path, const Header& header,
                     std::string& error) {
  // The file is opened first, so a failure returns with no observer installed by this call.
  if (!writer_.open(path, header, error)) return false;
  engine_ = &engine;
  engine.setInputObserver(&log_);
  if (FileRequests* files = engine.service<FileRequests>())
    files->setReadObserver([this](std::string_view file, std::span<const std::uint8_t> bytes,
                                  bool succeeded) { log_.fileRead(file, bytes, succeeded); });
  log_.clear();
  // Screen changes are measured from what the header says, so a difference that arises after the
  // header was taken is written with the first input step.
  log_.watchScreen(&engine, {header.screen.width, header.screen.height}, header.screen.fullScreen);
  // Frames are numbered from here: if the engine's count is 500 now, the frame that brings it to
  // 501 is recorded as 1.
  startFrame_ = engine.clock().frame;
  return true;
}

bool Recorder::snapshot(const Engine& engine, const std::filesystem::path& path,
                        std::string& error) const {
  return writer_.snapshot(path, engine.clock().frame - startFrame_, stateHash(engine), error);
}

void Recorder::afterFrame(const Engine& engine) {
  if (!writer_.isOpen()) return;
  const long frame = engine.clock().frame - startFrame_;
  if (frame <= 0) return;  // the frame that loaded the scene ran before the recording
  // Hashing the whole state is done only on the frames hashDue() picks; the others pass 0.
  writer_.frame(frame, engine.clock().realDelta, host::time::wallNow().seconds, log_.bytes(),
                Writer::hashDue(frame) ? shortHash(stateHash(engine)) : 0);
  // Cleared only after the bytes are handed over, so that the next record starts empty.
  log_.clear();
}

void Recorder::finish(const Engine& engine) {
  if (!writer_.isOpen()) return;
  // The end record needs the final frame number and state hash, so it is written before the engine
  // is let go. With no file open the whole call does nothing.
  writer_.end(engine.clock().frame - startFrame_, stateHash(engine));
  detach();
}

// ---------------------------------------------------------------------------------------------

Replayer::~Replayer() {
  // engine_ is set by restore(), so a Replayer that never restored has nothing to undo.
  if (!engine_) return;
  if (FileRequests* files = engine_->service<FileRequests>()) files->setReadObserver(nullptr);
  if (screenSet_) headlessDisplay().reset();
}

void Replayer::restore(Engine& engine) {
  const Header& h = recording_.header;
  // The store is the replay's own: only what the recorded run found in its store goes in.
  for (const SettingsStore::Entry& e : h.store) {
    // An entry holds a float or an int; std::get would throw on any other type.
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
  // headerOf() keeps no separate frameScale, so both scales start from the recorded timeScale.
  clock.frameScale = h.timeScale;
  clock.frame = static_cast<long>(h.frame);
  clock.physicsSteps = static_cast<long>(h.physicsSteps);
  pinWallClock(host::time::WallTime{h.wallStart});
  // In a window the window is the screen; without one the game sees the recorded run's.
  screenSet_ = !engine.window() && h.screen.width > 0 && h.screen.height > 0;
  // screenSet_ also decides whether feed() applies later screen changes and whether the destructor
  // resets the headless display. A header with a width or height of 0 leaves that display alone.
  if (screenSet_)
    headlessDisplay().setRecorded(h.screen.width, h.screen.height, h.screen.fullScreen,
                                  h.screen.desktop, h.screen.modes);
  engine_ = &engine;
  if (FileRequests* files = engine.service<FileRequests>())
    files->setReadObserver([this](std::string_view path, std::span<const std::uint8_t> bytes,
                                  bool succeeded) { fileRead(path, bytes, succeeded); });
}

// Compares the nth read of this frame with the nth recorded one, so feed() must have run first to
// load the list and reset the count. If the recorded run read a then b and this one starts with b,
// b is compared with a and noted. A difference does not stop the replay.
void Replayer::fileRead(std::string_view path, std::span<const std::uint8_t> bytes,
                        bool succeeded) {
  const std::vector<FileRead>& recorded = playback_.files();
  const FileRead read = fileReadOf(path, bytes, succeeded);
  // The count moves on for a matching read too, which keeps later reads lined up with their
  // records.
  const std::size_t at = filesSeen_++;
  if (at < recorded.size() && recorded[at] == read) return;
  std::string note = "the streaming file \"" + read.path + "\" ";
  if (at >= recorded.size())
    note += "was not read by the recorded run in this frame";
  else if (recorded[at].path != read.path)
    note += "was read where the recorded run read \"" + recorded[at].path + "\"";
  else if (recorded[at].succeeded != read.succeeded)
    note += read.succeeded ? "was read, the recorded run could not read it"
                           : "cannot be read, the recorded run read it";
  else
    note += "is not the one the recorded run read (" + std::to_string(read.size) + " bytes, then " +
            std::to_string(recorded[at].size) + ")";
  notes_.push_back(std::move(note));
}

// `index` is not checked and must be below frames(). Call this before the frame runs, so that code
// asking for the wall time gets the recorded one.
double Replayer::beginFrame(std::size_t index) const {
  const Frame& frame = recording_.frames[index];
  pinWallClock(host::time::WallTime{frame.wall});
  return frame.realDelta;
}

bool Replayer::feed(std::size_t index, Engine& engine, std::string& error) {
  // Notes and the read count belong to one frame and are reset before decoding, so they are fresh
  // even when feed() fails.
  notes_.clear();
  filesSeen_ = 0;
  if (!playback_.feed(recording_.events(recording_.frames[index]), engine.input(), error))
    return false;
  const std::optional<ScreenChange>& screen = playback_.screen();
  // The log writes a side that is not positive as 0; such a size is not passed on to the display.
  if (screen && screenSet_ && screen->size.x > 0 && screen->size.y > 0)
    headlessDisplay().setResolution(screen->size.x, screen->size.y, screen->fullScreen);
  return true;
}

// nullopt means there is nothing to compare, which a caller should not take for a mismatch. The
// state hash is shortened as it was when recorded, otherwise the two could not be equal.
std::optional<bool> Replayer::check(std::size_t index, const Engine& engine) const {
  const Frame& frame = recording_.frames[index];
  if (!frame.hash) return std::nullopt;
  return shortHash(stateHash(engine)) == *frame.hash;
}

// ---------------------------------------------------------------------------------------------

LevelRecordings::LevelRecordings(Engine& engine, std::filesystem::path folder)
    : engine_(engine), folder_(std::move(folder)) {}

LevelRecordings::~LevelRecordings() = default;

// Runs while the old scene is still in place, the last moment its state can be recorded and
// hashed. The old run is closed before the new header is taken and before the generator is seeded
// again, so neither step touches the hash that ends it.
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
    // This happens for a menu as well, since whether the scene is a level is known only after the
    // load.
    pending_->seed = static_cast<std::uint32_t>(engine_.random().range(0, INT_MAX));
    engine_.random().seed(pending_->seed);
  }
}

void LevelRecordings::sceneLoaded() {
  if (!pending_) return;
  // The header is taken out of pending_ at once, so it serves one load even when the function
  // returns early.
  Header header = std::move(*pending_);
  pending_.reset();
  if (!engine_.objects().findActiveByTag("Player")) return;  // a menu, not a level
  std::error_code ec;
  // The error is not looked at here; if the folder cannot be used, opening the file below fails
  // and is reported.
  std::filesystem::create_directories(folder_, ec);
  // Named by the wall clock and a count, so that names sort in the order the runs started.
  char name[64];
  // With wallStart 12345 and sequence_ 7 the name is "12345-007.tqreplay". The remainder keeps the
  // count at three digits, and the longest possible name fits the buffer.
  std::snprintf(name, sizeof name, "%lld-%03ld.tqreplay", static_cast<long long>(header.wallStart),
                sequence_++ % 1000);
  std::string error;
  if (!recorder_.start(engine_, folder_ / name, header, error)) {
    host::log::warning("replays: " + error);
    return;
  }
  // Pruned after the start, so the new file counts among those kept.
  prune();
}

void LevelRecordings::afterFrame() {
  recorder_.afterFrame(engine_);
  // The write error is noticed after the frame that caused it. finish() then detaches the
  // observers, and the game carries on.
  if (recorder_.recording() && !recorder_.good()) {
    host::log::warning("replays: cannot write " + recorder_.path().string() +
                       "; the run goes on unrecorded");
    recorder_.finish(engine_);
  }
}

void LevelRecordings::finish() { recorder_.finish(engine_); }

bool LevelRecordings::snapshot(const std::filesystem::path& path, std::string& error) const {
  if (!recorder_.recording()) {
    error = "no level is being recorded";
    return false;
  }
  return recorder_.snapshot(engine_, path, error);
}

// Sorted names put the oldest first, because each begins with its start time; this holds while
// those times have the same number of digits. A folder that cannot be opened gives an empty list,
// and nothing is removed.
void LevelRecordings::prune() {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec))
    if (entry.path().extension() == ".tqreplay") files.push_back(entry.path());
  if (files.size() <= kKept) return;
  std::sort(files.begin(), files.end());
  // Adding kKept to i avoids a subtraction that could wrap below zero. With 12 files, indices 0
  // and 1 are removed and 10 remain. A file that cannot be removed is passed over.
  for (std::size_t i = 0; i + kKept < files.size(); ++i) std::filesystem::remove(files[i], ec);
}

}  // namespace engine::replay
