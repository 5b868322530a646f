// A recursive-descent JSON reader that records where every value starts. Positions are worked
// out from byte offsets: line breaks can only appear in whitespace (strings refuse raw control
// characters), so the parser counts lines as it skips whitespace and counts a line's code points
// only up to the offsets it is asked about, moving forward, which keeps a long minified line
// linear. A fault throws a private Failure that parse() turns into the ParseError; nothing else
// escapes.
#include "engine/json/JsonDocument.h"

#include <charconv>
#include <memory>
#include <unordered_map>

#include "engine/platform/FileBytes.h"
#include "engine/platform/Utf8.h"

namespace engine::json {

namespace {

// Carries a byte offset and not a line and column, so run() works out the position once, in one
// place, when the fault is caught.
struct Failure {
  std::size_t offset;
  std::string reason;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Used to take in a whole bare word before judging it, and to notice a number that runs straight
// into letters, such as 12abc.
bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_';
}

// Bytes of the form 10xxxxxx continue a UTF-8 sequence. Counting the bytes that are not of this
// form counts code points.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Fills from the right and gives exactly `digits` characters: hex(0x1F, 4) is "001F". Higher
// digits that do not fit are dropped, so callers pick a width large enough.
std::string hex(unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(digits, '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) out[i] = kDigits[value & 0xF];
  return out;
}

// The length of the well-formed UTF-8 sequence starting at `at` (1 to 4), or 0 when it is
// malformed (see engine::decodeUtf8At).
std::size_t utf8Length(std::string_view text, std::size_t at, char32_t* codePoint = nullptr) {
  if (at >= text.size()) return 0;
  const Utf8Char c = decodeUtf8At(text, at);
  if (!c.valid) return 0;
  if (codePoint != nullptr) *codePoint = c.codePoint;
  return c.length;
}

// The caller must pass a code point outside the surrogate range, which parseEscape() ensures by
// pairing surrogates first. U+20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

// Good for one run() over one text. Each parse function expects pos_ on the first character of its
// construct and leaves it just past the last one; skipping whitespace between constructs is the
// caller's job. Since a fault is thrown, no parse function has to return or check an error.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {
    // Skips a UTF-8 byte-order mark. The line start moves along with it, so the first real
    // character is still column 1.
    if (text_.starts_with("\xEF\xBB\xBF")) begin_ = pos_ = lineStart_ = columnOffset_ = 3;
  }

  Document run() {
    try {
      skipWhitespace();
      // Checked here so that a blank file gets its own message and not the one parseValue() gives
      // at the end of the text.
      if (atEnd()) fail(pos_, "the document is empty");
      Value root = parseValue(0);
      skipWhitespace();
      if (!atEnd()) fail(pos_, "trailing characters after the document");
      return Document(std::move(root));
    } catch (const Failure& failure) {
      // The line state is still where parsing stopped, so positionAt() can carry on from it.
      return Document(ParseError{positionAt(failure.offset), failure.reason});
    }
  }

 private:
  static constexpr std::size_t kLinearKeyCheck = 16;  // members checked by a scan, not a map

  [[noreturn]] void fail(std::size_t offset, std::string reason) {
    throw Failure{offset, std::move(reason)};
  }

  bool atEnd() const { return pos_ >= text_.size(); }
  // The '\0' at the end matches no character the grammar looks for, so callers can compare without
  // a bounds check. A real NUL byte looks the same, so code that must tell them apart asks
  // atEnd().
  char peek() const { return atEnd() ? '\0' : text_[pos_]; }

