// Compile-time checks of the table's invariants. A wrong edit of
// latex_rows.h (keys out of order, a duplicate, a key outside its block's
// range, blocks out of order or overlapping) stops the build here.
#include "core/table/latex_table.h"

#include "core/table/latex_blocks.h"

namespace {

constexpr bool keys_strictly_ascending() {
  for (int i = 1; i < LATEX_TABLE_SIZE; ++i) {
    if (latex_codes[i - 1] >= latex_codes[i]) return false;
  }
  return true;
}

// No control characters, no backslash, no surrogates, nothing past Unicode.
constexpr bool keys_in_allowed_ranges() {
  for (std::uint32_t code : latex_codes) {
    if (code < 0x20 || code == 0x5C || code > 0x10FFFF) return false;
    if (code >= 0xD800 && code <= 0xDFFF) return false;
  }
  return true;
}

constexpr bool texts_non_empty_without_dollar() {
  for (const char* text : latex_texts) {
    if (text == nullptr || text[0] == '\0') return false;
    for (const char* p = text; *p != '\0'; ++p) {
      if (*p == '$') return false;
    }
  }
  return true;
}

// Every block that holds rows is a range of code points, within Unicode.
constexpr bool block_ranges_valid() {
  for (const BlockSpan& span : latex_blocks) {
    if (span.block->first > span.block->last || span.block->last > 0x10FFFF) return false;
  }
  return true;
}

// Every row's key lies in the range declared for the row's block.
constexpr bool rows_inside_their_blocks() {
  for (const LatexRow& row : latex_rows) {
    if (row.code < row.block->first || row.code > row.block->last) return false;
  }
  return true;
}

// Each block ends before the next one starts. With the keys ascending and
// inside their blocks, this also keeps each block's rows together: a block
// that came back after another would have to overlap it.
constexpr bool blocks_ordered_without_overlap() {
  for (int b = 1; b < LATEX_BLOCK_COUNT; ++b) {
    if (latex_blocks[b - 1].block->last >= latex_blocks[b].block->first) return false;
  }
  return true;
}

// The probes a binary search over n keys needs at most: floor(log2 n) + 1.
constexpr int most_probes(int n) {
  int probes = 0;
  for (; n > 0; n >>= 1) ++probes;
  return probes;
}

// Every key is found at its own index within that bound.
constexpr bool lookup_finds_every_key() {
  for (int i = 0; i < LATEX_TABLE_SIZE; ++i) {
    int probes = 0;
    if (find_latex_probed(latex_codes[i], &probes) != i || probes > most_probes(LATEX_TABLE_SIZE)) {
      return false;
    }
  }
  return true;
}

// The codes just below and above every key, and the ends of the code
// space, are not found unless they are keys themselves.
constexpr bool lookup_misses_the_codes_beside_keys() {
  if (find_latex(0x0000) != LATEX_NOT_FOUND || find_latex(0x110000) != LATEX_NOT_FOUND) return false;
  for (int i = 0; i < LATEX_TABLE_SIZE; ++i) {
    const std::uint32_t below = latex_codes[i] - 1;
    const std::uint32_t above = latex_codes[i] + 1;
    if ((i == 0 || latex_codes[i - 1] != below) && find_latex(below) != LATEX_NOT_FOUND) return false;
    if ((i + 1 == LATEX_TABLE_SIZE || latex_codes[i + 1] != above) && find_latex(above) != LATEX_NOT_FOUND) {
      return false;
    }
  }
  return true;
}

static_assert(keys_strictly_ascending(), "table keys must be strictly ascending");
static_assert(keys_in_allowed_ranges(),
              "no key below U+0020, at U+005C, in U+D800-U+DFFF or above U+10FFFF");
static_assert(texts_non_empty_without_dollar(), "every text is non-empty and has no '$'");
static_assert(block_ranges_valid(), "a block's range must run from its first code point to its last");
static_assert(rows_inside_their_blocks(), "every row's key must lie in its block's declared range");
static_assert(blocks_ordered_without_overlap(),
              "blocks must hold rows in code point order without overlapping, each block's rows together");
static_assert(lookup_finds_every_key(), "find_latex must find every key at its index");
static_assert(lookup_misses_the_codes_beside_keys(), "codes without a row must not be found");

}  // namespace
