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
    if (next.status == DecodeStatus::Ok && !ucd::is_combining_mark(next.code)) return after;
  }
  return 0;
}
