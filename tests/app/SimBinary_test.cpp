// The tarnquil-sim binary against its command-line contract: what it writes after a run, and
// how it refuses what it cannot use.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "engine/platform/FileBytes.h"

#include "AppTestSupport.h"
#include "NotRegularFiles.h"

namespace {

using apptest::kAssets;
using apptest::Outcome;
using apptest::runBinary;
using apptest::Scratch;

// Puts the shared asset folder after the test's own options, so each test spells out only the
// options it is about. The list is taken by value, so the caller's vector stays as it was.
std::vector<std::string> withAssets(std::vector<std::string> args) {
  args.insert(args.end(), {"--assets", kAssets.string()});
  return args;
}

// No --dt is given here, so the trace check at the end also pins the default step of 1/120 s.
TEST(SimBinary, RunWritesTheDumpAndATraceLinePerFrame) {
  const Scratch scratch;
  const auto tmp = scratch / "tmp";
  // TMPDIR only names a folder, so it has to exist before the run starts. The is_empty check below
  // would throw if the folder were missing.
  std::filesystem::create_directory(tmp);
  const Outcome run = runBinary(
      withAssets({"--scene", "plain", "--frames", "300", "--dump", (scratch / "out.json").string(),
                  "--trace", (scratch / "t.jsonl").string()}),
      {"TMPDIR=" + tmp.string()});
  // An ASSERT, because everything after it reads files that a failed run may not have written.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The temporary store went with the run.
  EXPECT_TRUE(std::filesystem::is_empty(tmp));

  const nlohmann::json dump = apptest::readJson(scratch / "out.json");
  EXPECT_EQ(dump.at("scene"), "plain");
  EXPECT_EQ(dump.at("frame"), 300);
  EXPECT_EQ(dump.at("timeScale"), 1.0);
  EXPECT_TRUE(dump.at("state").is_object());
  // Without --store the run starts with an empty store and this scene writes nothing to it. The
  // empty log means that not even a warning was raised.
  EXPECT_EQ(dump.at("store"), nlohmann::json::object());
  EXPECT_EQ(dump.at("log"), nlohmann::json::array());

  // Hierarchy order, world positions, and the template's hidden prototype left out.
  std::vector<std::string> names;
  for (const auto& entry : dump.at("objects")) names.push_back(entry.at("name"));
  // The whole list is compared, so an extra object fails the test just as a missing or misplaced
  // one does.
  EXPECT_EQ(names, (std::vector<std::string>{"Player", "Camera", "Crate", "Lid", "Hidden"}));
  const nlohmann::json camera = apptest::object(dump, "Camera");
  // JSON numbers are compared without tolerance. A 32-bit 1.8 widened to double would read
  // 1.7999999523 and fail, so the dump has to write the short decimal form.
  EXPECT_EQ(camera.at("position"), nlohmann::json::parse("[0.0, 1.8, 0.1]"));
  EXPECT_EQ(camera.at("tag"), "Untagged");
  EXPECT_EQ(camera.at("active"), true);
  EXPECT_EQ(apptest::object(dump, "Lid").at("position"), nlohmann::json::parse("[10.0, 0.5, 5.0]"));
  EXPECT_EQ(apptest::object(dump, "Crate").at("tag"), "Item");
  EXPECT_EQ(apptest::object(dump, "Hidden").at("active"), false);

  const std::vector<nlohmann::json> trace = apptest::readJsonLines(scratch / "t.jsonl");
  ASSERT_EQ(trace.size(), 300u);
  for (std::size_t i = 0; i < trace.size(); ++i) {
    const nlohmann::json& line = trace[i];
    // Frames count from 1 while the vector counts from 0: trace[0] is frame 1 and trace[299] is
    // frame 300, the same number the dump reports.
    ASSERT_EQ(line.at("frame"), static_cast<long>(i + 1));
    // Frame time is the step multiplied by the scale in force during that frame. At scale 1 that
    // is 1/120, about 0.00833 s.
    ASSERT_DOUBLE_EQ(line.at("frameTime").get<double>(),
                     1.0 / 120.0 * line.at("timeScale").get<double>());
    ASSERT_TRUE(line.at("state").is_object());
  }
}

// Besides the step, this covers the joined spelling --frames=4, where the other tests pass the
// value as a separate argument. A step of 0.25 has an exact binary form, so the frame time can be
// compared with plain equality.
TEST(SimBinary, FrameTimeFollowsDtAndTheStoreFileIsKept) {
  const Scratch scratch;
  const Outcome run = runBinary(
      withAssets({"--scene", "plain", "--frames=4", "--dt", "0.25", "--store",
                  (scratch / "kept.db").string(), "--trace", (scratch / "t.jsonl").string()}));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto trace = apptest::readJsonLines(scratch / "t.jsonl");
  ASSERT_EQ(trace.size(), 4u);
  EXPECT_EQ(trace.back().at("frameTime"), 0.25);
  EXPECT_TRUE(std::filesystem::exists(scratch / "kept.db"));
}

// The runner starts the engine's own services: a crate in a scene falls onto its floor.
TEST(SimBinary, ScenesRunWithPhysics) {
  // At the default step of 1/120 s, 360 frames are three seconds of simulated time for the crate
  // to fall and come to rest.
  const Scratch scratch;
  const Outcome run = runBinary(withAssets(
      {"--scene", "drop", "--frames", "360", "--dump", (scratch / "dump.json").string()}));
  ASSERT_EQ(run.status, 0) << run.err;
  const auto crate = apptest::object(apptest::readJson(scratch / "dump.json"), "Crate");
  // Calling at() on a null JSON value throws, so a missing crate is caught here as a plain failure
  // first.
  ASSERT_FALSE(crate.is_null());
  // Element 1 of the position is the height. The tolerance of 0.02 allows for the small error with
  // which a physics solver lets a body settle.
  EXPECT_NEAR(crate.at("position").at(1).get<double>(), 1.0, 0.02);
}

// The dumps are compared as text and not as parsed JSON, so key order and number formatting have
// to repeat too. That another seed changes a run is checked in SimRunnerTest, with the Dice
// component.
TEST(SimBinary, SameSeedGivesTheSameDump) {
  const Scratch scratch;
  for (const char* name : {"a.json", "b.json"}) {
    const Outcome run = runBinary(withAssets({"--scene", "plain", "--frames", "30", "--seed", "7",
                                              "--dump", (scratch / name).string()}));
    ASSERT_EQ(run.status, 0) << run.err;
  }
  EXPECT_EQ(apptest::readText(scratch / "a.json"), apptest::readText(scratch / "b.json"));
}

TEST(SimBinary, HelpListsTheOptions) {
  const Outcome run = runBinary({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // Only fragments are looked for, so the layout of the help may change freely. The names, their
  // value placeholders and the default of 600 frames may not.
  for (const char* text : {"--scene NAME", "--frames N", "(default 600)", "--dt SECONDS",
                           "--input SCRIPT.json", "--dump OUT.json", "--trace OUT.jsonl"})
    EXPECT_NE(run.out.find(text), std::string::npos) << text;
}

// The expected text is the scene file's full path followed by the case's suffix. The first two
// cases carry a line and column within the file; the missing file has none, as there was no text
// to point into.
TEST(SimBinary, BadSceneIsRefusedWithItsPathLineAndColumn) {
  struct Case {
    const char* scene;
    std::string line;  // the whole line after the scene file's path
  };
  const std::vector<Case> cases = {
      {"malformed", ":3:5: expected ',' or ']' after an array element, found '{'"},
      {"unknown-key",
       ":2:23: unknown object key \"colour\" (expected id, name, tag, active, "
       "position, rotation, scale, components, children or template)"},
      {"missing", ": cannot open: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    const Scratch scratch;
    const Outcome run =
        runBinary(withAssets({"--scene", c.scene, "--dump", (scratch / "out.json").string()}));
    EXPECT_EQ(run.status, 2);
    const std::string path = (kAssets / "scenes" / (std::string(c.scene) + ".json")).string();
    // Comparing the whole list of lines also proves that nothing else was printed to the error
    // stream.
    EXPECT_EQ(run.errLines(), std::vector<std::string>{path + c.line});
    // A refused scene must not leave a dump behind that could be taken for the result of a run.
    EXPECT_FALSE(std::filesystem::exists(scratch / "out.json"));
  }
}

TEST(SimBinary, BadOptionsAreRefusedWithOneLine) {
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  // Several cases sit right at a limit: 4294967296 is one more than the largest 32-bit unsigned
  // value, and 0.34 is just over 1/3. In the third case the word after --scene is itself an
  // option, so it counts as a missing value and not as a scene called "--frames".
  const std::vector<Case> cases = {
      {{}, "--scene NAME is required"},
      {{"--scene"}, "--scene needs a value"},
      {{"--scene", "--frames", "3"}, "--scene needs a value"},
      {{"--scene", "../plain"}, "invalid scene name \"../plain\""},
      {{"--scene", "plain", "--frames", "ten"}, "--frames takes a whole number, got \"ten\""},
      {{"--scene", "plain", "--frames", "-1"}, "--frames is between 0 and"},
      {{"--scene", "plain", "--frames", "12x"}, "--frames takes a whole number"},
      {{"--scene", "plain", "--dt", "0"}, "--dt is more than 0 and at most 1/3 seconds, got 0"},
      {{"--scene", "plain", "--dt", "0.34"}, "--dt is more than 0 and at most 1/3 seconds"},
      {{"--scene", "plain", "--dt", "nan"}, "--dt takes a number, got \"nan\""},
      {{"--scene", "plain", "--seed", "4294967296"}, "--seed is between 0 and 4294967295"},
      {{"--scene", "plain", "--mobile=yes"}, "--mobile takes no value"},
      {{"--scene", "plain", "--store", ""}, "--store needs a file or folder name"},
      {{"--scene", "plain", "--colour"}, "unknown option \"--colour\""},
      {{"--scene", "plain", "extra"}, "unexpected argument \"extra\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // The arguments go in without withAssets, so each refusal has to come about with no asset
    // folder named.
    const Outcome run = runBinary(c.args);
    EXPECT_EQ(run.status, 2);
    const auto lines = run.errLines();
    // An ASSERT, since the checks below index lines[0].
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_TRUE(lines[0].starts_with("tarnquil-sim: ")) << lines[0];
    // Each reason is matched as a fragment, which lets a case such as "--frames is between 0 and"
    // leave the upper limit open.
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("--help"), std::string::npos) << lines[0];
  }
}

// The reported position 3:16 is the opening quote of "press": on the script's third line two
// spaces, the brace, "frame": 3, the comma and a space fill columns 1 to 15. Both numbers
// therefore count from 1.
TEST(SimBinary, BadInputScriptIsRefusedWithItsPosition) {
  const Scratch scratch;
  const auto script = scratch.write("script.json",
                                    "[\n  {\"frame\": 2, \"hold\": [\"Fire1\"]},\n"
                                    "  {\"frame\": 3, \"press\": [\"Jump\"]}\n]\n");
  const Outcome run = runBinary(withAssets({"--scene", "plain", "--input", script.string()}));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.errLines(),
            std::vector<std::string>{script.string() +
                                     ":3:16: unknown step key \"press\" (expected frame, hold, "
                                     "release, tap, axis, mouse, keys, click, slider or call)"});
}

// What the runner is given to read must be a regular file within its size: a pipe, a device or
// a huge file is one line and exit 2, never a wait or an endless read.
TEST(SimBinary, InputsAndScenesThatAreNoRegularFilesExit2WithOneLine) {
  const Scratch scratch;
  // The files are made with the input script's own size limit, so the oversized case follows that
  // limit if it changes.
  auto scripts = testsupport::makeNotRegularFiles(scratch / "scripts", "script", ".json",
                                                  engine::files::kInputScript.maxBytes);
  // Reading this device never reaches an end, so the runner has to judge the kind of file before
  // it reads. It is tried only with --input, because --scene takes a name and refuses a path.
  scripts.push_back({"/dev/zero itself", "/dev/zero", "not a regular file (a character device)"});
  for (const auto& c : scripts) {
    SCOPED_TRACE("--input " + c.what);
    const Outcome run = runBinary(withAssets({"--scene", "plain", "--input", c.path.string()}));
    EXPECT_EQ(run.status, 2);
    ASSERT_EQ(run.errLines().size(), 1u) << run.err;
    EXPECT_TRUE(run.errLines()[0].starts_with(c.path.string() + ": ")) << run.err;
    EXPECT_NE(run.errLines()[0].find(c.reason), std::string::npos) << run.err;
  }
  const auto assets = scratch / "assets";
  // Here the scratch folder stands in for the whole asset folder, with the odd files under its
  // scenes folder. That is why withAssets is not used below.
  for (const auto& c : testsupport::makeNotRegularFiles(assets / "scenes", "scene", ".json",
                                                        engine::files::kScene.maxBytes)) {
    SCOPED_TRACE("--scene " + c.what);
    // A scene is chosen by its file name without the extension, yet the error has to show the full
    // path that the runner built from it.
    const Outcome run = runBinary({"--scene", c.path.stem().string(), "--assets", assets.string()});
    EXPECT_EQ(run.status, 2);
    ASSERT_EQ(run.errLines().size(), 1u) << run.err;
    EXPECT_TRUE(run.errLines()[0].starts_with(c.path.string() + ": ")) << run.err;
    EXPECT_NE(run.errLines()[0].find(c.reason), std::string::npos) << run.err;
  }
}

// Exit status 1 marks output that could not be written, as opposed to the 2 used for refused
// options, scenes and scripts. The parent folder does not exist, and the runner is expected to
// report that and not create it.
TEST(SimBinary, OutputThatCannotBeWrittenExits1) {
  const Scratch scratch;
  const std::string nowhere = (scratch / "no-such-folder" / "out").string();
  for (const char* option : {"--dump", "--trace"}) {
    SCOPED_TRACE(option);
    const Outcome run = runBinary(withAssets({"--scene", "plain", option, nowhere}));
    EXPECT_EQ(run.status, 1);
    const std::string what = std::string(option) == "--dump" ? "dump" : "trace";
    EXPECT_EQ(run.errLines(),
              std::vector<std::string>{"tarnquil-sim: cannot write the " + what + " " + nowhere +
                                       ": No such file or directory"});
  }
}

// Two runs on one store file would each keep their own totals; the second is turned away while
// the first runs, and the lock goes with the first however it ends. Temporary stores are
// every run's own.
TEST(SimBinary, ASecondRunOnTheSameStoreSaysSoAndExits1) {
  const Scratch scratch;
  const std::string store = (scratch / "settings.db").string();
  const std::vector<std::string> second =
      withAssets({"--scene", "plain", "--frames", "1", "--store", store});
  // The frame count is far more than the run can finish during the test, so the first run still
  // holds the store while the next two are tried. It is ended by a signal, not awaited.
  apptest::Started first(
      TARNQUIL_SIM_PATH,
      withAssets({"--scene", "plain", "--frames", "100000000", "--store", store}), {});
  // The run owns its store before it opens it.
  const bool opened = apptest::waitForFile(store);
  const Outcome refused = runBinary(second);
  const Outcome temporary = runBinary(withAssets({"--scene", "plain", "--frames", "1"}));
  const int firstPid = first.pid();
  kill(firstPid, SIGKILL);  // the lock goes with the process however it ends
  // kill() only sends the signal. Waiting makes sure that the process is gone, and its lock with
  // it, before the same store is tried again below.
  first.wait();
  // Checked only now because a failed ASSERT leaves the test at once, and the long first run has
  // to be ended before that.
  ASSERT_TRUE(opened);

  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.errLines(),
            std::vector<std::string>{"tarnquil-sim: another game is running on " + store +
                                     " (process " + std::to_string(firstPid) +
                                     "); one game at a time may own a data folder"});
  EXPECT_EQ(temporary.status, 0) << "a temporary store is the run's own: " << temporary.err;
  // The same arguments that were refused before must now succeed, so a killed run leaves nothing
  // that blocks the next one.
  const Outcome after = runBinary(second);
  EXPECT_EQ(after.status, 0) << after.err;
}

}  // namespace
