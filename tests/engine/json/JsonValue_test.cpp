// What a parsed value reports: decoded strings, integral numbers judged on their text, members
// in file order, and harmless answers when a caller asks a value for the wrong type.
#include "engine/json/JsonValue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/json/JsonDocument.h"

namespace engine::json {
namespace {

// Feeds JSON text to parse and checks the resulting Value tree through its type queries and
// accessors. The helper takes the root out of a local Document with an rvalue call, so the tests
// hold a Value after that document is gone. A failed parse is recorded by EXPECT, which doesn't
// stop the test; the type assertions that follow in several tests do.
Value parseOk(const std::string& text) {
  Document document = parse(text);
  EXPECT_TRUE(document.ok()) << text << ": " << document.error().reason;
  return std::move(document).takeRoot();
}

TEST(JsonValue, EscapesDecodeToUtf8) {
  const struct {
    std::string text;
    std::string decoded;
  } cases[] = {
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e9\u20AC")", "A\xC3\xA9\xE2\x82\xAC"},
      {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},  // a surrogate pair
      {R"("\uDBFF\uDFFF")", "\xF4\x8F\xBF\xBF"},  // the last code point
      {R"("a\u0000b")", std::string("a\0b", 3)},
      {"\"raw é€😀 kept\"", "raw é€😀 kept"},
      {R"("")", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Value value = parseOk(c.text);
    // Must come first: a value of another type also answers "" and would pass the empty-string
    // case.
    ASSERT_TRUE(value.isString());
    EXPECT_EQ(value.asString(), c.decoded);
  }
}

TEST(JsonValue, IntegralIsJudgedOnTheText) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  const struct {
    const char* text;
    bool integral;
    // Expected to be 0 wherever integral is false, whether the number has a fraction or is whole
    // but outside 64 bits. The exponent counts: 150e-1 is 15, while -2.55e1 is -25.5 and so not
    // integral.
    std::int64_t integer;
  } cases[] = {
      {"0", true, 0},
      {"-0", true, 0},
      {"42", true, 42},
      {"3.0", true, 3},
      {"1e2", true, 100},
      {"1E+2", true, 100},
      {"150e-1", true, 15},
      {"0.1e1", true, 1},
      {"-2.50e1", true, -25},
      {"-2.55e1", false, 0},
      {"1.5", false, 0},
      {"1e-2", false, 0},
      {"0.0e999999999999", true, 0},
      {"9223372036854775807", true, kMax},
      {"9223372036854775808", false, 0},
      {"-9223372036854775808", true, kMin},
      {"-9223372036854775809", false, 0},
      {"922337203685477580.7e1", true, kMax},
      {"1e18", true, 1'000'000'000'000'000'000},
      {"1e19", false, 0},
      {"1.0000000000000000001", false, 0},  // the double rounds to 1, the text is not whole
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Value value = parseOk(c.text);
    ASSERT_TRUE(value.isNumber());
    EXPECT_EQ(value.isIntegral(), c.integral);
    EXPECT_EQ(value.asInteger(), c.integer);
  }
  EXPECT_EQ(parseOk("-2.55e1").asNumber(), -25.5);
  // This is 2^53 + 1; going through a double would give 9007199254740992.
  EXPECT_EQ(parseOk("9007199254740993").asInteger(), 9007199254740993);  // past 2^53
  EXPECT_EQ(parseOk("1e-400").asNumber(), 0.0);  // too small rounds to zero, like any double
  EXPECT_EQ(parseOk("5e-324").asNumber(), std::numeric_limits<double>::denorm_min());
}

TEST(JsonValue, ObjectsKeepFileOrderAndFind) {
  // The keys are deliberately unsorted: sorted storage would give a, m, z and fail the order
  // checks below.
  Value root = parseOk(R"({"z": 1, "a": [true, false, null], "m": {"x": "y"}})");
  ASSERT_TRUE(root.isObject());
  auto members = root.members();
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].key, "z");
  EXPECT_EQ(members[1].key, "a");
  EXPECT_EQ(members[2].key, "m");

  const Value* list = root.find("a");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->items().size(), 3u);
  EXPECT_TRUE(list->items()[0].asBool());
  // asBool also answers false for a wrong type, so the type is checked before the false value.
  EXPECT_TRUE(list->items()[1].isBool());
  EXPECT_FALSE(list->items()[1].asBool());
  EXPECT_TRUE(list->items()[2].isNull());
  EXPECT_EQ(root.find("m")->find("x")->asString(), "y");
  EXPECT_EQ(root.find("missing"), nullptr);
  EXPECT_EQ(root.find("Z"), nullptr);  // keys are case-sensitive
}

TEST(JsonValue, WrongTypeAccessorsAreHarmless) {
  // A string of digits shows that asNumber converts nothing: the answer is 0, not 3.
  Value text = parseOk("\"3\"");
  EXPECT_EQ(text.asNumber(), 0.0);
  EXPECT_FALSE(text.isIntegral());
  EXPECT_FALSE(text.asBool());
  EXPECT_TRUE(text.items().empty());
  EXPECT_TRUE(text.members().empty());
  EXPECT_EQ(text.find("3"), nullptr);
  EXPECT_EQ(parseOk("[]").asString(), "");
  EXPECT_TRUE(Value().isNull());
  EXPECT_EQ(Value().position(), Position{});
}

TEST(JsonValue, TypeNames) {
  // One row for each JSON type; all the names but null carry their article.
  const struct {
    const char* text;
    const char* name;
  } cases[] = {{"null", "null"},      {"true", "a boolean"}, {"1", "a number"},
               {"\"s\"", "a string"}, {"[]", "an array"},    {"{}", "an object"}};
  for (const auto& c : cases) EXPECT_EQ(parseOk(c.text).typeName(), c.name) << c.text;
}

}  // namespace
}  // namespace engine::json
