// A label's outline and shadow: what scenes write, what a bad value gets, and the copies of the
// glyphs they draw under the text.
#include <fstream>
#include <string>

#include "engine/core/Engine.h"
#include "host/Scene.h"

#include "UiTestSupport.h"

namespace uitest {
namespace {

class LabelEffectsTest : public UiTest {
 protected:
  // Writes a scene whose one label has these extra fields (JSON members, comma-led) and loads
  // it; the loader's refusal, empty when it loaded.
  std::string load(const std::string& fields) {
    const auto file = engine().assetSearch().assetsFolder() / "scenes" / "label.json";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "{ \"objects\": [ { \"name\": \"Canvas\",\n"
                           "  \"components\": [ { \"type\": \"Canvas\" } ],\n"
                           "  \"children\": [ { \"name\": \"Text\", \"components\": [\n"
                           "    { \"type\": \"Label\", \"text\": \"<#FF0000>AB\""
                        << fields << " } ] } ] } ] }\n";
    std::string error;
    if (!engine().loadScene("label", &error)) return error;
    frame();
    return {};
  }
  host::Label& label() { return host::scene::find("Text").component<host::Label>(); }
  engine::OverlayList overlay() {
    engine::OverlayList out;
    ui().buildOverlay(engine::displayOf(&engine()).drawableSize(), out);
    return out;
  }
};

TEST_F(LabelEffectsTest, ScenesSetTheOutlineAndShadowAndBothStartOff) {
  ASSERT_EQ(load(""), "");
  EXPECT_EQ(label().outline, host::TextOutline{});
  EXPECT_EQ(label().outline.width, 0.0f);
  EXPECT_FALSE(label().shadow.shown());
  EXPECT_EQ(overlay().quads.size(), 2u) << "one quad a glyph, nothing under them";

  ASSERT_EQ(load(R"(, "outline": { "color": [1, 1, 0, 0.5], "width": 2.5 },
      "shadow": { "color": [0, 0, 1, 1], "offset": [3, -2], "softness": 1.5 })"),
            "");
  EXPECT_EQ(label().outline.color, glm::vec4(1, 1, 0, 0.5f));
  EXPECT_EQ(label().outline.width, 2.5f);
  EXPECT_EQ(label().shadow.color, glm::vec4(0, 0, 1, 1));
  EXPECT_EQ(label().shadow.offset, glm::vec2(3, -2));
  EXPECT_EQ(label().shadow.softness, 1.5f);
  EXPECT_TRUE(label().shadow.shown());
}

TEST_F(LabelEffectsTest, BadValuesAreRefusedNamingTheFileLineAndField) {
  struct Case {
    const char* fields;
    const char* where;  // file:line
    const char* says;
  };
  const Case cases[] = {
      {R"(, "outline": { "width": -1 })",
       "label.json:4:", "width of an outline is between 0 and 16"},
      {R"(, "outline": { "width": 17 })",
       "label.json:4:", "width of an outline is between 0 and 16"},
      {R"(, "outline": { "color": [0, 0, 2, 1] })",
       "label.json:4:", "color channels are between 0 and 1"},
      {R"(, "outline": { "width": "thick" })", "label.json:4:", "expected"},
      {R"(, "outline": { "thickness": 2 })", "label.json:4:", "unknown key \"thickness\""},
      {R"(,
        "shadow": { "softness": -0.5 })",
       "label.json:5:", "softness of a shadow is between 0 and 16"},
      {R"(, "shadow": { "offset": [2, -100] })",
       "label.json:4:", "offset of a shadow is between -64 and 64"},
      {R"(, "shadow": 3)", "label.json:4:", "expected"},
  };
  for (const Case& c : cases) {
    const std::string error = load(c.fields);
    EXPECT_NE(error.find(std::string("scenes/") + c.where), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

// The shadow's copies go down first, then the outline's, then the glyphs in their own (tagged)
// colours; the effects keep their colours, faded by the text's alpha, and the outline's copies
// sit its width away from the glyphs at the canvas's scale.
TEST_F(LabelEffectsTest, CopiesOfTheGlyphsLieUnderThemInOrder) {
  ASSERT_EQ(load(R"(, "color": [1, 1, 1, 0.5], "outline": { "color": [0, 0, 0, 1], "width": 2 },
      "shadow": { "color": [0, 0, 1, 1], "offset": [4, -4] })"),
            "");
  const engine::OverlayList out = overlay();
  // Two glyphs: one shadow copy, eight outline copies and the glyph itself each.
  ASSERT_EQ(out.quads.size(), 2u * (1 + 8 + 1));
  const engine::OverlayQuad& glyph = out.quads[out.quads.size() - 2];
  EXPECT_EQ(glyph.color, glm::vec4(1, 0, 0, 0.5f));
  const engine::OverlayQuad& shadow = out.quads[0];
  EXPECT_EQ(glm::vec3(shadow.color), glm::vec3(0, 0, 1));
  EXPECT_NEAR(shadow.color.a, 0.5f, 1e-4f);
  EXPECT_EQ(shadow.min, glyph.min + glm::vec2(4, -4));
  for (std::size_t i = 2; i < 2 + 16; ++i) {
    EXPECT_EQ(out.quads[i].color, glm::vec4(0, 0, 0, 0.5f));
    const engine::OverlayQuad& own = out.quads[out.quads.size() - 2 + i % 2];  // A or B
    EXPECT_EQ(out.quads[i].max - out.quads[i].min, own.max - own.min);
  }
  // The first glyph's copies ring it at the outline's width.
  const engine::OverlayQuad& first = out.quads[out.quads.size() - 2];
  for (std::size_t i = 2; i < 2 + 16; i += 2)
    EXPECT_NEAR(glm::length(out.quads[i].min - first.min), 2.0f, 1e-3f);

  // On a canvas scaled by 2 the width doubles in pixels; a soft shadow spreads into rings of
  // fainter copies that together reach its alpha.
  auto& scaler = host::scene::find("Canvas").addComponent<host::CanvasScaler>();
  scaler.scaleFactor = 2;
  label().shadow.softness = 2;  // 4 pixels: two rings
  frame();
  const engine::OverlayList scaled = overlay();
  ASSERT_EQ(scaled.quads.size(), 2u * ((1 + 16) + 16 + 1));
  const engine::OverlayQuad& big = scaled.quads[scaled.quads.size() - 2];
  // After the shadow's 17 copies a glyph, the outline's second ring.
  const engine::OverlayQuad& ringed = scaled.quads[2 * 17 + 2 * 8];
  EXPECT_NEAR(glm::length(ringed.min - big.min), 4.0f, 1e-3f);
  const float each = scaled.quads[0].color.a;
  EXPECT_NEAR(1.0f - std::pow(1.0f - each, 17.0f), 0.5f, 1e-3f);
}

}  // namespace
}  // namespace uitest
