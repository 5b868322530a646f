// UTF-8 decoding in one place: the JSON reader refuses malformed text, the label renderer shows a
// replacement character for it, and both must agree on what is malformed.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

struct Utf8Char {
  char32_t codePoint = 0;
  std::size_t length = 0;  // bytes taken, at least 1 inside the text
  bool valid = false;
};

// The character starting at `at` (< text.size()). Overlong forms, encoded surrogates and code
// points past U+10FFFF are malformed; for a malformed sequence `length` covers its maximal
// invalid part, so decoding goes on at the byte that broke it.
Utf8Char decodeUtf8At(std::string_view text, std::size_t at);

}  // namespace engine