  // How a message names what it found at `offset`.
  std::string describe(std::size_t offset) const {
    if (offset >= text_.size()) return "the end of the file";
    unsigned char c = static_cast<unsigned char>(text_[offset]);
    if (c == ' ') return "a space";
    if (c > 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
    if (c < 0x80) return "control character U+" + hex(c, 4);
    char32_t codePoint;
    if (utf8Length(text_, offset, &codePoint) == 0) return "a byte that is not UTF-8";
    // Four digits for the basic plane and six above it, as in U+20AC and U+01F600.
    return "U+" + hex(codePoint, codePoint > 0xFFFF ? 6 : 4);
  }

  // \n, \r\n (counted at its \n) and a lone \r each end a line.
  bool endsLine(std::size_t i) const {
    return text_[i] == '\n' ||
           (text_[i] == '\r' && (i + 1 == text_.size() || text_[i + 1] != '\n'));
  }

  void skipWhitespace() {
    while (!atEnd()) {
      char c = text_[pos_];
      // Tested before the plain whitespace, so a '\r' that reaches the next branch is the first
      // half of \r\n; it is skipped there and the '\n' counts the line.
      if (endsLine(pos_)) {
        ++line_;
        // The column cache restarts with the line, since counting on from an offset in the
        // previous line would give a wrong column.
        lineStart_ = columnOffset_ = pos_ + 1;
        column_ = 1;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        return;
      }
      ++pos_;
    }
  }

  // Positions are asked for in increasing order while parsing, so the column count carries on
  // from the last answer; an error pointing back at an earlier line counts again from the top.
  Position positionAt(std::size_t offset) {
    // Happens for example with a trailing comma when the closing bracket stands on a later line.
    // This path leaves the cached line and column untouched.
    if (offset < lineStart_) {
      int line = 1;
      std::size_t lineStart = begin_;
      for (std::size_t i = begin_; i < offset; ++i) {
        if (endsLine(i)) {
          ++line;
          lineStart = i + 1;
        }
      }
      return {line, 1 + countCodePoints(lineStart, offset)};
    }
    // An offset before the last answer on the same line cannot be reached by counting forward, so
    // the count restarts at the line's beginning.
    if (offset < columnOffset_) {
      columnOffset_ = lineStart_;
      column_ = 1;
    }
    // Only the stretch since the last answer is counted, so a file on one long line is walked
    // about once in total and not once per value.
    column_ += countCodePoints(columnOffset_, offset);
    columnOffset_ = offset;
    return {line_, column_};
  }

  // Columns are code points, not bytes: a two-byte é moves the column by one, and so does a tab.
  int countCodePoints(std::size_t from, std::size_t to) const {
    int count = 0;
    for (std::size_t i = from; i < to && i < text_.size(); ++i) {
      if (!isContinuation(static_cast<unsigned char>(text_[i]))) ++count;
    }
    return count;
  }

  Value parseValue(int depth) {
    if (atEnd()) fail(pos_, "expected a value, found the end of the file");
    Value value;
    // Taken before parsing moves pos_, so the position is that of the value's first character.
    value.position_ = positionAt(pos_);
    char c = text_[pos_];
    switch (c) {
      case '{':
        // The root is parsed with depth 0, so the outermost array or object has depth 1.
        value.data_ = parseObject(depth + 1);
        break;
      case '[':
        value.data_ = parseArray(depth + 1);
        break;
      case '"':
        value.data_ = parseString();
        break;
      case '-':
        value.data_ = parseNumber();
        break;
      case '+':
        // fail() does not return, so these cases need no break. They exist to name common slips
        // more clearly than the general message would.
        fail(pos_, "numbers cannot start with '+'");
      case '.':
        fail(pos_, "numbers need a digit before the decimal point");
      case '\'':
        fail(pos_, "strings must be in double quotes");
      case '/':
        fail(pos_, "comments are not allowed in JSON");
      default:
        if (isDigit(c)) {
          value.data_ = parseNumber();
        } else if (isWordChar(c)) {
          parseWord(value);
        } else {
          fail(pos_, "expected a value, found " + describe(pos_));
        }
    }
    return value;
  }

  // Reads the whole word before comparing, so "nullable" or "True" is refused as one word and not
  // accepted by its beginning. For null nothing is assigned: the Value stays as it was
  // constructed.
  void parseWord(Value& value) {
    std::size_t start = pos_;
    while (!atEnd() && isWordChar(text_[pos_])) ++pos_;
    std::string_view word = text_.substr(start, pos_ - start);
    if (word == "true" || word == "false") {
      value.data_ = word == "true";
    } else if (word != "null") {
      // Keeps the message short. Word characters are all ASCII, so the cut cannot split a UTF-8
      // sequence.
      if (word.size() > 32) word = word.substr(0, 32);
      fail(start, "expected a value, found '" + std::string(word) + "'");
    }
  }

  void checkDepth(int depth) {
    // Each level of nesting is a level of recursion, so this bounds the call stack. It runs before
    // any element is parsed, and a depth of exactly kMaxDepth is still accepted.
    if (depth > kMaxDepth) {
      fail(pos_, "arrays and objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
    }
  }

  [[noreturn]] void failUnclosed(const char* kind, Position opened) {
    // The error sits at the end of the text, where the bracket was missed, so the message also
    // names the place where it was opened.
    fail(pos_, std::string("unexpected end of file: the ") + kind + " opened at line " +
                   std::to_string(opened.line) + ", column " + std::to_string(opened.column) +
                   " is not closed");
  }

  std::vector<Value> parseArray(int depth) {
    checkDepth(depth);
    // Costs nothing extra, as parseValue() has just asked for the same offset. It is kept for
    // failUnclosed().
    Position opened = positionAt(pos_);
    std::vector<Value> items;
    ++pos_;
    skipWhitespace();
    if (peek() == ']') {
      ++pos_;
      return items;
    }
    for (;;) {
      // Reached after the opening bracket or a comma. Without this check parseValue() would report
      // a missing value and not the unclosed array.
      if (atEnd()) failUnclosed("array", opened);
      items.push_back(parseValue(depth));
      skipWhitespace();
      if (atEnd()) failUnclosed("array", opened);
      if (text_[pos_] == ']') {
        ++pos_;
        return items;
      }
      if (text_[pos_] != ',') {
        fail(pos_, "expected ',' or ']' after an array element, found " + describe(pos_));
      }
      // Remembered so that a trailing comma is reported at the comma itself and not at the
      // bracket, which may be lines further down.
      std::size_t comma = pos_++;
      skipWhitespace();
      if (peek() == ']') fail(comma, "trailing comma before ']'");
    }
  }

  std::vector<Member> parseObject(int depth) {
    checkDepth(depth);
    Position opened = positionAt(pos_);
    std::vector<Member> members;
    // Once an object grows past a few members, duplicates are found through this index.
    std::unordered_map<std::string, std::size_t> keyIndex;
    ++pos_;
    skipWhitespace();
    if (peek() == '}') {
      ++pos_;
      return members;
    }
    for (;;) {
      if (atEnd()) failUnclosed("object", opened);
      if (text_[pos_] != '"') {
        char c = text_[pos_];
        // A bare or single-quoted key gets a message that says how to write it; anything else is
        // only described.
        if (isWordChar(c) || c == '\'') fail(pos_, "object keys must be strings in double quotes");
        fail(pos_, "expected a string key, found " + describe(pos_));
      }
      std::size_t keyOffset = pos_;
      Position keyPosition = positionAt(pos_);
      std::string key = parseString();
      // Runs before the value is parsed, so a duplicate is reported at its key even when its value
      // is faulty too.
      checkDuplicate(members, keyIndex, key, keyOffset);
      skipWhitespace();
      if (atEnd()) failUnclosed("object", opened);
      if (text_[pos_] != ':') {
        fail(pos_, "expected ':' after the object key, found " + describe(pos_));
      }
      ++pos_;
      skipWhitespace();
      if (atEnd()) failUnclosed("object", opened);
      Value value = parseValue(depth);
      members.push_back(Member{std::move(key), keyPosition, std::move(value)});
      // The sixteenth member brings all keys so far into the index, and each later one adds
      // itself, so small objects never pay for a map. The threshold must match the one in
      // checkDuplicate().
      if (members.size() == kLinearKeyCheck) {
        for (std::size_t i = 0; i < members.size(); ++i) keyIndex.emplace(members[i].key, i);
      } else if (members.size() > kLinearKeyCheck) {
        // Reads the key back from the vector because `key` has been moved from. Indices are stored
        // because growing the vector moves its members, which would break pointers.
        keyIndex.emplace(members.back().key, members.size() - 1);
      }
      skipWhitespace();
      if (atEnd()) failUnclosed("object", opened);
      if (text_[pos_] == '}') {
        ++pos_;
        return members;
      }
      if (text_[pos_] != ',') {
        fail(pos_, "expected ',' or '}' after an object member, found " + describe(pos_));
      }
      std::size_t comma = pos_++;
      skipWhitespace();
      if (peek() == '}') fail(comma, "trailing comma before '}'");
    }
  }

  void checkDuplicate(const std::vector<Member>& members,
                      const std::unordered_map<std::string, std::size_t>& keyIndex,
                      const std::string& key, std::size_t keyOffset) {
    const Member* first = nullptr;
    if (members.size() < kLinearKeyCheck) {
      // No early exit is needed: the keys already stored are unique, so at most one matches.
      for (const Member& member : members) {
        if (member.key == key) first = &member;
      }
    } else if (auto found = keyIndex.find(key); found != keyIndex.end()) {
      first = &members[found->second];
    }
    if (first == nullptr) return;
    fail(keyOffset, "duplicate key " + quote(key) + " (first at line " +
                        std::to_string(first->keyPosition.line) + ", column " +
                        std::to_string(first->keyPosition.column) + ")");
  }

  std::string parseString() {
    // The opening quote is where an unterminated string is reported, since its end says little
    // about where the mistake is.
    std::size_t open = pos_++;
    std::string out;
    for (;;) {
      // Copy plain runs in one go; stop at anything that needs a closer look.
      std::size_t run = pos_;
      while (run < text_.size()) {
        unsigned char c = static_cast<unsigned char>(text_[run]);
        // Bytes from 0x80 up leave the fast run so that each UTF-8 sequence is validated before it
        // is copied.
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++run;
      }
      out.append(text_.substr(pos_, run - pos_));
      pos_ = run;
      if (atEnd()) fail(open, "unterminated string");
      unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (c == '\\') {
        parseEscape(open, out);
      } else if (c == '\n' || c == '\r') {
        // Refusing raw line breaks does more than follow the grammar: skipWhitespace() is the only
        // place that counts lines, so a break let through here would put every later position on
        // the wrong line.
        fail(pos_, "line break inside a string (missing closing quote?)");
      } else if (c < 0x20) {
        fail(pos_, "control character U+" + hex(c, 4) + " inside a string; write it as an escape");
      } else {
        std::size_t length = utf8Length(text_, pos_);
        if (length == 0) fail(pos_, "invalid UTF-8 inside a string");
        out.append(text_.substr(pos_, length));
        pos_ += length;
      }
    }
  }

  // Reads \uXXXX at `at`; -1 when it is not a backslash, a 'u' and four hex digits.
  int readUnicodeEscape(std::size_t at) const {
    // The length test covers all six characters at once, so the reads after it need no checks of
    // their own.
    if (at + 6 > text_.size() || text_[at] != '\\' || text_[at + 1] != 'u') return -1;
    int value = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
      int digit = hexDigit(text_[i]);
      if (digit < 0) return -1;
      value = value * 16 + digit;
    }
    // Four hex digits give at most 0xFFFF, so no valid result can be mistaken for the -1.
    return value;
  }

  void parseEscape(std::size_t open, std::string& out) {
    std::size_t escape = pos_;
    if (escape + 1 >= text_.size()) fail(open, "unterminated string");
    char c = text_[escape + 1];
    pos_ += 2;
    switch (c) {
      case '"':
        out.push_back('"');
        return;
      case '\\':
        out.push_back('\\');
        return;
      case '/':
        out.push_back('/');
        return;
      case 'b':
        out.push_back('\b');
        return;
      case 'f':
        out.push_back('\f');
        return;
      case 'n':
        out.push_back('\n');
        return;
      case 'r':
        out.push_back('\r');
        return;
      case 't':
        out.push_back('\t');
        return;
      case 'u':
        break;
      default:
        if (c > 0x20 && c < 0x7F) fail(escape, std::string("invalid escape '\\") + c + "'");
        fail(escape, "invalid escape: '\\' followed by " + describe(escape + 1));
    }
    int unit = readUnicodeEscape(escape);
    if (unit < 0) fail(escape, "invalid escape: \\u needs four hex digits");
    pos_ = escape + 6;
    char32_t codePoint = static_cast<char32_t>(unit);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      int low = readUnicodeEscape(pos_);
      // readUnicodeEscape() gives -1 when no escape follows, which is also below 0xDC00, so one
      // test covers both a missing and a wrong second half.
      if (low < 0xDC00 || low > 0xDFFF) {
        fail(escape, "unpaired UTF-16 surrogate \\u" + hex(unit, 4) +
                         " (a high surrogate must be followed by a low one, \\uDC00 to \\uDFFF)");
      }
      pos_ += 6;
      codePoint = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                  (static_cast<char32_t>(low) - 0xDC00);
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      fail(escape, "unpaired UTF-16 surrogate \\u" + hex(unit, 4) +
                       " (a low surrogate must follow a high one)");
    }
    appendUtf8(out, codePoint);
  }

