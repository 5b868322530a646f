// The content generator as the build runs it: the real binary, into fresh folders. Its output
// must repeat byte for byte (several build folders write the same files), a run over its own
// output must touch nothing, and everything it makes must load through the engine's own decoders
// with the size, format and level the game expects of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/Controller.h"
#include "engine/audio/ClipData.h"
#include "engine/render/Image.h"
#include "engine/render/ModelLoader.h"

#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Outcome {
  int status = -1;
  std::string err;
};

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the generator with `args`, its output going to a log beside nothing it makes.
Outcome runGenerator(const std::vector<std::string>& args) {
  testsupport::TempFolder logs("content-log");
  const fs::path errPath = logs.path() / "err";
  std::vector<std::string> words{TARNQUIL_CONTENT_PATH};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  Outcome outcome;
  if (spawned != 0) {
    outcome.err = std::string("cannot start ") + argv[0];
    return outcome;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.err = readText(errPath);
  return outcome;
}

// Every file under `folder` by its path relative to it.
std::map<std::string, Bytes> readTree(const fs::path& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string text = readText(entry.path());
    files[fs::relative(entry.path(), folder).string()] = Bytes(text.begin(), text.end());
  }
  return files;
}

// How a picture is meant to look at its edges. An icon is clear all round its edge: a button
// samples it with wrapping, and anything on one edge would show as a sliver at the opposite one.
enum class Look { Tileable, Opaque, Clear, Icon };

struct ExpectedPicture {
  const char* name;
  int size;  // px: the width, and the height unless `height` says otherwise
  Look look;
  int height = 0;  // px; 0: square
  constexpr int rows() const { return height ? height : size; }
};

constexpr ExpectedPicture kPictures[] = {
    {"floor", 256, Look::Tileable},
    {"grass", 256, Look::Tileable},
    {"wall", 256, Look::Tileable},
    {"wood", 256, Look::Tileable},
    {"metal", 128, Look::Tileable},
    {"concrete", 256, Look::Tileable},
    {"pickup-health", 64, Look::Opaque},
    {"pickup-money", 64, Look::Clear},
    {"pickup-mushroom", 64, Look::Tileable},
    {"crosshair", 64, Look::Clear},
    {"indicator", 64, Look::Clear},
    {"death", 256, Look::Opaque},
    {"stick-base", 128, Look::Clear},
    {"stick-knob", 64, Look::Clear},
    {"button", 128, Look::Clear},
    {"pentagram", 256, Look::Clear},
    {"panel", 64, Look::Clear},
    {"bar", 64, Look::Opaque},
    {"bar-frame", 64, Look::Clear},
    {"sign-idle", 128, Look::Opaque},
    {"sign-player", 128, Look::Opaque},
    {"sign-creature", 128, Look::Opaque},
    {"sign-enemy", 128, Look::Opaque},
    {"item-pistol", 64, Look::Icon},
    {"item-rifle", 64, Look::Icon},
    {"item-shotgun", 64, Look::Icon},
    {"item-bat", 64, Look::Icon},
    {"item-crate", 64, Look::Icon},
    {"item-barrel", 64, Look::Icon},
    {"item-medkit", 64, Look::Icon},
    {"item-mushroom", 64, Look::Icon},
    {"item-coincrate", 64, Look::Icon},
    {"item-creature0", 64, Look::Icon},
    {"item-creature1", 64, Look::Icon},
    {"item-creature2", 64, Look::Icon},
    {"item-creature3", 64, Look::Icon},
    {"item-creature4", 64, Look::Icon},
    {"item-creature5", 64, Look::Icon},
    {"item-creature6", 64, Look::Icon},
    {"item-creature7", 64, Look::Icon},
    {"item-friendly", 64, Look::Icon},
    {"item-npc", 64, Look::Icon},
    {"item-arenarifle", 64, Look::Icon},
    {"item-balloon1", 64, Look::Icon},
    {"item-balloon6", 64, Look::Icon},
    {"item-bell", 64, Look::Icon},
    {"logo", 1024, Look::Opaque, 512},
    {"chant-1", 1024, Look::Opaque, 512},
    {"chant-2", 1024, Look::Opaque, 512},
    {"ripple-0", 160, Look::Icon},
    {"ripple-1", 160, Look::Icon},
    {"ripple-2", 160, Look::Icon},
    {"ripple-3", 160, Look::Icon},
    {"black", 4, Look::Opaque},
    {"loading-plaza", 640, Look::Opaque, 360},
    {"loading-crate", 640, Look::Opaque, 360},
    {"loading-enemy", 640, Look::Opaque, 360},
    {"loading-creature", 640, Look::Opaque, 360},
    {"effect-0", 64, Look::Icon},
    {"effect-1", 64, Look::Icon},
    {"effect-2", 64, Look::Icon},
    {"effect-3", 64, Look::Icon},
    {"effect-4", 64, Look::Icon},
    {"effect-5", 64, Look::Icon},
    {"effect-6", 64, Look::Icon},
    {"effect-7", 64, Look::Icon},
    {"effect-8", 64, Look::Icon},
    {"effect-9", 64, Look::Icon},
    {"effect-10", 64, Look::Icon},
    {"effect-11", 64, Look::Icon},
    {"effect-12", 64, Look::Icon},
    {"effect-13", 64, Look::Icon},
    {"effect-14", 64, Look::Icon},
    {"effect-15", 64, Look::Icon},
    {"effect-16", 64, Look::Icon},
    {"effect-17", 64, Look::Icon},
    {"effect-18", 64, Look::Icon},
    {"effect-19", 64, Look::Icon},
    {"effect-20", 64, Look::Icon},
    {"effect-21", 64, Look::Icon},
    {"effect-22", 64, Look::Icon},
    {"effect-23", 64, Look::Icon},
    {"effect-24", 64, Look::Icon},
};

