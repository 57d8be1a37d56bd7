#include "core/utf8/utf8.h"

#include <cstdio>
#include <cstring>

namespace {

// "0xE2 0x82" for the first `count` bytes of the error.
void hex_bytes(const Utf8Error& error, int count, char* out, std::size_t size) {
  std::size_t used = 0;
  out[0] = '\0';
  for (int i = 0; i < count && used < size; ++i) {
    const int n = std::snprintf(out + used, size - used, i == 0 ? "0x%02X" : " 0x%02X",
                                static_cast<unsigned>(error.bytes[i]));
    if (n < 0) return;
    used += static_cast<std::size_t>(n);
  }
}

}  // namespace

namespace utf8_detail {

Utf8Char decode_slow(const unsigned char* p, std::size_t available, bool at_end,
                     Utf8Error* error) noexcept {
  constexpr Utf8Char INVALID{0, 0, DecodeStatus::Invalid};
  const unsigned char lead = p[0];
  std::size_t need;
  std::uint32_t value;
  if (lead < 0xC0) {
    *error = {Utf8Fault::UnexpectedContinuation, 1, {lead, 0, 0, 0}, 0};
    return INVALID;
  } else if (lead < 0xC2) {
    *error = {Utf8Fault::InvalidLead, 1, {lead, 0, 0, 0}, 0};
    return INVALID;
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
    return INVALID;
  }

  // Each byte is read only once the length says it is there, and only
  // after the byte before it proved a continuation byte: a NUL-terminated
  // text is never read past its terminator.
  Utf8Error seen{Utf8Fault::None, 1, {lead, 0, 0, 0}, 0};
  for (std::size_t i = 1; i < need; ++i) {
    if (i >= available) {
      if (!at_end) return {0, 0, DecodeStatus::NeedMore};
      seen.fault = Utf8Fault::Truncated;
      *error = seen;
      return INVALID;
    }
    const unsigned char byte = p[i];
    seen.bytes[i] = byte;
    seen.length = static_cast<std::uint8_t>(i + 1);
    if ((byte & 0xC0u) != 0x80u) {
      seen.fault = Utf8Fault::Incomplete;
      *error = seen;
      return INVALID;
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
    return INVALID;
  }
  return {value, static_cast<std::uint32_t>(need), DecodeStatus::Ok};
}

}  // namespace utf8_detail

bool utf8_first_code(const char* text, std::uint32_t& code) noexcept {
  // The length, as far as a character can reach, bounds the decoding: no
  // byte after the terminator is read.
  std::size_t available = 0;
  while (available < 4 && text[available] != '\0') ++available;
  if (available == 0) {
    code = 0;
    return true;
  }
  Utf8Error error;
  const Utf8Char decoded = utf8_decode(reinterpret_cast<const unsigned char*>(text), available, true, &error);
  if (decoded.status != DecodeStatus::Ok) return false;
  code = decoded.code;
  return true;
}

void describe_utf8_error(const Utf8Error& error, char* buffer, std::size_t size) noexcept {
  char all[32];
  hex_bytes(error, error.length, all, sizeof all);
  switch (error.fault) {
    case Utf8Fault::UnexpectedContinuation:
      std::snprintf(buffer, size, "unexpected continuation byte %s", all);
      return;
    case Utf8Fault::InvalidLead:
      std::snprintf(buffer, size, "invalid leading byte %s", all);
      return;
    case Utf8Fault::Incomplete: {
      char head[32];
      hex_bytes(error, error.length - 1, head, sizeof head);
      std::snprintf(buffer, size, "incomplete sequence %s followed by 0x%02X", head,
                    static_cast<unsigned>(error.bytes[error.length - 1]));
      return;
    }
    case Utf8Fault::Truncated:
      std::snprintf(buffer, size, "incomplete sequence %s at end of input", all);
      return;
    case Utf8Fault::Overlong:
      std::snprintf(buffer, size, "overlong encoding %s", all);
      return;
    case Utf8Fault::Surrogate:
      std::snprintf(buffer, size, "surrogate U+%04X (%s)", static_cast<unsigned>(error.code), all);
      return;
    case Utf8Fault::TooLarge:
      std::snprintf(buffer, size, "code point above U+10FFFF (%s)", all);
      return;
    case Utf8Fault::None:
      break;
  }
  std::snprintf(buffer, size, "no error");
}

std::uint64_t count_line_feeds(const unsigned char* p, std::size_t n) noexcept {
  // One byte counter per position of a 64-byte stride, summed before any
  // can pass 255: a loop that compilers turn into vector compares and
  // adds at -O2, about twice the speed of eight bytes at a time in a word,
  // since every file job now counts the line feeds of what it reads.
  constexpr std::size_t STRIDE = 64;
  constexpr std::size_t ROUNDS = 255;
  std::uint64_t count = 0;
  std::size_t i = 0;
  while (n - i >= STRIDE) {
    std::size_t rounds = (n - i) / STRIDE;
    if (rounds > ROUNDS) rounds = ROUNDS;
    unsigned char counters[STRIDE] = {0};
    for (std::size_t r = 0; r < rounds; ++r, i += STRIDE) {
      for (std::size_t j = 0; j < STRIDE; ++j) counters[j] = static_cast<unsigned char>(counters[j] + (p[i + j] == '\n'));
    }
    for (std::size_t j = 0; j < STRIDE; ++j) count += counters[j];
  }
  for (; i < n; ++i) count += p[i] == '\n';
  return count;
}
