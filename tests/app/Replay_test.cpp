// Recording scripted runs with tarnquil-sim --record and running them again with --replay: a
// faithful recording reaches its end state, a changed one diverges at a named frame, a cut one
// runs up to its last whole frame, and a damaged or foreign one is refused in one line.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/Display.h"
#include "engine/replay/InputLog.h"
#include "engine/replay/Recording.h"
#include "engine/store/SettingsStore.h"

#include "AppTestSupport.h"

namespace {

using apptest::Outcome;
using apptest::runInProcess;
using apptest::Scratch;
using engine::replay::Bytes;
using engine::replay::Header;
using engine::replay::Recording;

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A script that walks, strafes, looks, jumps and fires, at frames that differ from run to run.
std::string scriptFor(int run) {
  const int f = 1 + run % 7;
  return "[{\"frame\": " + std::to_string(f) + ", \"hold\": [\"Vertical\"" +
         (run % 2 ? ", \"Sprint\"" : "") + "]}," + "{\"frame\": " + std::to_string(30 + run) +
         ", \"axis\": {\"Horizontal\": " + std::to_string(run % 3 - 1) + "}}," +
         "{\"frame\": " + std::to_string(50 + run) + ", \"mouse\": [" +
         std::to_string(4 * run - 30) + ", 3]}," + "{\"frame\": " + std::to_string(70 + run) +
         ", \"tap\": [\"Fire1\"], \"keys\": {\"down\": [\"Space\"]}}," +
         "{\"frame\": " + std::to_string(75 + run) + ", \"keys\": {\"up\": [\"Space\"]}}," +
         "{\"frame\": " + std::to_string(100 + 2 * run) + ", \"release\": [\"Vertical\"]}]";
}

// Records one scripted run; the recording's path.
std::filesystem::path record(const Scratch& scratch, const std::string& scene, int seed, int frames,
                             const std::string& script,
                             const std::vector<std::string>& extra = {}) {
  const auto input = scratch / ("in-" + scene + "-" + std::to_string(seed) + ".json");
  std::ofstream(input) << script;
  const auto file = scratch / (scene + "-" + std::to_string(seed) + ".tqreplay");
  std::vector<std::string> args = {"--scene",  scene,
                                   "--seed",   std::to_string(seed),
                                   "--frames", std::to_string(frames),
                                   "--input",  input.string(),
                                   "--record", file.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  const Outcome run = runInProcess(args);
  EXPECT_EQ(run.status, 0) << run.err;
  return file;
}

Outcome replay(const std::filesystem::path& file, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args = {"--replay", file.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return runInProcess(args);
}

// Writes `to` as the recording `from` with its header or its frames' input changed, keeping the
// hashes it recorded: what a run given other input than the recorded one would be checked
// against.
void rewrite(const std::filesystem::path& from, const std::filesystem::path& to,
             const std::function<void(Header&, std::vector<Bytes>&)>& edit) {
  std::string error;
  const std::optional<Recording> rec = Recording::read(from, error);
  ASSERT_TRUE(rec) << error;
  Header header = rec->header;
  std::vector<Bytes> events;
  for (const engine::replay::Frame& f : rec->frames) {
    const auto span = rec->events(f);
    events.emplace_back(span.begin(), span.end());
  }
  edit(header, events);
  engine::replay::Writer writer;
  ASSERT_TRUE(writer.open(to, header, error)) << error;
  for (std::size_t i = 0; i < rec->frames.size(); ++i) {
    const engine::replay::Frame& f = rec->frames[i];
    writer.frame(static_cast<long>(i + 1), f.realDelta, f.wall, events[i], f.hash.value_or(0));
  }
  writer.end(static_cast<long>(rec->frames.size()), *rec->endHash);
}

TEST(Replay, TwentyScriptedRunsReachTheirRecordedEndState) {
  const Scratch scratch;
  for (int run = 0; run < 20; ++run) {
    const std::string scene = run % 2 ? "arena" : "1";
    const int frames = 200 + 15 * run;
    const auto file = record(scratch, scene, 3 * run + 1, frames, scriptFor(run));
    const Outcome again = replay(file);
    EXPECT_EQ(again.status, 0) << "run " << run << ": " << again.out << again.err;
    EXPECT_EQ(again.out, file.string() + ": reached the recorded end state after frame " +
                             std::to_string(frames) + "\n");
  }
}

TEST(Replay, ChangedInputOrStoreValueDivergesAtANamedFrame) {
  const Scratch scratch;
  const auto file = record(scratch, "1", 5, 300, scriptFor(4));
  ASSERT_EQ(replay(file).status, 0);

  struct Case {
    const char* what;
    std::function<void(Header&, std::vector<Bytes>&)> edit;
  };
  const std::vector<Case> cases = {
      // The frame that starts the walk gets no input: the player stays where it stood.
      {"input",
       [](Header&, std::vector<Bytes>& events) {
         for (Bytes& e : events)
           if (!e.empty()) {
             e.clear();
             return;
           }
       }},
      {"store",
       [](Header& h, std::vector<Bytes>&) {
         h.store.push_back({"Ui.AudioVolume", 0.5f});
       }},
  };
  for (const Case& c : cases) {
    const auto changed = scratch / (std::string(c.what) + ".tqreplay");
    rewrite(file, changed, c.edit);
    const Outcome again = replay(changed);
    EXPECT_EQ(again.status, 1) << c.what << ": " << again.out << again.err;
    EXPECT_TRUE(again.out.starts_with(changed.string() + ": diverged at frame "))
        << c.what << ": " << again.out;
  }
}

TEST(Replay, ACutRecordingRunsUpToItsLastWholeFrameAndSaysWhereItEnds) {
  const Scratch scratch;
  const auto file = record(scratch, "arena", 9, 300, scriptFor(9));
  const std::vector<std::uint8_t> whole = fileBytes(file);
  std::size_t previous = 301;
  // One byte less loses only the end record; more loses frames too.
  for (const std::size_t lost : {1, 100, 300}) {
    const auto cut = scratch / "cut.tqreplay";
    writeBytes(cut, std::vector<std::uint8_t>(whole.begin(), whole.end() - lost));
    std::string error;
    const std::optional<Recording> rec = Recording::read(cut, error);
    ASSERT_TRUE(rec) << error;
    const std::size_t frames = rec->frames.size();
    EXPECT_LT(frames, previous);
    EXPECT_GT(frames, 0u);
    previous = frames;
    const auto trace = scratch / "cut.jsonl";
    const Outcome again = replay(cut, {"--trace", trace.string()});
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_NE(again.out.find("cut short: it ends at frame " + std::to_string(frames) + ","),
              std::string::npos)
        << again.out;
    EXPECT_EQ(apptest::readJsonLines(trace).size(), frames);
  }
  EXPECT_LT(previous, 300u);
  // Cut inside its header, nothing of it can run.
  const auto stub = scratch / "stub.tqreplay";
  writeBytes(stub, std::vector<std::uint8_t>(whole.begin(), whole.begin() + 30));
  const Outcome refused = replay(stub);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.errLines(),
            std::vector<std::string>{"tarnquil-sim: " + stub.string() +
                                     ": ends inside its header, or its header is damaged"});
}

TEST(Replay, ADamagedOrForeignRecordingIsRefusedInOneLine) {
  const Scratch scratch;
  const auto file = record(scratch, "1", 2, 200, scriptFor(2));
  const std::vector<std::uint8_t> whole = fileBytes(file);
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* says;
  };
  auto flipped = [&](std::size_t at) {
    return [&, at](const std::filesystem::path& path) {
      std::vector<std::uint8_t> bytes = whole;
      bytes.at(at) ^= 0x5a;
      writeBytes(path, bytes);
    };
  };
  const std::vector<Case> cases = {
      {"header", flipped(40), "damaged header"},
      {"frames", flipped(whole.size() - 40), "damaged"},
      {"magic", flipped(0), "not a recording"},
      {"empty", [](const std::filesystem::path& p) { writeBytes(p, {}); }, "not a recording"},
      {"foreign",
       [&](const std::filesystem::path& p) {
         rewrite(file, p, [](Header& h, std::vector<Bytes>&) { h.build = "0.1.0+elsewhere"; });
       },
       "made by another build (0.1.0+elsewhere"},
  };
  for (const Case& c : cases) {
    const auto bad = scratch / (std::string(c.name) + ".tqreplay");
    c.make(bad);
    const Outcome again = replay(bad);
    EXPECT_EQ(again.status, 2) << c.name << ": " << again.out << again.err;
    ASSERT_EQ(again.errLines().size(), 1u) << c.name << ": " << again.err;
    EXPECT_TRUE(again.err.starts_with("tarnquil-sim: " + bad.string() + ": ")) << again.err;
    EXPECT_NE(again.err.find(c.says), std::string::npos) << c.name << ": " << again.err;
  }
  const Outcome missing = replay(scratch / "none.tqreplay");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.errLines().size(), 1u) << missing.err;
}

