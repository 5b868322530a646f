// The input script: what it refuses when it loads, and what the frames see when it runs.
#include "app/InputScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "TestKinds.h"

namespace {

using apptest::Scratch;

// Shared by the three tests below, two of which hand text straight to the parser and compare its
// message, while the last runs a scene with a script and reads the frames back from the trace.
class InputScriptTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. The parser checks a "call" step against the
  // known component kinds, so Counter and its methods have to be registered before a case names
  // them. The registration lives in this process, which is why the last test runs its scene in
  // process too.
  static void SetUpTestSuite() { apptest::registerTestKinds(); }
};

TEST_F(InputScriptTest, FaultsAreRefusedWithTheirPosition) {
  // Columns count from 1 and usually point at the offending value, so editing a case's text moves
  // the number its message must carry.
  struct Case {
    std::string text;
    std::string error;  // after "s.json:"
  };
  // This prefix is 53 characters long, so the component name appended to it starts at column 54,
  // where "Nope" is reported. A missing argument is reported at column 23, the brace that opens
  // the call, and a wrong one at column 90, the start of the args array rather than the element in
  // it.
  const std::string call = R"([{"frame": 1, "call": {"object": "Box", "component": )";
  // In the case with three steps, the two at frame 3 are accepted, and only the step back to frame
  // 2 is refused.
  const std::vector<Case> cases = {
      {R"([{"frame": 1, "hold": ["Fire1"]},)",
       "1:34: unexpected end of file: the array opened at line 1, column 1 is not closed"},
      {R"({"frame": 1})", "1:1: an input script is a JSON array of steps"},
      {R"([{"frame": 1, "jump": ["Jump"]}])",
       "1:15: unknown step key \"jump\" (expected frame, hold, release, tap, axis, mouse, keys, "
       "click, slider or call)"},
      {R"([{"hold": ["Fire1"]}])", "1:2: a step needs a \"frame\""},
      {R"([{"frame": 1}])", "1:2: a step needs something to do besides its \"frame\""},
      {R"([{"frame": 0, "tap": ["Jump"]}])",
       "1:12: \"frame\" is a whole number, 1 or more (frame 1 is the first frame run)"},
      {R"([{"frame": 2.5, "tap": ["Jump"]}])",
       "1:12: \"frame\" is a whole number, 1 or more (frame 1 is the first frame run)"},
      {R"([{"frame": 3, "tap": ["A"]}, {"frame": 3, "tap": ["B"]}, {"frame": 2, "tap": ["C"]}])",
       "1:68: frame 2 comes after frame 3; steps go in frame order"},
      {R"([{"frame": 1, "hold": "Fire1"}])",
       "1:23: \"hold\" is an array of input names, e.g. [\"Fire1\"]"},
      {R"([{"frame": 1, "tap": [""]}])",
       "1:23: an input name is a non-empty string, found an empty one"},
      {R"([{"frame": 1, "release": [3]}])",
       "1:27: an input name is a non-empty string, found a number"},
      {R"([{"frame": 1, "axis": {"Horizontal": "left"}}])",
       "1:38: an axis value is a number, found a string"},
      {R"([{"frame": 1, "mouse": [4]}])", "1:24: \"mouse\" is [dx, dy] in pixels"},
      {R"([{"frame": 1, "keys": {"down": ["Spacebar"]}}])",
       "1:33: unknown key \"Spacebar\" (keys are named like \"A\", \"Digit1\", \"Space\", "
       "\"LeftShift\", \"Mouse0\")"},
      {R"([{"frame": 1, "keys": {"press": ["A"]}}])",
       "1:24: unknown \"keys\" entry \"press\" (expected down or up)"},
      {R"([{"frame": 1, "click": 5}])", "1:24: \"click\" names an object: a non-empty string"},
      {R"([{"frame": 1, "slider": {"object": "Volume"}}])", "1:25: \"slider\" needs \"value\""},
      {R"([{"frame": 1, "slider": {"object": "V", "value": 1, "step": 2}}])",
       "1:53: unknown \"slider\" key \"step\" (expected object, value)"},
      {call + R"("Nope", "method": "add"}}])", "1:54: unknown component kind \"Nope\""},
      {call + R"("Counter", "method": "explode"}}])",
       "1:75: Counter has no method \"explode\" (methods: add, say, remember, boom)"},
      {call + R"("Counter", "method": "add"}}])", "1:23: \"add\" takes 1 argument(s), given 0"},
      {call + R"("Counter", "method": "add", "args": ["two"]}}])",
       "1:90: argument 1 of \"add\" must be a whole number, found a string"},
      {call + R"("Counter", "method": "add", "args": 2}}])", "1:90: \"args\" is an array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    // The second argument is just the name the message starts with; no such file is written here.
    EXPECT_FALSE(app::InputScript::parse(c.text, "s.json", error));
    EXPECT_EQ(error, "s.json:" + c.error);
  }
}

// A number the input cannot use is refused at load with what is wrong with it: beyond a float,
// beyond what the input takes from a device in a frame, or not a number at all (JSON has no
// NaN or infinity, so those come as words or as numbers too large for the reader).
TEST_F(InputScriptTest, UnusableNumbersAreRefusedAndHugeValidOnesKept) {
  struct Case {
    std::string text;
    std::string error;  // after "s.json:"
  };
  // With "remember" as the method this prefix is 86 characters long, which puts the args array at
  // column 95.
  const std::string call =
      R"([{"frame": 1, "call": {"object": "Box", "component": "Counter", "method": "remember", )";
  // Three limits are told apart: 3e38 fits a float but passes the mouse limit, 1e39 is too large
  // for a float, and 1e400 is too large even for a double, so the reader itself stops. The message
  // rounds to six digits, so -10000001 shows as -1e+07 although it is one past the limit.
  const std::vector<Case> cases = {
      {R"([{"frame": 1, "mouse": [3e38, 3e38]}])",
       "1:25: dx is 3e+38; a frame's mouse motion in pixels is at most 1e+07 either way"},
      {R"([{"frame": 1, "mouse": [0, -10000001]}])",
       "1:28: dy is -1e+07; a frame's mouse motion in pixels is at most 1e+07 either way"},
      {R"([{"frame": 1, "mouse": [1e39, 0]}])", "1:25: dx is 1e+39, more than a float holds"},
      {R"([{"frame": 1, "axis": {"Mouse X": 1e39}}])",
       "1:35: an axis value is 1e+39, more than a float holds"},
      {R"([{"frame": 1, "axis": {"Horizontal": -2e6}}])",
       "1:38: an axis value is -2e+06; an axis is at most 1e+06 either way"},
      {R"([{"frame": 1, "axis": {"Horizontal": "NaN"}}])",
       "1:38: an axis value is a number, found a string"},
      {R"([{"frame": 1, "mouse": ["Infinity", 0]}])", "1:25: dx is a number, found a string"},
      {R"([{"frame": 1, "mouse": [NaN, 0]}])", "1:25: expected a value, found 'NaN'"},
      {R"([{"frame": 1, "mouse": [1e400, 0]}])", "1:25: number is too large"},
      {R"([{"frame": 1, "slider": {"object": "V", "value": -1e39}}])",
       "1:50: \"value\" is -1e+39, more than a float holds"},
      {call + R"("args": [1, 1e39]}}])",
       "1:95: argument 2 of \"remember\" is 1e+39, more than a float holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(app::InputScript::parse(c.text, "s.json", error));
    EXPECT_EQ(error, "s.json:" + c.error);
  }

  // At the limits, and a number too small for a float, which reads as 0.
  std::string error;
  const auto script = app::InputScript::parse(
      R"([{"frame": 1, "mouse": [1e7, -1e7], "axis": {"Mouse X": -1e6, "Horizontal": 1e-50}}])",
      "s.json", error);
  // Stops the test here on a refusal, since the next line dereferences the result.
  ASSERT_TRUE(script) << error;
  const app::ScriptStep& step = script->steps().at(0);
  // Whole numbers of this size are exact in a float, so plain equality holds.
  EXPECT_EQ(step.mouse, glm::vec2(1e7f, -1e7f));
  ASSERT_EQ(step.axes.size(), 2u);
  // The axes keep the order they were written in: "Mouse X" comes first, then "Horizontal", whose
  // 1e-50 is below the smallest float.
  EXPECT_EQ(step.axes[0].second, -1e6f);
  EXPECT_EQ(step.axes[1].second, 0.0f);
}

TEST_F(InputScriptTest, StepsReachTheirFrameAsInput) {
  const Scratch scratch;
  // Two steps share frame 4 and apply in file order.
  const auto script = scratch.write("script.json", R"([
    {"frame": 2, "hold": ["Fire1"], "axis": {"Horizontal": 1}},
    {"frame": 3, "tap": ["Kick"], "mouse": [12, -3]},
    {"frame": 4, "release": ["Fire1"]},
    {"frame": 4, "keys": {"down": ["E"]}},
    {"frame": 5, "axis": {"Horizontal": -0.5}, "keys": {"up": ["E"]}}
  ])");
  // Six frames are run although the last step is at frame 5, so the final one shows what persists
  // without new input.
  const apptest::Outcome run = apptest::runInProcess(
      {"--scene", "probe", "--assets", apptest::kAssets.string(), "--frames", "6", "--input",
       script.string(), "--trace", (scratch / "t.jsonl").string()});
  ASSERT_EQ(run.status, 0) << run.err;

  // The field order must match both the expected rows and the values read from the trace below.
  // Exact float comparison works because 0, 1, 12 and -0.5 have exact float forms.
  struct Seen {
    bool fire, firePressed, kick;
    float horizontal, mouseX;
    bool keyE;
    bool operator==(const Seen&) const = default;
  };
  // A hold lasts until its release, but firePressed is true just on the frame it begins. An axis
  // keeps its value until another step sets it, as 1 does from frame 2 through 4, whereas the
  // mouse's 12 is gone after frame 3.
  const std::vector<Seen> expected = {
      {false, false, false, 0, 0, false},      // 1
      {true, true, false, 1, 0, false},        // 2: hold, axis
      {true, false, true, 1, 12, false},       // 3: still held; tap and mouse for this frame
      {false, false, false, 1, 0, true},       // 4: released; axis kept; key down
      {false, false, false, -0.5f, 0, false},  // 5
      {false, false, false, -0.5f, 0, false},  // 6: nothing new
  };
  const auto trace = apptest::readJsonLines(scratch / "t.jsonl");
  // Line i of the trace is frame i + 1, and a differing length would make the indexing into the
  // expected rows run out of step or past the end.
  ASSERT_EQ(trace.size(), expected.size());
  for (std::size_t i = 0; i < trace.size(); ++i) {
    const nlohmann::json& s = trace[i].at("state");
    const Seen seen{s.at("Probe.fire"),       s.at("Probe.firePressed"), s.at("Probe.kick"),
                    s.at("Probe.horizontal"), s.at("Probe.mouseX"),      s.at("Probe.keyE")};
    EXPECT_TRUE(seen == expected[i]) << "frame " << i + 1 << ": " << s.dump();
  }
}

}  // namespace
