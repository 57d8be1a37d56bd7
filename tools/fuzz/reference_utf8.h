// A deliberately plain, strict UTF-8 decoder: the reference that the fuzz
// targets hold the package's own decoding against. It is written apart from
// the package and as simply as possible: gather the bits first, judge the
// value afterwards.
#ifndef INKMORPH_FUZZ_REFERENCE_UTF8_H
#define INKMORPH_FUZZ_REFERENCE_UTF8_H

#include <cstddef>
#include <cstdint>
#include <string>

enum class RefFault {
  None,
  StrayContinuation,  // 0x80 to 0xBF where a character should start
  BadLead,            // 0xC0, 0xC1 or 0xF5 to 0xFF
  Truncated,          // the input ends inside the character
  BadContinuation,    // a byte inside the character is not 0x80 to 0xBF
  Overlong,           // a longer form than the value needs
  Surrogate,          // U+D800 to U+DFFF
  TooLarge,           // above U+10FFFF
};

struct RefChar {
  RefFault fault;
  std::uint32_t code;  // the code point, when fault is None
  std::size_t length;  // bytes of the character, when fault is None
};

// Decodes the character that starts at s[0]; n > 0 bytes are available.
inline RefChar ref_decode(const unsigned char* s, std::size_t n) {
  const unsigned b0 = s[0];
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (b0 <= 0x7F) return {RefFault::None, b0, 1};
  if (b0 <= 0xBF) return {RefFault::StrayContinuation, 0, 0};
  if (b0 <= 0xC1) return {RefFault::BadLead, 0, 0};
  if (b0 <= 0xDF) {
    length = 2;
    code = b0 & 0x1F;
  } else if (b0 <= 0xEF) {
    length = 3;
    code = b0 & 0x0F;
  } else if (b0 <= 0xF4) {
    length = 4;
    code = b0 & 0x07;
  } else {
    return {RefFault::BadLead, 0, 0};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= n) return {RefFault::Truncated, 0, 0};
    if ((s[i] & 0xC0) != 0x80) return {RefFault::BadContinuation, 0, 0};
    code = (code << 6) | (s[i] & 0x3F);
  }
  const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length]) return {RefFault::Overlong, 0, 0};
  if (code >= 0xD800 && code <= 0xDFFF) return {RefFault::Surrogate, 0, 0};
  if (code > 0x10FFFF) return {RefFault::TooLarge, 0, 0};
  return {RefFault::None, code, length};
}

// The UTF-8 form of a code point, any value up to 0x1FFFFF, surrogates
// included: the checks use it to build malformed input on purpose.
inline std::string ref_encode(std::uint32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

#endif