// A replay runs on a store of its own, seeded from the recording (the end state's hash holds the
// store's values, so a replay that missed them would diverge): the recorded run's store file is
// left exactly as it was.
TEST(Replay, WatchingLeavesTheStoreFileByteForByte) {
  const Scratch scratch;
  const auto store = scratch / "settings.db";
  {
    engine::SettingsStore values(store);
    values.writeInt("RANK", 3);
    values.writeFloat("AudioVolume", 0.25f);
  }
  const auto file = record(scratch, "arena", 4, 300, scriptFor(4), {"--store", store.string()});
  std::string error;
  const std::optional<Recording> rec = Recording::read(file, error);
  ASSERT_TRUE(rec) << error;
  EXPECT_EQ(rec->header.store,
            (std::vector<engine::SettingsStore::Entry>{{"AudioVolume", 0.25f}, {"RANK", 3}}));
  const std::vector<std::uint8_t> before = fileBytes(store);
  const Outcome again = replay(file);
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_EQ(fileBytes(store), before);
}

// What a run read from the streaming folder goes into its recording: a replay that reads other
// bytes says which file, in which frame.
TEST(Replay, AStreamingFileThatChangedIsNamed) {
  const Scratch scratch;
  const auto assets = scratch / "assets";
  std::filesystem::create_directories(assets / "scenes");
  std::filesystem::create_directories(assets / "streaming");
  std::filesystem::create_directory_symlink(
      std::filesystem::path(TARNQUIL_SOURCE_ASSETS) / "templates", assets / "templates");
  std::filesystem::create_symlink(
      std::filesystem::path(TARNQUIL_SOURCE_ASSETS) / "scenes" / "skins.json",
      assets / "scenes" / "skins.json");
  const auto preview = assets / "streaming" / "gunskin1.png";
  std::filesystem::copy_file(
      std::filesystem::path(TARNQUIL_GENERATED_ASSETS) / "streaming" / "gunskin1.png", preview);
  const auto file = record(scratch, "skins", 2, 60, "[]", {"--assets", assets.string()});
  const Outcome same = replay(file, {"--assets", assets.string()});
  EXPECT_EQ(same.status, 0) << same.out << same.err;
  EXPECT_EQ(same.err.find("streaming file"), std::string::npos) << same.err;

  writeBytes(preview, {1, 2, 3});
  const Outcome changed = replay(file, {"--assets", assets.string()});
  const std::string note = "of the recording: the streaming file \"" + preview.string() +
                           "\" is not the one the recorded run read (3 bytes, then ";
  EXPECT_NE(changed.err.find(note), std::string::npos) << changed.err;
  EXPECT_NE(changed.err.find("tarnquil-sim: frame "), std::string::npos) << changed.err;
}