  // Checks the grammar by hand first, because std::from_chars also accepts forms JSON refuses,
  // such as 01 and 1. with nothing after the point. The text is then converted to a double, and
  // the digits are examined separately to see whether the number is a whole one that fits int64
  // exactly.
  Value::Number parseNumber() {
    std::size_t start = pos_;
    bool negative = peek() == '-';
    if (negative) {
      ++pos_;
      if (!isDigit(peek())) fail(pos_, "expected a digit after '-', found " + describe(pos_));
    }
    std::size_t intStart = pos_;
    if (peek() == '0') {
      ++pos_;
      // A leading zero must stand alone: 0, -0 and 0.5 pass, 01 does not.
      if (isDigit(peek())) fail(intStart, "numbers cannot have leading zeros");
    } else {
      while (isDigit(peek())) ++pos_;
    }
    std::size_t intEnd = pos_;
    // Without a decimal point both stay equal, so the fraction is empty and adds no digits and no
    // scale.
    std::size_t fracStart = pos_, fracEnd = pos_;
    if (peek() == '.') {
      fracStart = ++pos_;
      if (!isDigit(peek())) {
        fail(pos_, "expected a digit after the decimal point, found " + describe(pos_));
      }
      while (isDigit(peek())) ++pos_;
      fracEnd = pos_;
    }
    std::int64_t exponent = 0;
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      bool negativeExponent = peek() == '-';
      if (peek() == '-' || peek() == '+') ++pos_;
      if (!isDigit(peek())) fail(pos_, "expected a digit in the exponent, found " + describe(pos_));
      // Saturate: past a billion the exponent only decides "huge" or "tiny".
      for (; isDigit(peek()); ++pos_) {
        // The last step taken can reach at most 9,999,999,999, so the int64 cannot overflow
        // however many digits follow.
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (text_[pos_] - '0');
      }
      if (negativeExponent) exponent = -exponent;
    }
    // Catches 12abc and 1.2.3 here, where the message can say that the number is at fault and not
    // a missing comma.
    if (isWordChar(peek()) || peek() == '.') {
      fail(pos_, "unexpected " + describe(pos_) + " in a number");
    }

