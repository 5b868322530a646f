// Rich-text parsing: one pass over the bytes, markup recognised only when it is complete.
#include "engine/ui/RichText.h"

#include <cstdint>

#include "engine/platform/Utf8.h"

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// "<#RRGGBB>" at text[pos]: sets `color`'s red, green and blue and returns true.
bool readColorTag(std::string_view text, std::size_t pos, glm::vec4& color) {
  constexpr std::size_t kLength = 9;
  if (text.size() - pos < kLength || text[pos + 1] != '#' || text[pos + 8] != '>') return false;
  int channel[3];
  for (int i = 0; i < 3; ++i) {
    const int high = hexValue(text[pos + 2 + 2 * i]);
    const int low = hexValue(text[pos + 3 + 2 * i]);
    if (high < 0 || low < 0) return false;
    // "<#FF8000>" gives 255, 128 (8 * 16 + 0) and 0.
    channel[i] = high * 16 + low;
  }
  color = glm::vec4(channel[0] / 255.0f, channel[1] / 255.0f, channel[2] / 255.0f, color.a);
  return true;
}

bool isBreakTag(std::string_view text, std::size_t pos) {
  return text.size() - pos >= 4 && lower(text[pos + 1]) == 'b' && lower(text[pos + 2]) == 'r' &&
         text[pos + 3] == '>';
}

}  // namespace

char32_t decodeUtf8(std::string_view text, std::size_t& pos) {
  const Utf8Char c = decodeUtf8At(text, pos);
  pos += c.length;
  return c.valid ? c.codePoint : kReplacement;
}

std::vector<TextLine> parseRichText(std::string_view text, glm::vec4 baseColor) {
  std::vector<TextLine> lines(1);
  glm::vec4 color = baseColor;
  std::u32string run;
  // Closes the run in the colour current at the call, so it must come before `color` changes or a
  // line is added. The clear() matters because a moved-from string has unspecified contents.
  const auto endRun = [&] {
    if (run.empty()) return;
    lines.back().runs.push_back(TextRun{std::move(run), color});
    run.clear();
  };

  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '<') {
      glm::vec4 tagColor = color;
      if (readColorTag(text, pos, tagColor)) {
        // A tag repeating the current colour does not split the run: "<#FF0000>a<#FF0000>b" stays
        // one run, "ab".
        if (tagColor != color) endRun();
        color = tagColor;
        pos += 9;
        continue;
      }
      if (isBreakTag(text, pos)) {
        endRun();
        lines.emplace_back();
        pos += 4;
        continue;
      }
    } else if (c == '\n' || (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n')) {
      endRun();
      lines.emplace_back();
      // "\r\n" is one break; a '\r' without '\n' falls through and is kept as text.
      pos += c == '\r' ? 2 : 1;
      continue;
    }
    // An unrecognised '<' is consumed alone, so scanning resumes right after it: "<<br>" gives "<"
    // and then a break.
    run.push_back(decodeUtf8(text, pos));
  }
  endRun();
  return lines;
}

}  // namespace engine