struct ExpectedSound {
  std::string name;
  double shortest, longest;  // s
  bool loop = false;
};

std::vector<ExpectedSound> expectedSounds() {
  std::vector<ExpectedSound> sounds = {
      {"shot-pistol", 0.25, 0.45}, {"shot-rifle", 0.15, 0.25}, {"shot-shotgun", 0.45, 0.75},
      {"enemy-hit", 0.18, 0.32},   {"punch", 0.15, 0.25},      {"purchase", 0.38, 0.62},
      {"pickup", 0.15, 0.25},      {"bell", 0.9, 1.5},         {"jump", 0.22, 0.38},
      {"land", 0.22, 0.38},        {"rank-up", 0.9, 1.5},      {"enemy-die", 0.38, 0.62},
      {"chant", 1.8, 2.2},         {"cutscene-music", 12, 16},
  };
  for (const char* ground : {"concrete", "grass", "wood", "metal"})
    for (int v = 1; v <= 3; ++v)
      sounds.push_back({std::string("step-") + ground + "-" + std::to_string(v), 0.15, 0.25});
  for (int kind = 0; kind < 8; ++kind) {
    const std::string prefix = "creature-" + std::to_string(kind);
    sounds.push_back({prefix + "-loop", 0.8, 1.5, true});
    sounds.push_back({prefix + "-throw", 0.3, 0.5});
  }
  return sounds;
}

// The sizes a desktop icon theme asks for.
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

std::set<std::string> expectedFiles() {
  std::set<std::string> names;
  for (const ExpectedPicture& p : kPictures)
    names.insert(std::string("pictures/") + p.name + ".png");
  for (const ExpectedSound& s : expectedSounds()) names.insert("sounds/" + s.name + ".wav");
  for (int skin = 1; skin < 100; ++skin) names.insert("skins/skin" + std::to_string(skin) + ".png");
  for (int skin = 0; skin < 100; ++skin)
    names.insert("streaming/gunskin" + std::to_string(skin) + ".png");
  for (const char* rig : {"humanoid", "creature", "fists"}) {
    names.insert(std::string("characters/") + rig + ".glb");
    names.insert(std::string("characters/") + rig + ".controller.json");
  }
  names.insert("models/rifle.glb");
  for (int size : kIconSizes) names.insert("icons/tarnquil-" + std::to_string(size) + ".png");
  return names;
}

