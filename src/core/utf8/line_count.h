// The line of a byte in a text that is read block by block, as one rule
// for every path that reads one: the byte at offset n is on line 1 + the
// number of line feeds in the n bytes before it.
//
// The line feeds of the bytes passed so far are counted, and the last
// LINE_TAIL of those bytes are kept: a fault may be reported at a
// character that began before the block at hand (a unit that the
// converter held over, or the cut start of a character carried into the
// next block), and its line is the count less the line feeds between it
// and the end of the bytes passed. Plain data, so that a reader thread can
// hand a copy along with each chunk.
#ifndef INKMORPH_LINE_COUNT_H
#define INKMORPH_LINE_COUNT_H

#include <cstddef>
#include <cstdint>

constexpr std::size_t LINE_TAIL = 128;

struct LineCount {
  std::uint64_t passed = 0;      // bytes passed
  std::uint64_t line_feeds = 0;  // line feeds in them
  std::size_t tail_size = 0;     // the last bytes passed, kept in `tail`
  unsigned char tail[LINE_TAIL];

  // The next n bytes of the text, after every byte passed before.
  void pass(const unsigned char* bytes, std::size_t n) noexcept;

  // The 1-based line of the byte at `offset` (counted from the first byte
  // passed), where the n bytes at `next` follow the ones passed. The
  // offset lies in `next`, at its end, or among the last LINE_TAIL bytes
  // passed; 0 for any other (a fault of the caller's).
  std::uint64_t line_of(std::uint64_t offset, const unsigned char* next, std::size_t n) const noexcept;
};

#endif
