// Compile-time checks of the table's invariants, and the block names.
// A wrong edit of latex_rows.h (keys out of order, a duplicate, a row in the
// wrong block or a block count that no longer fits) stops the build here.
#include "core/table/latex_table.h"

#include "core/table/latex_blocks.h"

namespace {

constexpr int BLOCK_COUNT = static_cast<int>(sizeof(latex_blocks) / sizeof(latex_blocks[0]));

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

// Each block's rows are contiguous, in list order, as many as the list
// says, from its first key to its last; no row lies outside a block.
constexpr bool blocks_match_rows() {
  int row = 0;
  for (int b = 0; b < BLOCK_COUNT; ++b) {
    const BlockInfo& info = latex_blocks[b];
    if (info.rows <= 0 || row + info.rows > LATEX_TABLE_SIZE) return false;
    for (int k = 0; k < info.rows; ++k) {
      if (latex_rows[row + k].block != info.block) return false;
    }
    if (latex_codes[row] != info.first_key) return false;
    if (latex_codes[row + info.rows - 1] != info.last_key) return false;
    row += info.rows;
  }
  return row == LATEX_TABLE_SIZE;
}

// Every key is found at its own index within 11 probes.
constexpr bool lookup_finds_every_key() {
  for (int i = 0; i < LATEX_TABLE_SIZE; ++i) {
    int probes = 0;
    if (find_latex_probed(latex_codes[i], &probes) != i || probes > 11) return false;
  }
  return true;
}

static_assert(keys_strictly_ascending(), "table keys must be strictly ascending");
static_assert(keys_in_allowed_ranges(),
              "no key below U+0020, at U+005C, in U+D800-U+DFFF or above U+10FFFF");
static_assert(texts_non_empty_without_dollar(), "every text is non-empty and has no '$'");
static_assert(blocks_match_rows(), "rows must match the block list in latex_blocks.h");
static_assert(lookup_finds_every_key(), "find_latex must find every key at its index");
static_assert(find_latex(0x0000) == LATEX_NOT_FOUND && find_latex(0x0021) == LATEX_NOT_FOUND &&
                  find_latex(0x005C) == LATEX_NOT_FOUND && find_latex(0x10FFFF) == LATEX_NOT_FOUND,
              "codes without a row are not found");

// Counts that hold for the complete table.
constexpr int keys_above_bmp() {
  int n = 0;
  for (std::uint32_t code : latex_codes) n += code > 0xFFFF ? 1 : 0;
  return n;
}

static_assert(LATEX_TABLE_SIZE == 1908, "the table has 1908 rows");
static_assert(latex_codes[0] == 0x0020 && latex_codes[LATEX_TABLE_SIZE - 1] == 0x1D5CA,
              "the first key is U+0020 and the last U+1D5CA");
static_assert(latex_codes[25] == 0x007E && latex_codes[26] == 0x00A0,
              "26 Basic Latin rows, then U+00A0");
static_assert(latex_codes[1418] == 0x1FFE && latex_codes[1419] == 0x2007,
              "rows below U+2000 take indices 26 to 1418, the rest 1419 to 1907");
static_assert(keys_above_bmp() == 168 && latex_codes[LATEX_TABLE_SIZE - 168] == 0x10144,
              "the last 168 keys lie above U+FFFF, from U+10144");
static_assert(find_latex(0x1D400) == 1744, "U+1D400 is row 1744");
static_assert(sizeof(latex_blocks) / sizeof(latex_blocks[0]) == 36, "36 blocks");

}  // namespace

const char* latex_block_name(int row) noexcept {
  const Block block = latex_rows[row].block;
  for (const BlockInfo& info : latex_blocks) {
    if (info.block == block) return info.name;
  }
  return "";
}