std::set<std::string> namesOf(const std::map<std::string, Bytes>& files) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : files) names.insert(name);
  return names;
}

TEST(ContentGenerator, RunsRepeatByteForByteAndARunOverItsOwnOutputTouchesNothing) {
  testsupport::TempFolder first("content-a"), second("content-b");
  // A folder that does not exist yet, two levels down: the generator makes it.
  const fs::path outA = first.path() / "build" / "generated", outB = second.path() / "out";
  ASSERT_EQ(runGenerator({outA.string()}).status, 0);
  ASSERT_EQ(runGenerator({outB.string()}).status, 0);
  const auto a = readTree(outA), b = readTree(outB);
  // Exactly the files the game refers to, and no temporary left behind.
  EXPECT_EQ(namesOf(a), expectedFiles());
  EXPECT_TRUE(a == b) << "two runs made different bytes";

  struct Stamp {
    ino_t inode;
    timespec modified;
  };
  std::map<std::string, Stamp> before;
  for (const auto& [name, bytes] : a) {
    struct stat info {};
    ASSERT_EQ(stat((outA / name).c_str(), &info), 0);
    before[name] = {info.st_ino, info.st_mtim};
  }
  ASSERT_EQ(runGenerator({outA.string()}).status, 0);
  for (const auto& [name, stamp] : before) {
    struct stat info {};
    ASSERT_EQ(stat((outA / name).c_str(), &info), 0);
    // A rewrite renames a new file into place: another inode, another time.
    EXPECT_EQ(info.st_ino, stamp.inode) << name;
    EXPECT_EQ(info.st_mtim.tv_sec, stamp.modified.tv_sec) << name;
    EXPECT_EQ(info.st_mtim.tv_nsec, stamp.modified.tv_nsec) << name;
  }
  EXPECT_TRUE(readTree(outA) == a);
}

TEST(ContentGenerator, AFolderItCannotWriteOrAMissingOneEndsTheRunWithAMessage) {
  testsupport::TempFolder folder("content-bad");
  const fs::path blocker = folder.path() / "blocker";
  std::ofstream(blocker) << "a file where a folder should be";
  const Outcome unwritable = runGenerator({(blocker / "generated").string()});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find(blocker.string()), std::string::npos) << unwritable.err;

  const Outcome noFolder = runGenerator({});
  EXPECT_EQ(noFolder.status, 2);
  EXPECT_NE(noFolder.err.find("usage"), std::string::npos) << noFolder.err;
}

// One run's output, shared by the checks of what it holds.
class GeneratedContent : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<testsupport::TempFolder>("content");
    ASSERT_EQ(runGenerator({folder_->path().string()}).status, 0);
    files_ = readTree(folder_->path());
  }
  static void TearDownTestSuite() {
    files_.clear();
    folder_.reset();
  }
  static const Bytes& file(const std::string& name) {
    static const Bytes kNone;
    const auto found = files_.find(name);
    return found == files_.end() ? kNone : found->second;
  }

  static std::unique_ptr<testsupport::TempFolder> folder_;
  static std::map<std::string, Bytes> files_;
};

std::unique_ptr<testsupport::TempFolder> GeneratedContent::folder_;
std::map<std::string, Bytes> GeneratedContent::files_;

