// Damaged files must give an error, never a crash or a hang: random bytes and random mutations
// of a real scene go through the reader (also in the sanitizer build). Seeds are fixed so that a
// failure can be replayed. Besides "it returned", each result is checked for sane positions:
// an error lies inside the text, and a good tree's values and keys come in file order.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/json/JsonDocument.h"

namespace engine::json {
namespace {

const char kScene[] =
    "\xEF\xBB\xBF{ \"settings\": { \"physicsStep\": 0.02, \"gravity\": [0, -9.81, 0] },\n"
    "  \"objects\": [\n"
    "    { \"id\": \"player\", \"name\": \"Pelaaja \\u00e4\", \"position\": [0, 1e0, -0.5],\r\n"
    "      \"components\": [ { \"type\": \"Player\", \"Cam\": \"#cam\", \"hp\": 100 },\n"
    "                      { \"type\": \"Käsi\", \"emoji\": \"😀\\uD83D\\uDE00\" } ],\n"
    "      \"children\": [ { \"id\": \"cam\", \"frozen\": true, \"parent\": null } ] },\n"
    "    { \"template\": \"Enemy\", \"position\": [10, 0, 5] } ] }\n";

bool before(Position a, Position b) {
  return a.line < b.line || (a.line == b.line && a.column < b.column);
}

// The furthest a position can be: one line per line break, one column per code point.
Position bound(const std::string& text) {
  int lines = 1, codePoints = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      ++lines;
    }
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++codePoints;
  }
  return {lines, codePoints};
}

// Every value and key starts after the previous one, in document order.
void expectFileOrder(const Value& value, Position& last) {
  EXPECT_TRUE(before(last, value.position()));
  last = value.position();
  for (const Value& item : value.items()) expectFileOrder(item, last);
  for (const Member& member : value.members()) {
    EXPECT_TRUE(before(last, member.keyPosition));
    last = member.keyPosition;
    expectFileOrder(member.value, last);
  }
}

void check(const std::string& text) {
  Document document = parse(text);
  if (document.ok()) {
    Position last{0, 0};
    expectFileOrder(document.root(), last);
    return;
  }
  const ParseError& error = document.error();
  Position limit = bound(text);
  EXPECT_FALSE(error.reason.empty());
  EXPECT_GE(error.position.line, 1);
  EXPECT_GE(error.position.column, 1);
  EXPECT_LE(error.position.line, limit.line);
  EXPECT_LE(error.position.column, limit.column);
}

TEST(JsonRobustness, TheSceneItselfParses) {
  Document document = parse(kScene);
  ASSERT_TRUE(document.ok()) << document.error().reason;
  Position last{0, 0};
  expectFileOrder(document.root(), last);
}

TEST(JsonRobustness, RandomBytes) {
  // Mostly JSON's own characters, so that inputs get past the first byte.
  const std::string alphabet = "{}[],:\"\\ \n\r\t0123456789-+.eEtrufalsn/u";
  std::mt19937 random(20240601);
  for (int round = 0; round < 20000; ++round) {
    std::string text(random() % 48, '\0');
    for (char& c : text) {
      c = random() % 4 == 0 ? static_cast<char>(random() % 256)
                            : alphabet[random() % alphabet.size()];
    }
    SCOPED_TRACE(testing::Message() << "round " << round);
    check(text);
    if (HasFailure()) return;
  }
}

TEST(JsonRobustness, MutatedScene) {
  const std::string scene = kScene;
  const std::string pieces[] = {"{",
                                "}",
                                "[",
                                "]",
                                ",",
                                ":",
                                "\"",
                                "\\",
                                "\\u",
                                "\n",
                                "\r",
                                "\t",
                                "\\uD800",
                                "1e999",
                                "\xC3",
                                "\xF0\x9F",
                                std::string(1, '\0')};
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    std::string text = scene;
    for (int edits = 1 + random() % 4; edits > 0; --edits) {
      std::size_t at = random() % (text.size() + 1);
      switch (random() % 5) {
        case 0:
          text.erase(at, 1 + random() % 8);
          break;
        case 1:
          text.insert(at, pieces[random() % std::size(pieces)]);
          break;
        case 2:
          if (at < text.size()) text[at] = static_cast<char>(random() % 256);
          break;
        case 3:
          text.resize(at);
          break;  // a file cut short
        case 4: {
          if (text.empty()) break;
          std::size_t from = random() % text.size();
          text.insert(at, text.substr(from, random() % 16));  // a stray copy of nearby text
          break;
        }
      }
    }
    SCOPED_TRACE(testing::Message() << "round " << round);
    check(text);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace engine::json
