// The reader's faults and positions: every malformed input names the line and column of the
// character to blame, and every value and key of a good document knows where it was written.
#include "engine/json/JsonDocument.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "NotRegularFiles.h"

namespace engine::json {
namespace {

constexpr const engine::FileKind& kScene = engine::files::kScene;

// One row of the fault table. The position must match exactly, while the reason needs only to
// contain the given piece, so the full wording can change without breaking the test.
struct BadInput {
  std::string text;
  Position at;
  std::string reasonWord;  // a piece the reason must contain
};

TEST(JsonDocument, MalformedInputsPointAtTheFault) {
  // Which character gets the blame depends on the fault. A missing close is blamed on the end of
  // the text, one column past the last character: eight characters of an unclosed object give
  // column 8. An unterminated string is blamed on its opening quote, a bad escape on its
  // backslash, and a trailing comma on the comma, not on the bracket after it. In \"\xC3\xA9\xFF\"
  // the quote is column 1, the two-byte é column 2 and the bad byte column 3.
  const BadInput cases[] = {
      // Structure.
      {"", {1, 1}, "empty"},
      {"  \n  ", {2, 3}, "empty"},
      {"{\"a\": 1\n \"b\": 2}", {2, 2}, "expected ',' or '}' after an object member"},
      {"[1 2]", {1, 4}, "expected ',' or ']' after an array element"},
      {"[1, 2,]", {1, 6}, "trailing comma"},
      {"{\"a\": 1,\n}", {1, 8}, "trailing comma"},
      {"{\"a\" 1}", {1, 6}, "expected ':'"},
      {"{\"a\": }", {1, 7}, "expected a value"},
      {"{a: 1}", {1, 2}, "keys must be strings"},
      {"{,}", {1, 2}, "expected a string key"},
      {"[,1]", {1, 2}, "expected a value"},
      {"[1] [2]", {1, 5}, "trailing characters after the document"},
      {"{\"a\": [1,\n  2", {2, 4}, "array opened at line 1, column 7 is not closed"},
      {"{\"a\": 1", {1, 8}, "object opened at line 1, column 1"},
      {"{\"a\": [1,", {1, 10}, "array opened at line 1, column 7"},
      {"// note\n{}", {1, 1}, "comments"},
      {"'text'", {1, 1}, "double quotes"},
      {"tru", {1, 1}, "'tru'"},
      {"[true, nul]", {1, 8}, "'nul'"},
      {"[NaN]", {1, 2}, "'NaN'"},
      {"{\"name\": 1,\n \"kind\": 2,\n \"name\": 3}", {3, 2}, "duplicate key \"name\" (first at"},
      // Strings.
      {"{\"a\": \"abc", {1, 7}, "unterminated string"},
      {"\"abc\\", {1, 1}, "unterminated string"},
      {"[\"abc\n\"]", {1, 6}, "line break inside a string"},
      {"\"a\tb\"", {1, 3}, "control character U+0009"},
      {"\"a\\qb\"", {1, 3}, "invalid escape '\\q'"},
      {"\"\\u12g4\"", {1, 2}, "four hex digits"},
      {"\"\\u12\"", {1, 2}, "four hex digits"},
      {"\"x\\uD800\"", {1, 3}, "unpaired UTF-16 surrogate \\uD800"},
      {"\"\\uD83D\\u0041\"", {1, 2}, "unpaired UTF-16 surrogate \\uD83D"},
      {"\"\\uD83D\\uD83D\"", {1, 2}, "unpaired"},
      {"\"\\uDE00\"", {1, 2}, "unpaired UTF-16 surrogate \\uDE00"},
      {"\"\xC3\xA9\xFF\"", {1, 3}, "invalid UTF-8"},      // a byte that never occurs
      {"\"\xC0\x80\"", {1, 2}, "invalid UTF-8"},          // overlong NUL
      {"\"\xED\xA0\x80\"", {1, 2}, "invalid UTF-8"},      // an encoded surrogate
      {"\"\xF4\x90\x80\x80\"", {1, 2}, "invalid UTF-8"},  // past U+10FFFF
      {"\"\xE2\x82\"", {1, 2}, "invalid UTF-8"},          // cut short
      {"\xC3\xA9", {1, 1}, "expected a value, found U+00E9"},
      // Numbers.
      {"+1", {1, 1}, "cannot start with '+'"},
      {"[01]", {1, 2}, "leading zeros"},
      {"-0012", {1, 2}, "leading zeros"},
      {"- 1", {1, 2}, "expected a digit after '-'"},
      {"[1.]", {1, 4}, "after the decimal point"},
      {".5", {1, 1}, "digit before the decimal point"},
      {"1e", {1, 3}, "exponent"},
      {"[1E+]", {1, 5}, "exponent"},
      {"0x1F", {1, 2}, "'x' in a number"},
      {"1.2.3", {1, 4}, "'.' in a number"},
      {"[2, -1e400]", {1, 5}, "too large"},
  };
  for (const BadInput& bad : cases) {
    // Prints the input with a failure, since all rows share the same checks below.
    SCOPED_TRACE(bad.text);
    Document document = parse(bad.text);
    // An ASSERT leaves the whole test, so the rows after a wrongly accepted input are not tried.
    ASSERT_FALSE(document.ok());
    EXPECT_EQ(document.error().position, bad.at) << document.error().reason;
    EXPECT_NE(document.error().reason.find(bad.reasonWord), std::string::npos)
        << document.error().reason;
    // A failed parse must not expose the part of the tree it had already built.
    EXPECT_TRUE(document.root().isNull());
  }
}

TEST(JsonDocument, NestingLimit) {
  // Builds `depth` arrays inside each other on one line, so the column of an opening bracket
  // equals its depth.
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // The limit is inclusive: exactly kMaxDepth levels are still accepted.
  EXPECT_TRUE(parse(nested(kMaxDepth)).ok());

  Document tooDeep = parse(nested(kMaxDepth + 1));
  ASSERT_FALSE(tooDeep.ok());
  // The blame falls on the first bracket beyond the limit, not on the end of the text.
  EXPECT_EQ(tooDeep.error().position, (Position{1, kMaxDepth + 1}));
  EXPECT_NE(tooDeep.error().reason.find("nested deeper than"), std::string::npos);

  // Far past the limit, in arrays and in objects, the stack must survive.
  EXPECT_FALSE(parse(std::string(1'000'000, '[')).ok());
  // Each piece opens an object as the value of the previous one, giving 100,000 levels.
  std::string objects;
  for (int i = 0; i < 100'000; ++i) objects += "{\"a\":";
  EXPECT_FALSE(parse(objects).ok());
}

TEST(JsonDocument, PositionsOfKeysAndValues) {
  // Columns count code points: é is 2 bytes, € 3 and 😀 4; a tab is one column. Lines end in
  // \n, \r\n and a lone \r.
  const std::string text =
      "{\n"
      "  \"name\": \"Pelaaja\",\n"
      "  \"é€😀\": [1, \"😀\", {\"deep\": true}],\r\n"
      "\t\"n\":\r"
      "   -2.5e3\n"
      "}";
  Document document = parse(text);
  ASSERT_TRUE(document.ok()) << document.error().reason;
  const Value& root = document.root();
  EXPECT_EQ(root.position(), (Position{1, 1}));

  auto members = root.members();
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].key, "name");
  EXPECT_EQ(members[0].keyPosition, (Position{2, 3}));
  // Two spaces, the six characters of "name" with its quotes, a colon and a space fill columns 1
  // to 10.
  EXPECT_EQ(members[0].value.position(), (Position{2, 11}));