// Mean difference (0..255, over red, green and blue) between two lines of a picture — column a
// and column b, or row a and row b — each smoothed along its length over a few pixels, so that
// per-pixel grain does not hide a mismatch in the broader pattern.
double lineDifference(const engine::Image& image, bool columns, int a, int b) {
  constexpr int kSmoothing = 8;  // px
  const int length = columns ? image.height : image.width;
  auto value = [&](int line, int along, int channel) {
    along %= length;
    const int x = columns ? line : along, y = columns ? along : line;
    return double(image.rgba[4 * std::size_t(y * image.width + x) + channel]);
  };
  double sum = 0;
  for (int i = 0; i < length; ++i)
    for (int c = 0; c < 3; ++c) {
      double difference = 0;
      for (int k = 0; k < kSmoothing; ++k) difference += value(a, i + k, c) - value(b, i + k, c);
      sum += std::abs(difference) / kSmoothing;
    }
  return sum / (3.0 * length);
}

TEST_F(GeneratedContent, PicturesDecodeAtTheirSizesWithTheirEdgesAsMeant) {
  for (const ExpectedPicture& want : kPictures) {
    SCOPED_TRACE(want.name);
    engine::Image image;
    std::string error;
    ASSERT_TRUE(
        engine::decodeImage(file(std::string("pictures/") + want.name + ".png"), image, error))
        << error;
    EXPECT_EQ(image.width, want.size);
    EXPECT_EQ(image.height, want.rows());
    const auto alpha = [&](int x, int y) {
      return image.rgba[4 * std::size_t(y * image.width + x) + 3];
    };
    int opaque = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) opaque += alpha(x, y) == 255;
    if (want.look == Look::Clear || want.look == Look::Icon) {
      const int last = want.size - 1;
      EXPECT_EQ(alpha(0, 0) + alpha(last, 0) + alpha(0, last) + alpha(last, last), 0);
      int onEdge = 0;
      for (int i = 0; i < want.size; ++i)
        onEdge += alpha(i, 0) + alpha(i, last) + alpha(0, i) + alpha(last, i);
      if (want.look == Look::Icon) {
        EXPECT_EQ(onEdge, 0) << "drawn up to the edge";
      }
      int shown = 0;
      for (std::size_t i = 3; i < image.rgba.size(); i += 4) shown += image.rgba[i] > 0;
      EXPECT_GT(shown, want.size * want.size / 50) << "hardly anything drawn";
    } else {
      EXPECT_EQ(opaque, want.size * want.rows());
    }
    if (want.look != Look::Tileable) continue;
    // Seamless: the step from the last column (row) to the first is like the steps beside it.
    const int n = want.size;
    for (bool columns : {true, false}) {
      double beside = 0;
      for (int i : {n - 4, n - 3, n - 2, 0, 1, 2})
        beside = std::max(beside, lineDifference(image, columns, i, i + 1));
      EXPECT_LE(lineDifference(image, columns, n - 1, 0), 1.5 * beside + 0.5)
          << (columns ? "left and right edges" : "top and bottom edges") << " do not meet";
    }
  }
}

// The desktop's icons: square at each size, a rounded square (clear corners) drawn in its middle.
TEST_F(GeneratedContent, IconsAreRoundedSquaresAtTheThemesSizes) {
  for (int size : kIconSizes) {
    SCOPED_TRACE(size);
    engine::Image image;
    std::string error;
    ASSERT_TRUE(
        engine::decodeImage(file("icons/tarnquil-" + std::to_string(size) + ".png"), image, error))
        << error;
    ASSERT_EQ(image.width, size);
    ASSERT_EQ(image.height, size);
    const auto alpha = [&](int x, int y) {
      return image.rgba[4 * std::size_t(y * image.width + x) + 3];
    };
    const int last = size - 1, middle = size / 2;
    // Clear but for the rounding's soft edge, which reaches the corner pixel at 16 px.
    for (const auto& [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}})
      EXPECT_LT(alpha(x, y), 16) << x << "," << y;
    EXPECT_EQ(alpha(middle, 0) + alpha(0, middle) + alpha(middle, middle), 3 * 255);
  }
}

