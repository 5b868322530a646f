/*
 * Copies a string byte by byte into a quoted form that fits on one log line.
 */
#include "engine/platform/LogText.h"

namespace engine {

std::string quotedForLog(std::string_view text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out = "\"";
  // The limit counts input bytes; 200 newlines still become 800 characters.
  for (std::size_t i = 0; i < text.size() && i < kLogTextLimit; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f || c == '\\' || c == '"') {
      out += "\\x";
      // High half first: a newline, 0x0a, becomes \x0a.
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
  if (text.size() > kLogTextLimit) out += "...";
  return out;
}

}  // namespace engine
