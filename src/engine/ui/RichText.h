// Label text as the game writes it: plain UTF-8 with two kinds of markup. "<#RRGGBB>" (hex
// digits in either case) sets the colour of the text after it, up to the next colour tag and
// across line breaks; "<br>" (in either case) and '\n' ("\r\n" too) break the line. Anything
// else — another tag, "<#" without exactly six hex digits and a '>', a '<' with no '>' — is text
// as written, so a label never loses characters to markup it does not understand.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// Characters of one colour. A colour tag sets red, green and blue; alpha stays the base
// colour's, so fading a label fades its coloured words too.
struct TextRun {
  std::u32string text;
  glm::vec4 color;
};

// One line as the text breaks it (wrapping comes later, in layout). An empty line has no runs;
// a run is never empty.
struct TextLine {
  std::vector<TextRun> runs;
};

// The text split into lines and runs; always at least one line (empty text gives one empty
// line, "a\n" gives "a" and an empty line). UTF-8 is decoded strictly: each invalid sequence
// (a stray continuation byte, a truncated, overlong or surrogate sequence, or one above
// U+10FFFF) becomes one U+FFFD per maximal invalid part, as Unicode recommends.
std::vector<TextLine> parseRichText(std::string_view text, glm::vec4 baseColor);

// The next code point of `text` from `pos`, moving `pos` past it (U+FFFD for an invalid part).
// `pos` must be below text.size().
char32_t decodeUtf8(std::string_view text, std::size_t& pos);

}  // namespace engine
