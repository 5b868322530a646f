// The game's HUD labels read on the level's brightest and darkest surfaces, and buttons show
// under the pointer and while pressed, measured on real frames. Each HUD label is the game's
// own (its component read from the template or scene that holds it, only its text and place
// changed) drawn over a backdrop of one surface's colour at the HUD's reference resolution (one
// canvas unit a pixel). Its glyph pixels are found in a drawing over mid-grey with the outline
// and shadow taken off; over each surface the glyphs must keep a contrast of at least 4.5 : 1
// (relative luminance, as the web's accessibility guidelines define it) with the pixels just
// around them.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/Input.h"
#include "host/Scene.h"
#include "host/Widgets.h"

#include "WindowTestSupport.h"

namespace rendertest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

double channelLuminance(int c) {
  const double s = c / 255.0;
  return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

double luminance(glm::ivec4 p) {
  return 0.2126 * channelLuminance(p.r) + 0.7152 * channelLuminance(p.g) +
         0.0722 * channelLuminance(p.b);
}

double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// The Label component of the object with this name anywhere in a scene or template file.
json labelNamed(const json& node, const std::string& name) {
  if (node.is_object()) {
    if (node.value("name", "") == name && node.contains("components"))
      for (const json& c : node["components"])
        if (c.value("type", "") == "Label") return c;
    for (const char* key : {"objects", "children"})
      if (node.contains(key))
        for (const json& child : node[key])
          if (json found = labelNamed(child, name); !found.is_null()) return found;
  }
  return nullptr;
}

json readAsset(const std::string& relative) {
  std::ifstream in(fs::path(TARNQUIL_SOURCE_ASSETS) / relative);
  return json::parse(in);
}

struct HudLabel {
  const char* file;
  const char* name;
  const char* text;  // shown in place of what the game writes in play
};

// Every HUD and prompt label that shows over the level.
const HudLabel kHudLabels[] = {
    {"templates/Player.json", "HealthText", "100"},
    {"templates/Player.json", "MoneyText", "250"},
    {"templates/Player.json", "KillsCaption", "KILLS"},
    {"templates/Player.json", "KillCountText", "17"},
    {"templates/Player.json", "AmmoText", "30"},
    {"templates/Player.json", "GunText", "Rifle"},
    {"templates/Player.json", "MobileFire", "FIRE"},
    {"templates/Player.json", "DeathHint", "Escape"},
    {"scenes/1.json", "MissionListText", "Mission"},
    {"scenes/arena.json", "GoalText", "Goal 3"},
    {"templates/Rank.json", "RankCaption", "RANK"},
    {"templates/Rank.json", "RankNumber", "12"},
};

struct Surface {
  const char* name;
  glm::vec3 color;
};

// The level's brightest surfaces (the white sky, the lit cream floor tiles) and its darkest
// (the enemies' dark red, the guards' navy, in light and in their own shade).
const Surface kSurfaces[] = {
    {"white sky", {1.0f, 1.0f, 1.0f}},         {"cream floor", {0.96f, 0.93f, 0.86f}},
    {"dark red enemy", {0.62f, 0.07f, 0.06f}}, {"enemy in shade", {0.3f, 0.04f, 0.03f}},
    {"navy guard", {0.16f, 0.24f, 0.42f}},     {"mid grey", {0.5f, 0.5f, 0.5f}},
};

class LabelContrastTest : public WindowTest {
 protected:
  fs::path assetsFolder() const override { return folder_.path(); }

  // Draws `label` (a Label component's JSON) centred over the whole window on a backdrop of
  // `backdrop`, and returns the frame.
  engine::Image draw(json label, glm::vec3 backdrop) {
    const json stretched = {{"type", "RectTransform"},
                            {"anchorMin", {0, 0}},
                            {"anchorMax", {1, 1}},
                            {"sizeDelta", {0, 0}}};
    label["alignment"] = "Center";
    label["wrap"] = false;
    const json scene = {
        {"objects",
         {{{"name", "Hud"},
           {"components", {{{"type", "Canvas"}}}},
           {"children",
            {{{"name", "Backdrop"},
              {"components",
               {stretched,
                {{"type", "Image"}, {"color", {backdrop.r, backdrop.g, backdrop.b, 1}}}}}},
             {{"name", "Text"}, {"components", {stretched, label}}}}}}}}};
    fs::create_directories(folder_.path() / "scenes");
    std::ofstream(folder_.path() / "scenes" / "hud.json") << scene.dump(1);
    loadScene("hud");
    frame();
    return frame();
  }

  testsupport::TempFolder folder_{"contrast"};
};

TEST_F(LabelContrastTest, HudLabelsKeepTheirContrastOnTheBrightestAndDarkestSurfaces) {
  for (const HudLabel& hud : kHudLabels) {
    SCOPED_TRACE(std::string(hud.file) + " " + hud.name);
    json label = labelNamed(readAsset(hud.file), hud.name);
    ASSERT_FALSE(label.is_null());
    label["text"] = hud.text;
    const std::vector<double> textColor = label.value("color", std::vector<double>{1, 1, 1, 1});
    const glm::ivec4 ink(std::lround(textColor[0] * 255), std::lround(textColor[1] * 255),
                         std::lround(textColor[2] * 255), 255);

    // The glyph pixels: those of the text's own colour over mid-grey, outline and shadow off.
    json bare = label;
    bare.erase("outline");
    bare.erase("shadow");
    const engine::Image reference = draw(bare, {0.5f, 0.5f, 0.5f});
    std::vector<char> glyph(std::size_t(kWidth) * kHeight, 0);
    int glyphs = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const glm::ivec4 d = glm::abs(pixelAt(reference, x, y) - ink);
        if (std::max({d.r, d.g, d.b}) <= 12) glyph[y * kWidth + x] = 1, ++glyphs;
      }
    ASSERT_GT(glyphs, 40) << "no glyphs of the text's colour";
    // The pixels around them: two or three pixels from the nearest glyph pixel, beyond the
    // glyphs' soft edges.
    std::vector<char> around(glyph.size(), 0);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if (glyph[y * kWidth + x]) continue;
        int nearest = 99;
        for (int dy = -3; dy <= 3; ++dy)
          for (int dx = -3; dx <= 3; ++dx) {
            const int gx = x + dx, gy = y + dy;
            if (gx >= 0 && gy >= 0 && gx < kWidth && gy < kHeight && glyph[gy * kWidth + gx])
              nearest = std::min(nearest, std::max(std::abs(dx), std::abs(dy)));
          }
        around[y * kWidth + x] = nearest >= 2 && nearest <= 3;
      }

    for (const Surface& surface : kSurfaces) {
      const engine::Image shot = draw(label, surface.color);
      std::vector<double> inGlyphs, inRing;
      for (int i = 0; i < kWidth * kHeight; ++i) {
        const double l = luminance(pixelAt(shot, i % kWidth, i / kWidth));
        if (glyph[i]) inGlyphs.push_back(l);
        if (around[i]) inRing.push_back(l);
      }
      EXPECT_GE(contrast(median(inGlyphs), median(inRing)), 4.5) << "over " << surface.name;
    }
  }
}