    // The decimal digits as written, and the power of ten their last digit stands for.
    std::string digits(text_.substr(intStart, intEnd - intStart));
    digits.append(text_.substr(fracStart, fracEnd - fracStart));
    // For 12.50e3 the digits are 1250 and the scale is 3 - 2 = 1, and 1250 × 10 is the 12500 that
    // was written.
    std::int64_t scale = exponent - static_cast<std::int64_t>(fracEnd - fracStart);
    std::size_t first = digits.find_first_not_of('0');

    Value::Number number;
    auto [end, error] = std::from_chars(text_.data() + start, text_.data() + pos_, number.value);
    if (error == std::errc::result_out_of_range) {
      // from_chars leaves the value alone on both overflow and underflow: tell them apart by
      // where the leading digit sits.
      bool huge = first != std::string::npos &&
                  static_cast<std::int64_t>(digits.size() - 1 - first) + scale > 0;
      // The leading digit's power of ten decides: for 1e400 it is 400, so the number is refused,
      // while for 1e-400 it is -400 and the number rounds to zero below.
      if (huge) fail(start, "number is too large");
      // A number too small for a double is accepted as zero and keeps its sign.
      number.value = negative ? -0.0 : 0.0;
    } else if (error != std::errc() || end != text_.data() + pos_) {
      fail(start, "invalid number");  // not expected after the checks above
    }

