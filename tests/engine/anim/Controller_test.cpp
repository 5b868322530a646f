// Controller files: what a good one becomes, and a bad one refused at the place to blame.
#include "engine/anim/Controller.h"

#include <gtest/gtest.h>

#include "AnimTestSupport.h"

namespace {

using engine::anim::ConditionOp;
using engine::anim::Controller;
using engine::anim::ParameterType;
using engine::anim::Transition;

TEST(ControllerFile, ReadsParametersStatesAndTransitions) {
  Controller c;
  std::string error;
  // Everything below reads the controller this call fills, so a failed load ends the test here and
  // prints the loader's message.
  ASSERT_TRUE(engine::anim::loadController(
      animtest::fixtures() / "characters/walker.controller.json", c, error))
      << error;
  // The count is asserted before any element is read, because indexing past the end would be
  // undefined.
  ASSERT_EQ(c.parameters.size(), 4u);
  EXPECT_EQ(c.parameters[0].name, "Speed");
  EXPECT_EQ(c.parameters[0].type, ParameterType::Float);
  EXPECT_EQ(c.parameters[1].type, ParameterType::Bool);
  // A bool's default is read through the integer member, where 1 means true.
  EXPECT_EQ(c.parameters[1].initial.i, 1);
  EXPECT_EQ(c.parameters[2].initial.i, 2);
  EXPECT_EQ(c.parameters[3].type, ParameterType::Trigger);
  // Ids resolve to the controller's own slots; a name it never declared has none.
  EXPECT_EQ(c.slotOf(host::AnimatorParameter::resolve("Weapon")), 2);
  // resolve() gives an id for any name, declared or not, so the controller itself must report that
  // it has no slot for this one.
  EXPECT_EQ(c.slotOf(host::AnimatorParameter::resolve("NotAParameterOfWalker")),
            Controller::kNotDeclared);

  ASSERT_EQ(c.states.size(), 3u);
  // The start state is held as an index into states, as are the two ends of a transition.
  EXPECT_EQ(c.start, 0u);
  EXPECT_EQ(c.states[1].clip.file, "characters/walk.clip.json");
  EXPECT_FALSE(c.states[2].loop);

  // The any-state transition is checked first, then the others in file order.
  ASSERT_EQ(c.transitions.size(), 4u);
  EXPECT_EQ(c.transitions[0].from, Transition::kAnyState);
  EXPECT_EQ(c.transitions[0].to, 2u);
  // Conditions of all transitions sit in one list, and each transition marks its run with
  // firstCondition and conditionCount. The count is asserted first because the next line reads the
  // run's first entry.
  ASSERT_EQ(c.transitions[0].conditionCount, 2u);
  EXPECT_EQ(c.conditions[c.transitions[0].firstCondition].op, ConditionOp::TriggerSet);
  EXPECT_EQ(c.transitions[1].from, 0);
  EXPECT_FLOAT_EQ(c.transitions[1].fade, 0.5f);
  EXPECT_EQ(c.conditions[c.transitions[1].firstCondition].op, ConditionOp::Greater);
  EXPECT_TRUE(c.transitions[3].hasExitTime);
  // Exit time is in clip lengths, not seconds: 1.0 is reached when the clip has played through
  // once.
  EXPECT_FLOAT_EQ(c.transitions[3].exitTime, 1.0f);
}

// The fixture is used for write() and its temporary folder; loadController is called directly, not
// through the engine.
class BadController : public animtest::AnimTest {};

TEST_F(BadController, IsRefusedWithItsPlaceAndReason) {
  // This text is 46 characters on one line, and the columns expected below count on that. After "{
  // " it ends at column 48, so the trailing comma is at 49, an unknown key at 51 and the value of
  // "start" at 60. Changing its length moves the later columns.
  const std::string states = R"("states": [ { "name": "A" }, { "name": "B" } ])";
  struct Case {
    std::string text;
    std::string where;  // line:column
    std::string reason;
  };
  // The place is where the blame lies: a wrong value points at the value, an unknown key or a
  // second test in one condition at that key, and a missing key at the opening brace of the object
  // that lacks it.
  const Case cases[] = {
      {"{ " + states + ", }", "1:49", "trailing comma"},
      {"[]", "1:1", "a controller file is a JSON object"},
      {"{ \"parameters\": {} }", "1:1", "a controller needs \"states\""},
      {"{ \"states\": [] }", "1:13", "\"states\" is a non-empty array"},
      {"{ " + states + ", \"stat\": \"A\" }", "1:51", "unknown key \"stat\" in a controller file"},
      {"{ \"states\": [ { \"name\": \"A\" }, { \"name\": \"A\" } ] }", "1:42",
       "a second state named \"A\""},
      {"{ " + states + ", \"start\": \"C\" }", "1:60", "\"start\" names no state: \"C\""},
      {"{ \"parameters\": { \"P\": { \"type\": \"double\" } }, " + states + " }", "1:34",
       "a parameter's \"type\" is \"bool\", \"int\", \"float\" or \"trigger\""},
      {"{ \"parameters\": { \"P\": { \"type\": \"int\", \"default\": 1.5 } }, " + states + " }",
       "1:52", "the default of \"P\" is a whole number, found 1.5"},
      {"{ \"parameters\": { \"T\": { \"type\": \"trigger\", \"default\": true } }, " + states +
           " }",
       "1:56", "trigger \"T\" has no default"},
      {"{ " + states + ", \"transitions\": [ { \"from\": \"A\", \"to\": \"Z\" } ] }", "1:89",
       "\"to\" names no state: \"Z\""},
      {"{ " + states + ", \"transitions\": [ { \"to\": \"B\" } ] }", "1:68",
       "a transition needs \"from\""},
      {"{ " + states +
           ", \"transitions\": [ { \"from\": \"A\", \"to\": \"B\", \"when\": [ { \"parameter\": "
           "\"Q\" } ] } ] }",
       "1:119", "no parameter \"Q\" is declared"},
      {"{ \"parameters\": { \"F\": { \"type\": \"float\" } }, " + states +
           ", \"transitions\": [ { \"from\": \"A\", \"to\": \"B\", \"when\": [ { \"parameter\": "
           "\"F\", \"equals\": 1 } ] } ] }",
       "1:178", "float \"F\" is tested with \"greater\" or \"less\""},
      {"{ \"parameters\": { \"I\": { \"type\": \"int\" } }, " + states +
           ", \"transitions\": [ { \"from\": \"A\", \"to\": \"B\", \"when\": [ { \"parameter\": "
           "\"I\", \"less\": 1, \"greater\": 0 } ] } ] }",
       "1:177", "a condition tests one thing"},
      {"{ " + states + ", \"transitions\": [ { \"from\": \"A\", \"to\": \"B\", \"fade\": -1 } ] }",
       "1:102", "\"fade\" is seconds, 0 or more"},
      {"{ \"states\": [ { \"name\": \"A\", \"clip\": { \"file\": \"a.glb\" } } ] }", "1:38",
       "a clip from a glTF file names its \"animation\""},
      {"{ \"states\": [ { \"name\": \"A\", \"clip\": { \"file\": \"../a.clip.json\" } } ] }",
       "1:48", "a clip's file stays inside the assets folder"},
  };
  // Each round overwrites the same file and starts with a fresh controller and error, so nothing
  // carries over. The checks are EXPECTs, so one failing case doesn't hide the rest.
  for (const Case& c : cases) {
    const auto path = write("bad.controller.json", c.text);
    Controller controller;
    std::string error;
    EXPECT_FALSE(engine::anim::loadController(path, controller, error)) << c.text;
    // Path, place and reason are matched as one joined piece, so the ": " after the column keeps
    // 1:5 from passing for 1:51. Text before or after the piece is allowed.
    EXPECT_NE(error.find(path.string() + ":" + c.where + ": " + c.reason), std::string::npos)
        << "file: " << c.text << "\nerror: " << error;
  }
}

}  // namespace
