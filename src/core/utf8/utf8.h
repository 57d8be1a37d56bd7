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

// What an undecodable character counts as where a code is needed anyway
// (the classifier, the first character of a text): U+FFFD.
constexpr std::uint32_t REPLACEMENT_CODE = 0xFFFD;

namespace utf8_detail {

// Sequences other than ASCII and the well-formed two-byte form.
inline DecodeStatus decode_long(const unsigned char* p, std::size_t available, bool at_end,
                                std::uint32_t* code, std::size_t* length, Utf8Error* error) noexcept {
  const unsigned char lead = p[0];
  std::size_t need;
  std::uint32_t value;
  if (lead < 0xC0) {
    *error = {Utf8Fault::UnexpectedContinuation, 1, {lead, 0, 0, 0}, 0};
    return DecodeStatus::Invalid;
  } else if (lead < 0xC2) {
    *error = {Utf8Fault::InvalidLead, 1, {lead, 0, 0, 0}, 0};
    return DecodeStatus::Invalid;
  } else if (lead < 0xE0) {
    need = 2;
    value = lead & 0x1Fu;
  } else if (lead < 0xF0) {
    need = 3;
    value = lead & 0x0Fu;
  } else if (lead < 0xF5) {
    need = 4;
    value = lead & 0x07u;
  } else {
    *error = {Utf8Fault::InvalidLead, 1, {lead, 0, 0, 0}, 0};
    return DecodeStatus::Invalid;
  }

  // Each byte is read only once the length says it is there, and only
  // after the byte before it proved a continuation byte: a NUL-terminated
  // text is never read past its terminator.
  Utf8Error seen{Utf8Fault::None, 1, {lead, 0, 0, 0}, 0};
  for (std::size_t i = 1; i < need; ++i) {
    if (i >= available) {
      if (!at_end) return DecodeStatus::NeedMore;
      seen.fault = Utf8Fault::Truncated;
      *error = seen;
      return DecodeStatus::Invalid;
    }
    const unsigned char byte = p[i];
    seen.bytes[i] = byte;
    seen.length = static_cast<std::uint8_t>(i + 1);
    if ((byte & 0xC0u) != 0x80u) {
      seen.fault = Utf8Fault::Incomplete;
      *error = seen;
      return DecodeStatus::Invalid;
    }
    value = (value << 6) | (byte & 0x3Fu);
  }

  seen.code = value;
  if ((need == 3 && value < 0x800) || (need == 4 && value < 0x10000)) {
    seen.fault = Utf8Fault::Overlong;
  } else if (value >= 0xD800 && value <= 0xDFFF) {
    seen.fault = Utf8Fault::Surrogate;
  } else if (value > 0x10FFFF) {
    seen.fault = Utf8Fault::TooLarge;
  }
  if (seen.fault != Utf8Fault::None) {
    *error = seen;
    return DecodeStatus::Invalid;
  }
  *code = value;
  *length = need;
  return DecodeStatus::Ok;
}

}  // namespace utf8_detail

// Decodes the character that starts at p, with `available` bytes readable
// from p (at least one). On Ok, sets *code and *length; on Invalid, *error.
// When the bytes run out before the sequence is complete it returns
// NeedMore if more input may follow (`at_end` false) and a Truncated error
// otherwise; every check that the bytes at hand allow is made first, so the
// verdict does not depend on where the input was split into blocks.
//
// ASCII and the two-byte form (Latin, Greek, Cyrillic, Hebrew, Arabic) are
// decided inline; a two-byte lead of C2-DF has no overlong or out-of-range
// value, so one continuation check settles it.
inline DecodeStatus utf8_decode(const unsigned char* p, std::size_t available, bool at_end,
                                std::uint32_t* code, std::size_t* length, Utf8Error* error) noexcept {
  const unsigned char lead = p[0];
  if (lead < 0x80) {
    *code = lead;
    *length = 1;
    return DecodeStatus::Ok;
  }
  if (lead >= 0xC2 && lead < 0xE0 && available >= 2 && (p[1] & 0xC0u) == 0x80u) {
    *code = ((lead & 0x1Fu) << 6) | (p[1] & 0x3Fu);
    *length = 2;
    return DecodeStatus::Ok;
  }
  return utf8_detail::decode_long(p, available, at_end, code, length, error);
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
