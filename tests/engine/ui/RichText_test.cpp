// Rich-text parsing: colour tags and line breaks, everything else kept as text, and UTF-8
// decoding with invalid bytes replaced.
#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::parseRichText;
using engine::TextLine;

// Lines written as runs of text and colour, for comparing whole parses at once.
using Run = std::pair<std::u32string, glm::vec4>;
using Lines = std::vector<std::vector<Run>>;

Lines simplify(const std::vector<TextLine>& lines) {
  Lines result;
  for (const TextLine& line : lines) {
    result.emplace_back();
    for (const auto& run : line.runs) result.back().emplace_back(run.text, run.color);
  }
  return result;
}

std::string describe(const Lines& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += "[";
    for (const auto& [run, color] : line) {
      text += "(\"";
      for (const char32_t c : run)
        text += c < 128 ? std::string(1, char(c)) : "U+" + std::to_string(c);
      text += "\" " + std::to_string(color.r) + "," + std::to_string(color.g) + "," +
              std::to_string(color.b) + "," + std::to_string(color.a) + ")";
    }
    text += "]";
  }
  return text;
}

// Base colour with alpha below 1: a colour tag keeps it.
const glm::vec4 kBase{0.5f, 0.5f, 0.5f, 0.5f};
const glm::vec4 kRed{1.0f, 0.0f, 0.0f, 0.5f};
const glm::vec4 kGreen{0.0f, 1.0f, 0.0f, 0.5f};

TEST(RichTextTest, MarkupAndText) {
  const struct {
    const char* text;
    Lines lines;
  } cases[] = {
      {"plain text", {{{U"plain text", kBase}}}},
      {"<#FF0000>red<#00ff00>green", {{{U"red", kRed}, {U"green", kGreen}}}},
      {"a<#fF0000>b", {{{U"a", kBase}, {U"b", kRed}}}},
      // Colour carries across breaks; a tag before nothing makes no run.
      {"<#FF0000>a<br>b", {{{U"a", kRed}}, {{U"b", kRed}}}},
      {"<#FF0000><br><#00FF00>", {{}, {}}},
      {"a<br>b", {{{U"a", kBase}}, {{U"b", kBase}}}},
      {"a<BR>b", {{{U"a", kBase}}, {{U"b", kBase}}}},
      {"a\nb", {{{U"a", kBase}}, {{U"b", kBase}}}},
      {"a\r\nb", {{{U"a", kBase}}, {{U"b", kBase}}}},
      {"a\n\nb\n", {{{U"a", kBase}}, {}, {{U"b", kBase}}, {}}},
      {"", {{}}},
      // Everything that is not exactly one of the two tags is text as written.
      {"<b>bold</b>", {{{U"<b>bold</b>", kBase}}}},
      {"<#GGGGGG>x", {{{U"<#GGGGGG>x", kBase}}}},
      {"<#FF00>x", {{{U"<#FF00>x", kBase}}}},
      {"<#FF00000>x", {{{U"<#FF00000>x", kBase}}}},
      {"<#FF0000", {{{U"<#FF0000", kBase}}}},
      {"<br", {{{U"<br", kBase}}}},
      {"<", {{{U"<", kBase}}}},
      {"a < b > c", {{{U"a < b > c", kBase}}}},
      {"<<#FF0000>x", {{{U"<", kBase}, {U"x", kRed}}}},
  };
  for (const auto& c : cases) {
    const Lines got = simplify(parseRichText(c.text, kBase));
    EXPECT_EQ(got, c.lines) << "for \"" << c.text << "\": got " << describe(got);
  }
}

TEST(RichTextTest, ATagForTheColourInForceKeepsOneRun) {
  const Lines got = simplify(parseRichText("ab<#FF0000>cd", kRed));
  EXPECT_EQ(got, (Lines{{{U"abcd", kRed}}})) << describe(got);
}

TEST(RichTextTest, DecodesUtf8AndReplacesInvalidBytes) {
  const struct {
    const char* text;
    std::u32string decoded;
  } cases[] = {
      {"\xC3\xA4\xE2\x82\xAC", U"ä€"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"a\xFF-", U"a\uFFFD-"},
      {"\x80", U"\uFFFD"},
      // A truncated sequence is one replacement, before the byte that cut it short.
      {"\xE2\x82z", U"\uFFFDz"},
      {"\xE2\x82", U"\uFFFD"},
      {"\xF0\x9F\x98", U"\uFFFD"},
      // Overlong forms, surrogates and code points past U+10FFFF: one per byte that cannot
      // start or continue a valid sequence.
      {"\xC0\xAF", U"\uFFFD\uFFFD"},
      {"\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
  };
  for (const auto& c : cases) {
    const auto lines = parseRichText(c.text, kBase);
    ASSERT_EQ(lines.size(), 1u) << "for " << ::testing::PrintToString(c.text);
    ASSERT_EQ(lines[0].runs.size(), 1u) << "for " << ::testing::PrintToString(c.text);
    EXPECT_EQ(lines[0].runs[0].text, c.decoded) << "for " << ::testing::PrintToString(c.text);
  }
  // A break right after a cut sequence still breaks.
  const Lines got = simplify(parseRichText("\xE2\x82<br>x", kBase));
  EXPECT_EQ(got, (Lines{{{U"\uFFFD", kBase}}, {{U"x", kBase}}})) << describe(got);
}

}  // namespace
