#include "engine/platform/Utf8.h"

namespace engine {

Utf8Char decodeUtf8At(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length;
  // The range the second byte must lie in; it is narrower after some lead bytes, which is how
  // overlong forms, surrogates and code points above U+10FFFF are refused.
  unsigned char low = 0x80, high = 0xBF;
  char32_t value;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {0, 1, false};
  }
  std::size_t next = at + 1;
  for (std::size_t i = 1; i < length; ++i, ++next) {
    const unsigned char c = next < text.size() ? byte(next) : 0;
    const bool ok = next < text.size() && (i == 1 ? c >= low && c <= high : c >= 0x80 && c <= 0xBF);
    if (!ok) return {0, next - at, false};
    value = (value << 6) | (c & 0x3F);
  }
  return {value, length, true};
}

}  // namespace engine