TEST_F(GeneratedContent, SoundsDecodeAsMonoAtTheRateWithTheirLengthAndLevel) {
  constexpr double kPeak = 0.7079 * 32767;  // −3 dBFS
  for (const ExpectedSound& want : expectedSounds()) {
    SCOPED_TRACE(want.name);
    host::ClipData clip;
    std::string error;
    ASSERT_TRUE(engine::decodeSound(file("sounds/" + want.name + ".wav"), clip, error)) << error;
    EXPECT_EQ(clip.channels, 1);
    EXPECT_EQ(clip.rate, 22050);
    EXPECT_GE(clip.length(), want.shortest - 0.001);
    EXPECT_LE(clip.length(), want.longest + 0.001);
    const std::vector<std::int16_t>& s = clip.samples;
    ASSERT_GT(s.size(), 32u);
    int peak = 0;
    for (std::int16_t v : s) peak = std::max(peak, std::abs(int(v)));
    EXPECT_NEAR(peak, kPeak, 0.03 * kPeak);
    if (!want.loop) {
      // Faded in and out: no click at either end.
      EXPECT_LE(std::abs(s.front()), 328);
      EXPECT_LE(std::abs(s.back()), 328);
      continue;
    }
    // A seamless loop: the step from the last sample back to the first is like the steps
    // around it.
    const std::size_t n = s.size();
    auto step = [&](std::size_t i) { return std::abs(int(s[(i + 1) % n]) - int(s[i % n])); };
    int around = 0;
    for (std::size_t k = 1; k <= 8; ++k)
      around = std::max({around, step(n - 1 - k), step(n - 1 + k)});
    EXPECT_LE(step(n - 1), 1.25 * around + 16) << "the loop jumps where it wraps";
  }
}

}  // namespace

// Each rig is a model the engine's loader reads, and its controller loads, declares what the
// game sets, and names only animations its own rig holds.
TEST_F(GeneratedContent, CharactersLoadAsModelsWithControllersForTheirOwnClips) {
  using engine::anim::ParameterType;
  struct Want {
    const char* rig;
    std::vector<std::pair<const char*, ParameterType>> parameters;
    std::size_t states;
  };
  const Want wants[] = {
      {"humanoid",
       {{"IDLE", ParameterType::Bool},
        {"Speed", ParameterType::Float},
        {"idle", ParameterType::Int},
        {"Punch", ParameterType::Trigger},
        {"Shoot", ParameterType::Trigger},
        {"Hit", ParameterType::Trigger}},
       6 + 7},
      {"creature", {{"idle", ParameterType::Int}}, 1 + 7},
      {"fists", {{"Punch", ParameterType::Trigger}}, 2},
  };
  for (const Want& want : wants) {
    SCOPED_TRACE(want.rig);
    const std::string glb = std::string("characters/") + want.rig + ".glb";
    engine::ModelData model;
    std::string error;
    ASSERT_TRUE(engine::loadModel(folder_->path() / glb, model, error)) << error;
    EXPECT_FALSE(model.parts.empty());

    engine::anim::Controller controller;
    ASSERT_TRUE(engine::anim::loadController(
        folder_->path() / "characters" / (std::string(want.rig) + ".controller.json"), controller,
        error))
        << error;
    EXPECT_EQ(controller.states.size(), want.states);
    for (const auto& [name, type] : want.parameters) {
      const std::int32_t slot = controller.slotOf(host::AnimatorParameter::resolve(name));
      ASSERT_NE(slot, engine::anim::Controller::kNotDeclared) << name;
      EXPECT_EQ(controller.parameters[slot].type, type) << name;
    }
    const Bytes& bytes = file(glb);
    const std::string text(bytes.begin(), bytes.end());
    for (const engine::anim::StateDecl& state : controller.states) {
      if (state.clip.file.empty()) continue;  // a state that holds its pose
      EXPECT_EQ(state.clip.file, "generated/" + glb) << state.name;
      EXPECT_NE(text.find("{\"name\":\"" + state.clip.animation + "\",\"channels\""),
                std::string::npos)
          << state.name << " plays " << state.clip.animation;
    }
  }
}