std::string show(glm::ivec4 p) {
  return std::to_string(p.r) + " " + std::to_string(p.g) + " " + std::to_string(p.b);
}

double distance(glm::ivec4 a, glm::ivec4 b) {
  return glm::length(glm::vec3(a.r - b.r, a.g - b.g, a.b - b.b));
}

// A button tinted by the default colour block (the death screen's, the mission choices'), whose
// state colours are nearly its normal one, still looks clearly different under the pointer and
// while pressed, and greyed while it cannot be used; on a red and on a pale button alike.
TEST_F(LabelContrastTest, ButtonsShowHoverPressAndDisabledClearly) {
  for (const glm::vec4 face :
       {glm::vec4(0.86f, 0.13f, 0.11f, 1), glm::vec4(0.95f, 0.92f, 0.9f, 1)}) {
    SCOPED_TRACE(face.r + face.g);
    const json scene = {{"objects",
                         {{{"name", "Menu"},
                           {"components", {{{"type", "Canvas"}}}},
                           {"children",
                            {{{"name", "Button"},
                              {"components",
                               {{{"type", "RectTransform"}, {"sizeDelta", {80, 40}}},
                                {{"type", "Image"}, {"color", {face.r, face.g, face.b, face.a}}},
                                {{"type", "Button"}}}}}}}}}}};
    fs::create_directories(folder_.path() / "scenes");
    std::ofstream(folder_.path() / "scenes" / "menu.json") << scene.dump(1);
    loadScene("menu");
    const glm::vec2 middle(kWidth / 2.0f, kHeight / 2.0f);
    const auto look = [&](bool over, bool down) {
      engine().setInputFeeder([&](long) {
        engine().input().setPointerPosition(over ? middle : glm::vec2(2, 2));
        if (down)
          engine().input().keyDown(host::Key::Mouse0);
        else
          engine().input().keyUp(host::Key::Mouse0);
      });
      frame();
      const engine::Image shot = frame();
      engine().setInputFeeder({});
      return pixelAt(shot, kWidth / 2 + 30, kHeight / 2 + 10);  // on the face, off its centre
    };
    const glm::ivec4 normal = look(false, false);
    const glm::ivec4 hovered = look(true, false);
    const glm::ivec4 pressed = look(true, true);
    look(true, false);  // let go over it
    host::scene::find("Button").component<host::Button>().interactable = false;
    const glm::ivec4 disabled = look(false, false);

    // Channels 0..255: 40 apart is a change seen at a glance; the default block alone gives 10.
    EXPECT_GT(distance(hovered, normal), 40) << show(hovered);
    EXPECT_GT(distance(pressed, normal), 40) << show(pressed);
    EXPECT_GT(distance(pressed, hovered), 40);
    EXPECT_GT(distance(disabled, normal), 40) << show(disabled);
    // Pressed is darker than normal and than hover.
    EXPECT_LT(brightness(pressed), brightness(normal));
    EXPECT_LT(brightness(pressed), brightness(hovered));
  }
}

}  // namespace
}  // namespace rendertest
