// The one strict UTF-8 decoder, and what is read with it: the first
// character of a text, the description of a fault, line numbers. Plain
// C++17, no R.
//
// Overlong forms, surrogates, values above U+10FFFF, stray continuation
// bytes, invalid leading bytes and cut-short sequences are all refused, so
// every code point that reaches the converter, the unmapped scan or the
// classifier is a Unicode scalar value.
#ifndef INKMORPH_UTF8_H
#define INKMORPH_UTF8_H

#include <cstddef>
#include <cstdint>

enum class Utf8Fault : std::uint8_t {
  None,
  UnexpectedContinuation,  // 0x80-0xBF where a character should start
  InvalidLead,             // 0xC0, 0xC1 or 0xF5-0xFF
  Incomplete,              // a non-continuation byte inside a sequence
  Truncated,               // the input ends inside a sequence
  Overlong,                // a longer form than the value needs
  Surrogate,               // U+D800 to U+DFFF
  TooLarge,                // above U+10FFFF
};

// What went wrong and the bytes that show it: the sequence as far as it
// was read, and for Incomplete the byte that broke it as the last one. The
// position of the fault is the address handed to utf8_decode(); callers
// that stream count it for themselves.
struct Utf8Error {
  Utf8Fault fault;
  std::uint8_t length;
  std::uint8_t bytes[4];
  std::uint32_t code;  // the decoded value, for Surrogate and TooLarge
};

enum class DecodeStatus : std::uint8_t { Ok, NeedMore, Invalid };

// One decoded character: on Ok its code and length in bytes. Returned by
// value, so that a caller's loop keeps it in registers.
struct Utf8Char {
  std::uint32_t code;
  std::uint32_t length;
  DecodeStatus status;
};

// What an undecodable character counts as where a code is needed anyway
// (the classifier, the first character of a text): U+FFFD.
constexpr std::uint32_t REPLACEMENT_CODE = 0xFFFD;

namespace utf8_detail {

// Every sequence that utf8_decode() does not settle inline: the faults,
// and sequences cut by the end of the bytes at hand.
Utf8Char decode_slow(const unsigned char* p, std::size_t available, bool at_end,
                     Utf8Error* error) noexcept;

}  // namespace utf8_detail

// Decodes the character that starts at p, with `available` bytes readable
// from p (at least one). On Invalid, sets *error.
// When the bytes run out before the sequence is complete it returns
// NeedMore if more input may follow (`at_end` false) and a Truncated error
// otherwise; every check that the bytes at hand allow is made first, so the
// verdict does not depend on where the input was split into blocks.
//
// Well-formed characters are decided inline, each length by one branch:
// the length is checked before any continuation byte is read, then the
// continuation bytes, then the value's range. Anything else goes to the
// out-of-line path, which finds the fault and the bytes that show it. It is
// always inlined: a call per character costs the converter a third of its
// speed on non-Latin text.
#if defined(__GNUC__) || defined(__clang__)
__attribute__((always_inline))
#endif
inline Utf8Char utf8_decode(const unsigned char* p, std::size_t available, bool at_end,
                            Utf8Error* error) noexcept {
  const std::uint32_t lead = p[0];
  if (lead < 0x80) return {lead, 1, DecodeStatus::Ok};
  if (lead - 0xC2u < 0x1Eu) {  // C2-DF: no overlong or out-of-range value
    if (available >= 2 && (p[1] & 0xC0u) == 0x80u) {
      return {((lead & 0x1Fu) << 6) | (p[1] & 0x3Fu), 2, DecodeStatus::Ok};
    }
  } else if ((lead & 0xF0u) == 0xE0u) {
    if (available >= 3 && ((p[1] & 0xC0u) | ((p[2] & 0xC0u) << 8)) == 0x8080u) {
      const std::uint32_t value = ((lead & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
      if (value >= 0x800 && value - 0xD800u >= 0x800u) return {value, 3, DecodeStatus::Ok};
    }
  } else if (lead - 0xF0u < 5u) {  // F0-F4
    if (available >= 4 &&
        ((p[1] & 0xC0u) | ((p[2] & 0xC0u) << 8) | ((p[3] & 0xC0u) << 16)) == 0x808080u) {
      const std::uint32_t value = ((lead & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) |
                                  ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
      if (value - 0x10000u < 0x100000u) return {value, 4, DecodeStatus::Ok};
    }
  }
  return utf8_detail::decode_slow(p, available, at_end, error);
}

// Writes the UTF-8 bytes of a code point (at most 4) at out; returns how
// many.
inline std::size_t utf8_encode(std::uint32_t c, char* out) noexcept {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// The code of the first character of the NUL-terminated `text`: 0 for an
// empty text. Returns false, leaving `code` as it was, when the text does
// not begin with a well-formed UTF-8 character.
bool utf8_first_code(const char* text, std::uint32_t& code) noexcept;

// Writes a description of the fault, such as "unexpected continuation byte
// 0x9F", into buffer (always NUL-terminated).
void describe_utf8_error(const Utf8Error& error, char* buffer, std::size_t size) noexcept;

// Number of line feeds in the n bytes at p.
std::uint64_t count_line_feeds(const unsigned char* p, std::size_t n) noexcept;

#endif
