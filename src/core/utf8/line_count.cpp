/*
 * Keeps a running line feed count and the newest bytes, so a line is found by counting forward
 * from the passed bytes or back through the tail.
 */
#include "core/utf8/line_count.h"

#include <cstring>

#include "core/utf8/utf8.h"

void LineCount::pass(const unsigned char* bytes, std::size_t n) noexcept {
  line_feeds += count_line_feeds(bytes, n);
  passed += n;
  if (n >= LINE_TAIL) {
    std::memcpy(tail, bytes + (n - LINE_TAIL), LINE_TAIL);
    tail_size = LINE_TAIL;
    return;
  }
  // The older bytes of the tail make room for the new ones.
  const std::size_t keep = tail_size + n > LINE_TAIL ? LINE_TAIL - n : tail_size;
  // With 120 bytes kept and n = 20, keep is 108 and the oldest 12 drop out. The ranges may
  // overlap, hence memmove.
  std::memmove(tail, tail + (tail_size - keep), keep);
  std::memcpy(tail + keep, bytes, n);
  tail_size = keep + n;
}

std::uint64_t LineCount::line_of(std::uint64_t offset, const unsigned char* next, std::size_t n) const noexcept {
  if (offset >= passed) {
    const std::uint64_t into = offset - passed;
    if (into > n) return 0;
    return line_feeds + count_line_feeds(next, static_cast<std::size_t>(into)) + 1;
  }
  const std::uint64_t back = passed - offset;
  if (back > tail_size) return 0;
  const std::size_t from = tail_size - static_cast<std::size_t>(back);
  // The span includes the byte at offset, so a line feed there belongs to the line it ends.
  return line_feeds - count_line_feeds(tail + from, static_cast<std::size_t>(back)) + 1;
}
