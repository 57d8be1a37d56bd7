/*
 * Turns the fault record left by a failed decode into one readable sentence. The bytes are first
 * written as hex text into a local buffer, then the fault kind picks the wording around them; only
 * a surrogate also prints the decoded value.
 */
#include "core/utf8/utf8_decoder.h"

#include <cstdio>

namespace {

// "0xE2 0x82" for the first `count` bytes of the error.
void hex_bytes(const Utf8Error& error, int count, char* out, std::size_t size) {
  std::size_t used = 0;
  out[0] = '\0';
  for (int i = 0; i < count && used < size; ++i) {
    // snprintf() returns the length it wanted to write, so after a cut `used` can pass `size`; the
    // loop condition then ends the loop before `size - used` could wrap. Four bytes take 19
    // characters, well within the callers' 32.
    const int n = std::snprintf(out + used, size - used, i == 0 ? "0x%02X" : " 0x%02X",
                                static_cast<unsigned>(error.bytes[i]));
    if (n < 0) return;
    used += static_cast<std::size_t>(n);
  }
}

}  // namespace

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
      // The last byte broke the sequence and is no part of it: E2 41 reads "incomplete sequence
      // 0xE2 followed by 0x41".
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
