// Every shipped scene and template, damaged: cut off at a few points, with single bits flipped
// and with numbers no level would hold in place of some of its own, each in a copy of the
// game's assets that is otherwise whole. The runner plays the scene (the first level for a
// template) for a few hundred frames and must end cleanly: exit 0, or exit 2 with one line that
// names the damaged file — never a signal, a hang or a sanitizer report (the sanitizer build
// runs this too).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "AppTestSupport.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGameAssets = TARNQUIL_SOURCE_ASSETS;

struct Shipped {
  std::string folder;  // "scenes" or "templates"
  fs::path file;
};

void PrintTo(const Shipped& shipped, std::ostream* out) {
  *out << shipped.folder << "/" << shipped.file.filename().string();
}

std::vector<Shipped> shippedContent() {
  std::vector<Shipped> out;
  for (const char* folder : {"scenes", "templates"})
    for (const auto& entry : fs::directory_iterator(kGameAssets / folder))
      if (entry.path().extension() == ".json") out.push_back({folder, entry.path()});
  std::sort(out.begin(), out.end(), [](const Shipped& a, const Shipped& b) {
    return a.folder + a.file.string() < b.folder + b.file.string();
  });
  return out;
}

struct Damage {
  std::string name;
  std::string bytes;
};

// Cut at a tenth, a half and nine tenths; six single-bit flips spread over the file, mostly in
// the low bits (a digit becomes another digit, a letter another letter: text that may still
// parse) and one in the high bit (no longer UTF-8); four numbers made huge, tiny or zero.
std::vector<Damage> damaged(const std::string& whole) {
  std::vector<Damage> out;
  for (int tenths : {1, 5, 9})
    out.push_back({"cut at " + std::to_string(tenths * 10) + "%",
                   whole.substr(0, whole.size() * tenths / 10)});
  for (std::size_t k = 0; k < 6; ++k) {
    const std::size_t at = (k * 7919 + 101 * (k + 1)) % whole.size();
    const int bit = k == 5 ? 7 : int(k % 3);
    std::string bytes = whole;
    bytes[at] = char(std::uint8_t(bytes[at]) ^ (1u << bit));
    out.push_back({"bit " + std::to_string(bit) + " of byte " + std::to_string(at), bytes});
  }
  // Numbers that no level would hold, each put in place of one of the file's numbers.
  static const std::regex number(R"(-?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?)");
  std::vector<std::pair<std::size_t, std::size_t>> numbers;  // offset, length
  for (auto m = std::sregex_iterator(whole.begin(), whole.end(), number);
       m != std::sregex_iterator(); ++m)
    numbers.emplace_back(std::size_t(m->position()), std::size_t(m->length()));
  const char* extremes[] = {"1e30", "1e308", "-1e30", "0"};
  for (std::size_t k = 0; k < std::size(extremes) && !numbers.empty(); ++k) {
    const auto [at, length] = numbers[(k * 2 + 1) * numbers.size() / 8];
    std::string bytes = whole;
    bytes.replace(at, length, extremes[k]);
    out.push_back({std::string(extremes[k]) + " at byte " + std::to_string(at), bytes});
  }
  return out;
}

// A copy of the game's assets in `root` whose only real file is the damaged one; everything
// else is a link to the shipped file.
void assetsWith(const fs::path& root, const Shipped& target, const std::string& bytes) {
  fs::create_directories(root);
  // The generated pictures and sounds come from the build's folder, as for the game's own assets.
  fs::create_directory_symlink(kGameAssets / "streaming", root / "streaming");
  for (const char* folder : {"scenes", "templates"}) {
    fs::create_directories(root / folder);
    for (const auto& entry : fs::directory_iterator(kGameAssets / folder))
      if (!(target.folder == folder && entry.path().filename() == target.file.filename()))
        fs::create_symlink(entry.path(), root / folder / entry.path().filename());
  }
  std::ofstream(root / target.folder / target.file.filename(), std::ios::binary) << bytes;
}

class DamagedContent : public testing::TestWithParam<Shipped> {};

TEST_P(DamagedContent, PlaysOrIsRefusedInOneLine) {
  const Shipped& shipped = GetParam();
  const std::string scene = shipped.folder == "scenes" ? shipped.file.stem().string() : "1";
  for (const Damage& damage : damaged(apptest::readText(shipped.file))) {
    SCOPED_TRACE(shipped.file.filename().string() + ", " + damage.name);
    const apptest::Scratch scratch;
    assetsWith(scratch / "assets", shipped, damage.bytes);
    const apptest::Outcome run = apptest::runBinary(
        {"--scene", scene, "--assets", (scratch / "assets").string(), "--frames", "300"},
        apptest::scratchHome(scratch));
    EXPECT_TRUE(run.status == 0 || run.status == 2) << run.status << "\n" << run.err;
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
    if (run.status == 2) {
      EXPECT_EQ(run.errLines().size(), 1u) << run.err;
      EXPECT_NE(run.err.find(shipped.file.filename().string()), std::string::npos) << run.err;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, DamagedContent, testing::ValuesIn(shippedContent()),
                         [](const testing::TestParamInfo<Shipped>& info) {
                           std::string name =
                               info.param.folder + "_" + info.param.file.stem().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
