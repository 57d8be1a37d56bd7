// Decoding the first character of a UTF-8 text without the C library, for
// loops that classify many texts. Plain C++17, no R headers.
#ifndef INKMORPH_UTF8_FIRST_CHAR_H
#define INKMORPH_UTF8_FIRST_CHAR_H

#include <cstdint>

// Stores the code point of the first character of the NUL-terminated
// `text` in `code` and returns true when the text begins with a well-formed
// UTF-8 character (an empty text gives 0). Returns false for everything
// else (a stray continuation byte, a truncated sequence, an overlong form,
// a surrogate, a value above U+10FFFF), so that the caller can hand such a
// text to the C library's own decoding. Each continuation byte is checked
// before the next is read, so the terminating NUL stops the reading.
inline bool decode_utf8_first(const char* text, std::uint32_t& code) noexcept {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  const std::uint32_t b0 = s[0];
  if (b0 < 0x80) {
    code = b0;
    return true;
  }
  if (b0 < 0xC2 || b0 > 0xF4) return false;  // continuation, overlong C0/C1, F5-FF
  const std::uint32_t b1 = s[1];
  if ((b1 & 0xC0) != 0x80) return false;
  if (b0 < 0xE0) {
    code = ((b0 & 0x1F) << 6) | (b1 & 0x3F);
    return true;
  }
  if (b0 == 0xE0 && b1 < 0xA0) return false;  // overlong three-byte form
  if (b0 == 0xED && b1 >= 0xA0) return false;  // surrogates U+D800-U+DFFF
  if (b0 == 0xF0 && b1 < 0x90) return false;  // overlong four-byte form
  if (b0 == 0xF4 && b1 >= 0x90) return false;  // above U+10FFFF
  const std::uint32_t b2 = s[2];
  if ((b2 & 0xC0) != 0x80) return false;
  if (b0 < 0xF0) {
    code = ((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
    return true;
  }
  const std::uint32_t b3 = s[3];
  if ((b3 & 0xC0) != 0x80) return false;
  code = ((b0 & 0x07) << 18) | ((b1 & 0x3F) << 12) | ((b2 & 0x3F) << 6) | (b3 & 0x3F);
  return true;
}

#endif