    if (first == std::string::npos) {
      number.integral = true;  // zero, however written
      return number;
    }
    // Trailing zeros move from the digits into the scale, so the spelling does not matter: 1250
    // with scale 1 becomes 125 with scale 2, and both 1.0 and 10e-1 end as 1 with scale 0. A scale
    // still negative after this means a real fraction.
    std::size_t last = digits.find_last_not_of('0');
    scale += static_cast<std::int64_t>(digits.size() - 1 - last);
    std::size_t significant = last - first + 1;
    // Below 10^19 everything fits in uint64, so the check against int64's range is exact.
    if (scale < 0 || static_cast<std::int64_t>(significant) + scale > 19) return number;
    std::uint64_t magnitude = 0;
    for (std::size_t i = first; i <= last; ++i) magnitude = magnitude * 10 + (digits[i] - '0');
    for (std::int64_t i = 0; i < scale; ++i) magnitude *= 10;
    constexpr std::uint64_t kInt64Max = 9'223'372'036'854'775'807ULL;
    // int64 reaches one further below zero than above, so 9223372036854775808 is integral only
    // with a minus sign. Numbers outside the range keep just their double value.
    if (magnitude > kInt64Max + (negative ? 1 : 0)) return number;
    number.integral = true;
    // The negation is done unsigned because the magnitude may be 2^63, which has no positive
    // int64; it wraps to itself and converts to the lowest int64.
    number.integer =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return number;
  }