  EXPECT_EQ(members[1].key, "é€😀");
  EXPECT_EQ(members[1].keyPosition, (Position{3, 3}));
  const Value& list = members[1].value;
  // Counted in bytes this would be column 16, since the three characters of the key take nine
  // bytes.
  EXPECT_EQ(list.position(), (Position{3, 10}));
  ASSERT_EQ(list.items().size(), 3u);
  EXPECT_EQ(list.items()[0].position(), (Position{3, 11}));
  EXPECT_EQ(list.items()[1].position(), (Position{3, 14}));
  const Value& inner = list.items()[2];
  EXPECT_EQ(inner.position(), (Position{3, 19}));
  EXPECT_EQ(inner.members()[0].keyPosition, (Position{3, 20}));
  EXPECT_EQ(inner.members()[0].value.position(), (Position{3, 28}));

  EXPECT_EQ(members[2].keyPosition, (Position{4, 2}));
  EXPECT_EQ(members[2].value.position(), (Position{5, 4}));
  EXPECT_EQ(members[2].value.asNumber(), -2500.0);

  // Faults are placed by code points too, also when they point back at an earlier line.
  EXPECT_EQ(parse("[\"€€\",\n \"😀\", ]").error().position, (Position{2, 5}));
  EXPECT_EQ(parse("[\"€€\",\n ]").error().position, (Position{1, 6}));
  EXPECT_EQ(parse("[\"€€\",\r\n\r\n ]").error().position, (Position{1, 6}));
  EXPECT_EQ(parse("\r[\"€€\",\r ]").error().position, (Position{2, 6}));
}

TEST(JsonDocument, ByteOrderMarkIsSkipped) {
  Document document = parse("\xEF\xBB\xBF{\"a\": 1}");
  ASSERT_TRUE(document.ok()) << document.error().reason;
  // The mark takes no column, so the brace directly after it is at column 1.
  EXPECT_EQ(document.root().position(), (Position{1, 1}));
  EXPECT_EQ(document.root().members()[0].keyPosition, (Position{1, 2}));

  Document bad = parse("\xEF\xBB\xBF[1,]");
  EXPECT_EQ(bad.error().position, (Position{1, 3}));
  // Only at the start: a second one is not whitespace.
  EXPECT_FALSE(parse("\xEF\xBB\xBF\xEF\xBB\xBF{}").ok());
}

TEST(JsonDocument, DuplicateKeysInLargeObjects) {
  // Past a handful of members duplicates are found through an index; both ways must agree.
  std::string text = "{";
  // Leaves the object open after a comma, so that each use below can append its own last member.
  // The keys run from k0 to k39.
  for (int i = 0; i < 40; ++i) text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",";
  std::string good = text + "\"last\": 0}";
  Document document = parse(good);
  ASSERT_TRUE(document.ok()) << document.error().reason;
  EXPECT_EQ(document.root().members().size(), 41u);
  EXPECT_EQ(document.root().find("k39")->asInteger(), 39);

  // Repeats a key from the start, the middle and the end of the object, to cover members added
  // before and after an index comes into use.
  for (const char* repeated : {"k3", "k20", "k39"}) {
    SCOPED_TRACE(repeated);
    Document bad = parse(text + "\"" + repeated + "\": 0}");
    ASSERT_FALSE(bad.ok());
    // Comparing with 0 demands that the reason starts with this text, not merely contains it.
    EXPECT_EQ(bad.error().reason.find("duplicate key \"" + std::string(repeated) + "\""), 0u);
  }
  // Keys that differ only after decoding escapes are the same key.
  EXPECT_FALSE(parse("{\"ab\": 1, \"a\\u0062\": 2}").ok());
}

TEST(JsonDocument, RootAndTakeRoot) {
  // Any value may be the root, not just an object or array, and whitespace around it is allowed.
  EXPECT_TRUE(parse(" 42 ").root().isIntegral());
  EXPECT_EQ(parse("\"x\"").root().asString(), "x");
  EXPECT_TRUE(parse("null").ok());
  EXPECT_TRUE(parse("{}").error().reason.empty());

  // The Document is a temporary that is gone after this statement, so the taken value must stay
  // usable without it.
  Value taken = parse("{\"objects\": [1, 2]}").takeRoot();
  ASSERT_NE(taken.find("objects"), nullptr);
  EXPECT_EQ(taken.find("objects")->items().size(), 2u);
}

TEST(JsonDocument, FormatErrorAndQuote) {
  EXPECT_EQ(formatError("assets/scenes/1.json", {12, 5}, "unknown component kind \"Plyer\""),
            "assets/scenes/1.json:12:5: unknown component kind \"Plyer\"");
  // With an empty position the line and column are left out, which suits faults of the file as a
  // whole.
  EXPECT_EQ(formatError("a.json", {}, "cannot open: No such file or directory"),
            "a.json: cannot open: No such file or directory");

  EXPECT_EQ(quote("Plyer"), "\"Plyer\"");
  EXPECT_EQ(quote("a\"b\\c\nd\x01\x7F"), "\"a\\\"b\\\\c\\nd\\u0001\\u007F\"");
  // Text beyond ASCII passes through unescaped.
  EXPECT_EQ(quote("näkymä"), "\"näkymä\"");
}

// Gives each test a fresh folder of real files, which is removed again afterwards.
class JsonLoadFile : public ::testing::Test {
 protected:
  // The process id keeps test processes that run at the same time out of each other's folders.
  void SetUp() override {
    folder_ =
        std::filesystem::path(::testing::TempDir()) / ("json-load-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path write(const std::string& name, const std::string& text) {
    std::filesystem::path path = folder_ / name;
    // Binary mode keeps the bytes as given. The stream is a temporary, so it is flushed and closed
    // at the end of this statement, before a caller can load the file.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::filesystem::path folder_;
};

TEST_F(JsonLoadFile, ReadsAndReportsFaults) {
  Document good = loadFile(write("good.json", "{\"settings\": {\"physicsStep\": 0.02}}"), kScene);
  ASSERT_TRUE(good.ok()) << good.error().reason;
  EXPECT_EQ(good.root().find("settings")->find("physicsStep")->asNumber(), 0.02);

  Document bad = loadFile(write("bad.json", "{\n  \"a\": 1,\n  \"a\": 2\n}"), kScene);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().position, (Position{3, 3}));

  // A file of NUL bytes is damaged, not a crash.
  EXPECT_FALSE(loadFile(write("zeros.json", std::string(64, '\0')), kScene).ok());
}

TEST_F(JsonLoadFile, RefusesPipesDevicesAndOversizedFilesWithoutReadingThem) {
  // The size limit is handed over so that the helper can make a file that exceeds what this kind
  // allows.
  for (const auto& c : testsupport::makeNotRegularFiles(folder_, "scene", ".json",
                                                        engine::files::kScene.maxBytes)) {
    SCOPED_TRACE(c.what);
    const Document document = loadFile(c.path, kScene);
    ASSERT_FALSE(document.ok());
    EXPECT_EQ(document.error().position.line, 0);
    EXPECT_NE(document.error().reason.find(c.reason), std::string::npos) << document.error().reason;
  }
}

TEST_F(JsonLoadFile, UnreadableFilesGiveTheSystemReason) {
  Document missing = loadFile(folder_ / "missing.json", kScene);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().position.line, 0);
  // The part after the colon is the system's own text for a missing file, compared in full.
  EXPECT_EQ(missing.error().reason, "cannot open: No such file or directory");

  // The folder exists, so this must be refused for its kind and not reported as missing.
  Document folder = loadFile(folder_, kScene);
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().reason, "not a regular file (a folder)");
}

}  // namespace
}  // namespace engine::json