// A change of screen mode goes into the recording with the frame that saw it, and a replay
// without a window is shown the recorded run's screen, modes included.
TEST(Replay, TheScreenModeAndItsChangesAreRecorded) {
  const Scratch scratch;
  engine::headlessDisplay().reset();
  const std::string script =
      R"([{ "frame": 20, "call": { "object": "Menu", "component": "Ui", "method": "SetResolution",
            "args": [0] } }])";
  const auto file = record(scratch, "0", 3, 60, script);
  std::string error;
  const std::optional<Recording> rec = Recording::read(file, error);
  ASSERT_TRUE(rec) << error;
  const engine::replay::ScreenState& screen = rec->header.screen;
  EXPECT_EQ(screen.width, 1280);
  EXPECT_EQ(screen.height, 720);
  EXPECT_EQ(screen.desktop, engine::HeadlessDisplay::kDesktop);
  EXPECT_EQ(screen.modes, engine::headlessDisplay().modes());
  // The mode the call chose, in the frame that made it (the runner's calls come with its input).
  engine::replay::InputPlayback playback;
  engine::Input input;
  std::vector<std::pair<std::size_t, engine::replay::ScreenChange>> changes;
  for (std::size_t i = 0; i < rec->frames.size(); ++i) {
    ASSERT_TRUE(playback.feed(rec->events(rec->frames[i]), input, error)) << error;
    if (playback.screen()) changes.emplace_back(i + 1, *playback.screen());
  }
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].first, 20u);
  EXPECT_EQ(changes[0].second.size, glm::ivec2(800, 600));

  // Replayed from another screen, it is shown the recorded one and agrees to its end.
  engine::headlessDisplay().setResolution(1600, 900, true);
  const Outcome again = replay(file);
  EXPECT_EQ(again.status, 0) << again.out << again.err;

  // A run on a display of other modes lists those on its settings page when replayed.
  const auto other = scratch / "other-display.tqreplay";
  rewrite(file, other, [](Header& header, std::vector<Bytes>&) {
    header.screen.modes = {{1024, 768, 75}, {2560, 1440, 144}};
    header.screen.desktop = {2560, 1440, 144};
  });
  const auto dump = scratch / "other.json";
  const Outcome listed = replay(other, {"--dump", dump.string()});
  ASSERT_TRUE(std::filesystem::exists(dump)) << listed.out << listed.err;
  // The game lists the window's own size among them too.
  const nlohmann::json dropdown = apptest::object(apptest::readJson(dump), "ResolutionDropdown");
  nlohmann::json options;
  for (const nlohmann::json& c : dropdown.at("components"))
    if (c.at("type") == "Dropdown") options = c.at("options");
  EXPECT_EQ(options, nlohmann::json::array({"1024 × 768", "1280 × 720", "2560 × 1440"})) << options;
  engine::headlessDisplay().reset();
}

}  // namespace
