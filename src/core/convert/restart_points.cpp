/*
 * Searches backwards from the end of the buffer, so the chunk is the longest that ends at a
 * restart point, or else at a character boundary.
 */
#include "core/convert/restart_points.h"

#include "core/unicode/unicode_data.h"
#include "core/utf8/utf8.h"

std::size_t last_restart_point(const unsigned char* text, std::size_t n) noexcept {
  // Line feeds are looked for before `limit`; one at n - 1 has nothing after it.
  std::size_t limit = n > 0 ? n - 1 : 0;
  while (limit > 0) {
    --limit;
    if (text[limit] != '\n') continue;
    const std::size_t after = limit + 1;
    Utf8Error error;
    const Utf8Char next = utf8_decode(text + after, n - after, false, &error);
    // A line feed before a mark or a cut-off character is passed over, and the search goes on to
    // earlier ones.
    if (next.status == DecodeStatus::Ok && !ucd::is_combining_mark(next.code)) return after;
  }
  return 0;
}

std::size_t chunk_length(const unsigned char* text, std::size_t n, bool* at_restart) noexcept {
  const std::size_t restart = last_restart_point(text, n);
  *at_restart = restart > 0;
  if (restart > 0) return restart;
  // Even a complete last character is held back: "abc" gives 2. With back < n the result stays
  // above 0.
  for (std::size_t back = 1; back <= 4 && back < n; ++back) {
    if ((text[n - back] & 0xC0u) != 0x80u) return n - back;
  }
  return n;
}