  // A view, not a copy, so the caller's bytes must outlive run().
  std::string_view text_;
  std::size_t begin_ = 0;  // past the byte-order mark, if any
  std::size_t pos_ = 0;
  // The line pos_ is on, and lineStart_ is the offset of its first character; skipWhitespace()
  // moves the two together.
  int line_ = 1;
  std::size_t lineStart_ = 0;
  std::size_t columnOffset_ = 0;  // the last offset a column was worked out for …
  int column_ = 1;                // … and that column
};

const Value& Document::root() const {
  // A failed parse has no root, so callers get a shared null value and the returned reference is
  // valid either way.
  static const Value kNull;
  const Value* root = std::get_if<Value>(&result_);
  return root != nullptr ? *root : kNull;
}

// Callable only on a Document that is being given up, since it moves the tree out and does not
// copy it.
Value Document::takeRoot() && {
  Value* root = std::get_if<Value>(&result_);
  return root != nullptr ? std::move(*root) : Value();
}

const ParseError& Document::error() const {
  // After a successful parse this shared default error is returned, the counterpart of root()'s
  // null.
  static const ParseError kNone;
  const ParseError* error = std::get_if<ParseError>(&result_);
  return error != nullptr ? *error : kNone;
}

Document parse(std::string_view text) { return Parser(text).run(); }

Document loadFile(const std::filesystem::path& path, const engine::FileKind& kind) {
  std::vector<std::uint8_t> bytes;
  std::string reason;
  // A file that could not be read has no place to point at, so the error carries an empty
  // Position.
  if (!readFileBytes(path, kind, bytes, reason)) return Document(ParseError{{}, reason});
  return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string formatError(const std::string& path, Position position, std::string_view reason) {
  std::string out = path;
  // Lines count from 1, so 0 means no position and is left out: "a.json:3:7: reason" against
  // "a.json: reason".
  if (position.line > 0) {
    out += ':' + std::to_string(position.line) + ':' + std::to_string(position.column);
  }
  out += ": ";
  out += reason;
  return out;
}

std::string numberText(double value) {
  char text[32];
  // %g keeps six significant digits, so 1234567 prints as 1.23457e+06. That suits messages but
  // does not read back to the same number. The longest result is far shorter than the buffer.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Escapes quotes, backslashes and control characters, so a key containing a line break cannot
// split the message it is quoted in.
std::string quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // The cast matters where char is signed: bytes of a UTF-8 sequence would be negative there
        // and be taken for control characters, when they should pass through unchanged.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          out += "\\u" + hex(static_cast<unsigned char>(c), 4);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace engine::json
