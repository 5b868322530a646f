// Damaged scene files: thousands of random mutations of a valid scene must each load or be
// refused with a positioned reason, and a refused one must leave nothing behind.
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "engine/platform/FileBytes.h"

#include "CoreTestSupport.h"
#include "NotRegularFiles.h"
#include "TempFolder.h"

namespace coretest {
namespace {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Objects outside templates' prototypes (which stay loaded once a scene has used them).
std::size_t sceneObjects(engine::Engine& engine) {
  std::size_t n = 0;
  for (std::uint32_t i = 0; i < engine.objects().slotCount(); ++i) {
    const engine::ObjectData& data = engine.objects().slot(i);
    n += data.alive && data.realm != engine::Realm::Prototype;
  }
  return n;
}

class SceneRobustnessTest : public ::testing::Test {};

TEST_F(SceneRobustnessTest, MutatedScenesLoadOrAreRefusedCleanly) {
  registerTestKinds();
  testsupport::TempFolder assets("scene-fuzz");
  std::filesystem::copy(fixtures() / "templates", assets.path() / "templates");
  std::filesystem::copy(fixtures() / "pictures", assets.path() / "pictures");
  std::filesystem::create_directories(assets.path() / "scenes");
  const std::string original = readFile(fixtures() / "scenes" / "wired.json");
  const std::filesystem::path file = assets.path() / "scenes" / "fuzz.json";

  engine::EngineOptions options;
  options.assets = assets.path();
  options.storeFile = assets.path() / "settings.db";
  engine::Engine engine(options);
  engine::Log::instance().setEcho(false);

  const std::regex positioned("^" + file.string() + ":([0-9]+:[0-9]+:)? .+$");
  const char kAlphabet[] = "{}[]\":,#@/0123456789.-eatrufnlsx ";
  std::mt19937 random(20261223);
  int loaded = 0, refused = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text = original;
    const int edits = 1 + static_cast<int>(random() % 3);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = random() % text.size();
      const char c = kAlphabet[random() % (sizeof(kAlphabet) - 1)];
      switch (random() % 3) {
        case 0:
          text[at] = c;
          break;
        case 1:
          text.erase(at, 1 + random() % 8);
          break;
        default:
          text.insert(at, 1, c);
          break;
      }
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

    const std::size_t before = sceneObjects(engine);
    std::string error;
    if (engine.loadScene("fuzz", &error)) {
      ++loaded;
      engine.runFrame(1.0 / 60);  // and it runs
    } else {
      ++refused;
      ASSERT_TRUE(std::regex_match(error, positioned)) << "round " << round << ": " << error;
      ASSERT_EQ(sceneObjects(engine), before) << "round " << round;
    }
  }
  engine::Log::instance().setEcho(true);
  // Both outcomes were reached, so the mutations neither all broke nor all missed the file.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

// A scene or template that is a pipe, a device or too large is refused at once, without waiting
// on it or reading it to the end.
TEST_F(SceneRobustnessTest, ScenesAndTemplatesThatAreNoRegularFilesAreRefused) {
  testsupport::TempFolder assets("scene-files");
  const auto scenes = testsupport::makeNotRegularFiles(assets.path() / "scenes", "scene", ".json",
                                                       engine::files::kScene.maxBytes);
  const auto templates = testsupport::makeNotRegularFiles(
      assets.path() / "templates", "template", ".json", engine::files::kTemplate.maxBytes);
  engine::EngineOptions options;
  options.assets = assets.path();
  options.storeFile = assets.path() / "settings.db";
  engine::Engine engine(options);

  struct Case {
    std::string what, scene, where, reason;
  };
  std::vector<Case> cases;
  for (const auto& c : scenes)
    cases.push_back({"scene: " + c.what, c.path.stem().string(), c.path.string(), c.reason});
  for (const auto& c : templates) {
    const std::string name = c.path.stem().string();
    std::ofstream(assets.path() / "scenes" / (name + ".json"))
        << R"({"objects": [{"template": ")" << name << R"("}]})";
    // A template that is no file is missing to the scene; one too large is refused by its own.
    const bool large = c.what == "one byte too large";
    cases.push_back({"template: " + c.what, name,
                     large ? c.path.string() : (assets.path() / "scenes" / name).string(),
                     large ? c.reason : "no template"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(engine.loadScene(c.scene, &error));
    EXPECT_EQ(error.rfind(c.where, 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace coretest
