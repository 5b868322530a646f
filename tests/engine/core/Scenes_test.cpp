// Scene and template files: fields and references set through the kinds' field lists, template
// copies remapped into themselves, and every fault refused with path:line:column.
#include <fstream>

#include "engine/core/ObjectTable.h"
#include "engine/physics/PhysicsWorld.h"

#include "CoreTestSupport.h"
#include "TempFolder.h"

namespace coretest {
namespace {

class ScenesTest : public EngineTest {};

// No frame runs until the end of the test, so what is checked before that comes from loadScene
// alone.
TEST_F(ScenesTest, ASceneSetsFieldsAndWiresReferencesBeforeAnyHook) {
  std::string error;
  ASSERT_TRUE(engine().loadScene("wired", &error)) << error;
  host::Object boss = host::scene::find("Boss");
  host::Object minion = host::scene::find("Minion");
  // An assertion, not an expectation, because the lines below use both objects and would fail on
  // an empty one.
  ASSERT_TRUE(boss && minion);
  EXPECT_EQ(boss.tag(), "Enemy");
  EXPECT_NEAR(boss.position().x, 10, 1e-5);
  EXPECT_NEAR(boss.forward().x, 1, 1e-5);  // yaw 90 turns forward to +x
  EXPECT_NEAR(boss.findChild("Eye").position().y, 1, 1e-5);

  auto& linker = boss.component<Linker>();
  EXPECT_TRUE(linker.target == minion);
  // Compares addresses: the field must hold the very component that sits on the minion, not an
  // equal one.
  EXPECT_EQ(linker.recorder.get(), &minion.component<Recorder>());
  ASSERT_TRUE(linker.spawn);
  EXPECT_EQ(linker.spawn.name(), "Crate");
  EXPECT_EQ(linker.picture.path(), "pictures/dot.png");
  // Checked with ASSERT because the next line indexes the list.
  ASSERT_EQ(linker.list.size(), 2u);
  EXPECT_TRUE(linker.list[0] == boss);
  EXPECT_EQ(linker.pair[1], 2.5f);
  EXPECT_EQ(linker.count, 7);
  EXPECT_EQ(linker.speed, 3.0f);
  EXPECT_EQ(linker.key, host::Key::LeftShift);
  EXPECT_EQ(linker.tuning.speed, 2.0f);
  EXPECT_EQ(linker.tuning.mode, Mode::Run);
  // A reference inside a nested struct is wired like one directly on the component.
  EXPECT_TRUE(linker.tuning.anchor == boss.findChild("Eye"));
  EXPECT_EQ(host::scene::currentName(), "wired");

  // Creation hooks in file order: the boss tree has none; the minion, then the placed crate.
  EXPECT_EQ(events(), (std::vector<std::string>{"minion:create", "crate:create"}));
  // The template's prototype is never found and never runs.
  EXPECT_FALSE(host::scene::find("Crate"));
  frames(1);
  // Exactly one entry: a prototype that ran along with the placed crate would add a second.
  EXPECT_EQ(std::count(events().begin(), events().end(), "crate:first"), 1);
}

// Covers a copy placed by the scene file, a copy of a live object and copies of a template made in
// code. In each, references within the copied tree must move to the copy's own objects and the
// others must stay as they were.
TEST_F(ScenesTest, ACopyPointsIntoItselfAndKeepsOutsideReferences) {
  ASSERT_TRUE(engine().loadScene("wired"));
  host::Object placed = host::scene::find("PlacedCrate");
  ASSERT_TRUE(placed);
  auto& placedLinker = placed.component<Linker>();
  host::Object placedLid = placed.findChild("Lid");
  // The target must be the lid of this very copy. A reference left unmapped would still point at
  // the lid of the template's prototype.
  EXPECT_TRUE(placedLinker.target == placedLid);
  EXPECT_EQ(placedLinker.recorder.get(), &placed.component<Recorder>());
  EXPECT_TRUE(placedLinker.list[0] == placed);
  // spawn refers to a template, not to an object within the copied tree, so the crate and the boss
  // share the same one.
  EXPECT_TRUE(placedLinker.spawn == host::scene::find("Boss").component<Linker>().spawn);

  // A copy of a live object: the reference to the outside minion stays, the one to its own
  // child moves into the copy.
  host::Object boss = host::scene::find("Boss");
  auto& bossLinker = boss.component<Linker>();
  // The scene file aimed target at the minion. Aiming it at the boss's own child gives the copy
  // below one reference that must move, next to recorder, which still points outside and must
  // stay.
  bossLinker.target = boss.findChild("Eye");
  const glm::vec3 where{0, 0, 20};
  // glm's quaternion constructor takes w first, so (1, 0, 0, 0) is the identity, no rotation.
  host::Object copy = host::scene::instantiate(boss, where, glm::quat(1, 0, 0, 0));
  auto& copyLinker = copy.component<Linker>();
  EXPECT_TRUE(copyLinker.target == copy.findChild("Eye"));
  // Guards the check above: it would also hold if findChild gave the same Eye for both trees.
  EXPECT_FALSE(copyLinker.target == boss.findChild("Eye"));
  EXPECT_EQ(copyLinker.recorder.get(), &host::scene::find("Minion").component<Recorder>());
  // One list holds both kinds of reference: entry 0 was the boss itself and becomes the copy,
  // entry 1 is the minion and stays. Remapping therefore goes entry by entry, not list by list.
  EXPECT_TRUE(copyLinker.list[0] == copy);
  EXPECT_TRUE(copyLinker.list[1] == host::scene::find("Minion"));
  EXPECT_EQ(copyLinker.count, 7);
  EXPECT_EQ(copyLinker.tuning.mode, Mode::Run);
  EXPECT_TRUE(copyLinker.tuning.anchor == copy.findChild("Eye"));  // nested references move too
  EXPECT_NEAR(glm::distance(copy.position(), where), 0, 1e-5);

  // Copies of a template at a position and under a parent.
  host::Object a = host::scene::instantiate(bossLinker.spawn, {5, 0, 0}, glm::quat(1, 0, 0, 0));
  // This overload takes a parent and no position, so the copy lands where the boss is, at x = 10,
  // as the last check shows.
  host::Object b = host::scene::instantiate(bossLinker.spawn, boss);
  EXPECT_TRUE(a.component<Linker>().target == a.findChild("Lid"));
  EXPECT_TRUE(b.parent() == boss);
  EXPECT_TRUE(b.component<Linker>().target == b.findChild("Lid"));
  EXPECT_NEAR(b.position().x, 10, 1e-5);
}

// Each bad scene is loaded over a good one. The message must be a single line holding the full
// path with its position and the reason, and the good scene must survive.
TEST_F(ScenesTest, FaultsAreRefusedWithFileLineAndColumn) {
  struct Case {
    const char* scene;
    // Joined to the fixtures folder before comparing, so the message must carry the whole path,
    // not just the file name.
    const char* where;   // file:line:column, the file relative to the fixtures
    const char* reason;  // a word of the reason
  };
  // A fault inside a template is reported at its place in the template's file, not at the scene
  // that uses it: see bad_template. The missing scene has a path but no line or column, as there
  // is no text to point into.
  const Case cases[] = {
      {"bad_json", "scenes/bad_json.json:3:5", "expected ',' or ']'"},
      {"bad_kind", "scenes/bad_kind.json:3:33", "unknown component kind \"Plyer\""},
      {"bad_field", "scenes/bad_field.json:4:11", "unknown field \"sped\" for Linker"},
      {"bad_reference", "scenes/bad_reference.json:2:66", "no object with id \"nobody\""},
      {"bad_type", "scenes/bad_type.json:2:65", "whole number"},
      {"bad_template", "templates/Broken.json:2:50", "expected a string"},
      {"bad_asset", "scenes/bad_asset.json:2:67", "inside the assets folder"},
      {"bad_handler", "scenes/bad_handler.json:4:66", "has a handler \"mrak\""},
      {"bad_handler_args", "scenes/bad_handler_args.json:4:82", "argument 2 of \"mark\""},
      {"bad_dynamic_handler", "scenes/bad_dynamic_handler.json:4:85", "\"mark\" takes 2"},
      {"bad_enum", "scenes/bad_enum.json:2:76", "unknown name \"Fly\" (expected Walk, Run)"},
      {"bad_struct", "scenes/bad_struct.json:2:68",
       "unknown key \"sped\" (expected speed, mode, anchor)"},
      {"bad_template_ref", "scenes/bad_template_ref.json:2:19", "no template \"Nope\""},
      {"missing", "scenes/missing.json", "cannot open"},
  };
  // Gives the refusals something to preserve: its name and its object Plain are checked after each
  // case.
  ASSERT_TRUE(engine().loadScene("keep"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    std::string error;
    EXPECT_FALSE(engine().loadScene(c.scene, &error));
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // Searches for the position and the reason instead of comparing the whole message, so the
    // wording around them may change without breaking the test.
    EXPECT_NE(error.find((fixtures() / c.where).string()), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // Nothing of the refused file stays; the current scene does.
    EXPECT_EQ(host::scene::currentName(), "keep");
    EXPECT_TRUE(host::scene::find("Plain"));
    EXPECT_FALSE(host::scene::find("A"));
  }
  std::string error;
  // A name that climbs out of the scenes folder is turned down as a name, with its own reason, not
  // as a file that cannot be opened.
  EXPECT_FALSE(engine().loadScene("../escape", &error));
  EXPECT_NE(error.find("invalid scene name"), std::string::npos);
}

// A number that does not fit its float field would load as an infinity and reach the physics
// and navigation builds: it is refused where it is written, in a scene or in a template. A huge
// number that fits is the game's business and loads.
TEST(SceneNumbers, NumbersBeyondAFloatAreRefusedWhereTheyAreWritten) {
  // This test builds its own engine instead of using the fixture's, because it needs an assets
  // folder it can write to.
  registerTestKinds();
  // Registered only if the registry does not hold the kind yet, as an earlier test in the same
  // process may have added it.
  if (!host::registry().findKind("BoxCollider")) engine::registerPhysicsKinds(host::registry());
  // Declared before the engine and so destroyed after it: the folder outlives the engine that
  // reads from it.
  testsupport::TempFolder assets("scene-numbers");
  std::filesystem::create_directories(assets.path() / "scenes");
  std::filesystem::create_directories(assets.path() / "templates");
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the next loadScene. Writing the same name again replaces the old text.
  const auto write = [&](const std::string& file, const std::string& text) {
    std::ofstream(assets.path() / file, std::ios::binary) << text;
  };
  // 1e308 fits a double but not a float, whose largest value is about 3.4e38. A parser that reads
  // doubles accepts it, so the check has to come where the value goes into the field.
  write("templates/Huge.json",
        "{ \"name\": \"Huge\",\n"
        "  \"components\": [ { \"type\": \"BoxCollider\", \"size\": [1, 1e308, 1] } ] }");
  engine::EngineOptions options;
  options.assets = assets.path();
  options.storeFile = assets.path() / "settings.db";
  engine::Engine engine(options);

  struct Case {
    // Thirteen characters stand before it on that line, so it starts at column 14.
    const char* objects;  // the scene's "objects", on its second line
    const char* where;    // file:line:column of the fault
    const char* reason;
  };
  const Case cases[] = {
      {R"([ { "name": "A", "position": [0, 1e39, 0] } ])", "scenes/case.json:2:47",
       "the number is 1e+39, more than a float holds"},
      {R"([ { "name": "A", "scale": [1, 1, -3.5e38] } ])", "scenes/case.json:2:47",
       "the number is -3.5e+38, more than a float holds"},
      {R"([ { "name": "A", "rotation": [0, 1e308, 0] } ])", "scenes/case.json:2:47",
       "the number is 1e+308, more than a float holds"},
      {R"([ { "name": "A", "components": [ { "type": "Linker", "speed": 1e39 } ] } ])",
       "scenes/case.json:2:76", "the number is 1e+39, more than a float holds"},
      {R"([ { "name": "A", "components": [ { "type": "Linker", "pair": [1, -1e39] } ] } ])",
       "scenes/case.json:2:79", "the number is -1e+39, more than a float holds"},
      {R"([ { "name": "A", "components": [ { "type": "Linker", "tuning": {"speed": 4e38} } ] } ])",
       "scenes/case.json:2:87", "the number is 4e+38, more than a float holds"},
      {R"([ { "template": "Huge", "position": [0, 0, 0] } ])", "templates/Huge.json:2:56",
       "the number is 1e+308, more than a float holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objects);
    write("scenes/case.json",
          std::string("{ \"settings\": {},\n  \"objects\": ") + c.objects + " }");
    std::string error;
    EXPECT_FALSE(engine.loadScene("case", &error));
    // The whole message is compared, so a change to its wording or its number format has to be
    // made here too.
    EXPECT_EQ(error, (assets.path() / c.where).string() + ": " + c.reason);
  }
  // The settings block follows the same rule as objects and components. This file has a single
  // line, and 1e39 starts at its column 39.
  write("scenes/case.json", "{ \"settings\": { \"gravity\": [0, -9.81, 1e39] } }");
  std::string error;
  EXPECT_FALSE(engine.loadScene("case", &error));
  EXPECT_EQ(error, (assets.path() / "scenes/case.json:1:39").string() +
                       ": the number is 1e+39, more than a float holds");

  // Huge but a float: loaded as written. Too small for one: zero.
  write("scenes/case.json",
        R"({ "objects": [ { "name": "A", "scale": [1e30, 1, 1e-50], "components": [)"
        R"( { "type": "Linker", "speed": -3.4e38 } ] } ] })");
  // 1e-50 lies below the smallest positive float, about 1.4e-45, so it becomes 0 and is not
  // refused. -3.4e38 is just inside the range of a float and must arrive unchanged.
  ASSERT_TRUE(engine.loadScene("case", &error)) << error;
  host::Object a = host::scene::find("A");
  EXPECT_EQ(a.localScale(), glm::vec3(1e30f, 1, 0));
  EXPECT_EQ(a.component<Linker>().speed, -3.4e38f);
}

// The scene's "settings" block is read through the settings' field list: every setting is
// taken as written up to the edges of its range, and a value past an edge, of the wrong type or
// under an unknown name is refused at its place in the file, with the setting's name.
TEST(SceneSettingsBlock, EverySettingIsReadUpToItsEdgesAndRefusedPastThem) {
  registerTestKinds();
  testsupport::TempFolder assets("scene-settings");
  std::filesystem::create_directories(assets.path() / "scenes");
  // Replaces the one scene file each time, so each load below has to read it from disk again.
  const auto write = [&](const std::string& text) {
    std::ofstream(assets.path() / "scenes" / "case.json", std::ios::binary) << text;
  };
  engine::EngineOptions options;
  options.assets = assets.path();
  options.storeFile = assets.path() / "settings.db";
  engine::Engine engine(options);
  std::string error;

  // The low edges, then the high ones.
  write(R"({ "settings": { "physicsStep": 0.001, "gravity": [0, 0, 0], "agentRadius": 0.01,)"
        R"( "agentHeight": 0.01, "agentClimb": 0, "agentSlope": 0.5, "ambientColor": [0, 0, 0, 0],)"
        R"( "skyColor": [0, 0, 0, 0], "fogStart": 0 } })");
  // Some low edges are themselves excluded: agentRadius, agentHeight and agentSlope must be more
  // than 0, so small positive values stand in for the edge. Zero is refused for radius and slope
  // in the cases further down.
  ASSERT_TRUE(engine.loadScene("case", &error)) << error;
  const engine::SceneSettings& low = engine.sceneSettings();
  EXPECT_EQ(low.physicsStep, 0.001f);
  EXPECT_EQ(low.gravity, glm::vec3(0));
  EXPECT_EQ(low.agentRadius, 0.01f);
  EXPECT_EQ(low.agentHeight, 0.01f);
  EXPECT_EQ(low.agentClimb, 0.0f);
  EXPECT_EQ(low.agentSlope, 0.5f);
  EXPECT_EQ(low.ambientColor, glm::vec4(0));
  EXPECT_EQ(low.skyColor, glm::vec4(0));
  EXPECT_EQ(low.fogStart, 0.0f);
  write(R"({ "settings": { "physicsStep": 1, "gravity": [1, -20, 3], "agentRadius": 100,)"
        R"( "agentHeight": 100, "agentClimb": 100, "agentSlope": 89, "ambientColor": [1, 1, 1, 1],)"
        R"( "skyColor": [1, 0.5, 1, 1], "fogStart": 1 } })");
  // The high edges all belong to their ranges, so 89 degrees and 100 m load. Gravity has no edge
  // to test here; its three different numbers would show swapped components, as the 0.5 in
  // skyColor would show a swapped channel.
  ASSERT_TRUE(engine.loadScene("case", &error)) << error;
  const engine::SceneSettings& high = engine.sceneSettings();
  EXPECT_EQ(high.physicsStep, 1.0f);
  EXPECT_EQ(high.gravity, glm::vec3(1, -20, 3));
  EXPECT_EQ(high.agentRadius, 100.0f);
  EXPECT_EQ(high.agentHeight, 100.0f);
  EXPECT_EQ(high.agentClimb, 100.0f);
  EXPECT_EQ(high.agentSlope, 89.0f);
  EXPECT_EQ(high.ambientColor, glm::vec4(1));
  EXPECT_EQ(high.skyColor, glm::vec4(1, 0.5f, 1, 1));
  EXPECT_EQ(high.fogStart, 1.0f);
  // Settings not written keep their defaults.
  write(R"({ "settings": { "fogStart": 0.5 } })");
  // The load before had set the step to 1 and the slope to 89. Finding 0.02 and 45 now shows that
  // an unwritten setting goes back to its default and does not carry over from the previous scene.
  ASSERT_TRUE(engine.loadScene("case", &error)) << error;
  EXPECT_EQ(engine.sceneSettings().physicsStep, 0.02f);
  EXPECT_EQ(engine.sceneSettings().agentSlope, 45.0f);

  struct Case {
    const char* settings;  // the block, written at column 15 of the file's one line
    int column;
    const char* reason;
  };
  // A bad value is reported where the value starts: "physicsStep": takes columns 17 to 30, so its
  // value is at 32. For a color or a vector that is the opening bracket, even if one channel is at
  // fault, which is why ambientColor gives 33 for both its first and its last channel. An unknown
  // key is reported at the key itself, column 17.
  const Case cases[] = {
      {R"({ "physicsStep": 0 })", 32, "physicsStep is between 0.001 and 1 seconds"},
      {R"({ "physicsStep": 0.0009 })", 32, "physicsStep is between 0.001 and 1 seconds"},
      {R"({ "physicsStep": 1.01 })", 32, "physicsStep is between 0.001 and 1 seconds"},
      {R"({ "physicsStep": "fast" })", 32, "expected a number, found a string"},
      {R"({ "gravity": [0, -9.81] })", 28, "expected an array of 3 numbers, found an array"},
      {R"({ "agentRadius": 0 })", 32, "agentRadius is more than 0 and at most 100 m"},
      {R"({ "agentRadius": 100.5 })", 32, "agentRadius is more than 0 and at most 100 m"},
      {R"({ "agentHeight": -1 })", 32, "agentHeight is more than 0 and at most 100 m"},
      {R"({ "agentHeight": 101 })", 32, "agentHeight is more than 0 and at most 100 m"},
      {R"({ "agentClimb": -0.1 })", 31, "agentClimb is between 0 and 100 m"},
      {R"({ "agentClimb": 100.5 })", 31, "agentClimb is between 0 and 100 m"},
      {R"({ "agentSlope": 0 })", 31, "agentSlope is more than 0 and at most 89 degrees"},
      {R"({ "agentSlope": 89.5 })", 31, "agentSlope is more than 0 and at most 89 degrees"},
      {R"({ "agentSlope": true })", 31, "expected a number, found a boolean"},
      {R"({ "ambientColor": [0, 0, 0, 1.5] })", 33, "ambientColor channels are between 0 and 1"},
      {R"({ "ambientColor": [-0.1, 0, 0, 1] })", 33, "ambientColor channels are between 0 and 1"},
      {R"({ "ambientColor": [1, 1, 1] })", 33, "expected an array of 4 numbers, found an array"},
      {R"({ "skyColor": [0, 2, 0, 1] })", 29, "skyColor channels are between 0 and 1"},
      {R"({ "fogStart": -0.1 })", 29, "fogStart is a share of the far distance, 0 to 1"},
      {R"({ "fogStart": 1.1 })", 29, "fogStart is a share of the far distance, 0 to 1"},
      // The first fault in file order is the one reported.
      {R"({ "fogStart": 0.5, "agentSlope": 90, "physicsStep": 0 })", 48,
       "agentSlope is more than 0 and at most 89 degrees"},
      {R"({ "gravty": [0, -9.81, 0] })", 17,
       "unknown key \"gravty\" (expected physicsStep, gravity, agentRadius, agentHeight, "
       "agentClimb, agentSlope, ambientColor, skyColor, fogStart)"},
      {"3", 15, "expected an object, found a number"},
  };
  // The file still holds the block with fogStart 0.5. Loading it sets the scene that the refusals
  // below must leave in place, before the loop overwrites the file.
  ASSERT_TRUE(engine.loadScene("case", &error)) << error;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    // A valid object follows the faulty settings, so a loader that carried on after the fault
    // would leave an A to be found.
    write(std::string(R"({ "settings": )") + c.settings + R"(, "objects": [ { "name": "A" } ] })");
    EXPECT_FALSE(engine.loadScene("case", &error));
    EXPECT_EQ(error, (assets.path() / "scenes/case.json").string() +
                         ":1:" + std::to_string(c.column) + ": " + c.reason);
    EXPECT_EQ(engine.sceneSettings().fogStart, 0.5f) << "the scene before stays";
    EXPECT_FALSE(host::scene::find("A"));
  }
}

// Makes two copies of one template and invokes the handler of one, so a handler still bound to the
// other copy or to the prototype would show.
TEST_F(ScenesTest, ABoundHandlerCallsItsTargetAndFollowsItIntoCopies) {
  host::Template button = host::scene::findTemplate("Button");
  ASSERT_TRUE(button);
  host::Object first = host::scene::instantiate(button, {0, 0, 0}, glm::quat(1, 0, 0, 0));
  host::Object second = host::scene::instantiate(button, {1, 0, 0}, glm::quat(1, 0, 0, 0));
  // The labels go into the recorded events and tell the two copies apart.
  first.component<Recorder>().label = "first";
  second.component<Recorder>().label = "second";
  // Drops what was recorded while the copies were made, leaving just the entries of the invoke.
  events().clear();
  second.component<Linker>().onUse.invoke();
  EXPECT_EQ(events(), (std::vector<std::string>{"second:pressed", "second:pressed"}));
  host::scene::removeNow(second);
  auto& linker = first.component<Linker>();
  linker.onUse.target = host::ComponentHandle{};  // as if its target had gone
  // A handler whose target is gone throws instead of quietly doing nothing, so callers of invoke
  // have to expect MissingReference.
  EXPECT_THROW(linker.onUse.invoke(), host::MissingReference);
  // An unknown template gives an empty result and one log line, not an exception, so the caller
  // has to test what it gets.
  EXPECT_FALSE(host::scene::findTemplate("NoSuchTemplate"));
  EXPECT_EQ(logLinesContaining("cannot load template \"NoSuchTemplate\""), 1);
}

TEST_F(ScenesTest, ARequestedLoadHappensAtTheEndOfTheFrameAndAFailedOneKeepsTheScene) {
  ASSERT_TRUE(engine().loadScene("keep"));
  host::scene::load("second");
  // The request has changed nothing yet: objects of the old scene can still be found and used
  // until the frame ends.
  EXPECT_TRUE(host::scene::find("Plain"));
  frames(1);
  EXPECT_FALSE(host::scene::find("Plain"));
  EXPECT_TRUE(host::scene::find("Second"));
  host::scene::load("bad_kind");
  frames(1);
  // The bad file is refused when the frame ends, after host::scene::load has returned, so the log
  // is where this test looks for the failure.
  EXPECT_TRUE(host::scene::find("Second"));
  EXPECT_EQ(logLinesContaining("cannot load scene \"bad_kind\""), 1);
}

}  // namespace
}  // namespace coretest
