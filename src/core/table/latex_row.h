// The shape of one table row and of the Unicode blocks the rows belong to.
// Kept apart from the data so that the data file reads as a list of blocks
// and rows and nothing else.
#ifndef INKMORPH_LATEX_ROW_H
#define INKMORPH_LATEX_ROW_H

#include <cstddef>
#include <cstdint>

// A Unicode block as Unicode assigns it: its name and its first and last
// code point, e.g. {"Latin-1 Supplement", 0x0080, 0x00FF}.
struct UnicodeBlock {
  const char* name;
  std::uint32_t first;
  std::uint32_t last;
};

// The block a row belongs to. A row names a declared block (B::Cyrillic)
// and this keeps its address: the block's name and range are read through
// it, and two rows are in the same block exactly when their blocks have one
// range.
class BlockRef {
 public:
  constexpr BlockRef(const UnicodeBlock& block) noexcept : block_(&block) {}  // NOLINT: implicit by design
  constexpr const UnicodeBlock* get() const noexcept { return block_; }
  constexpr const UnicodeBlock* operator->() const noexcept { return block_; }
  constexpr const UnicodeBlock& operator*() const noexcept { return *block_; }
  // Declared blocks never overlap, so a block's range identifies it; the
  // range is compared rather than the address, which not every compiler
  // folds at compile time (sanitized builds of GCC do not).
  constexpr bool operator==(BlockRef other) const noexcept {
    return block_->first == other.block_->first && block_->last == other.block_->last;
  }
  constexpr bool operator!=(BlockRef other) const noexcept { return !(*this == other); }

 private:
  const UnicodeBlock* block_;
};

// Text rows typeset in running text; math rows need math mode.
enum class Mode : std::uint8_t { Text, Math };

struct LatexRow {
  std::uint32_t code;
  const char* text;
  BlockRef block;
  Mode mode;
  // The packages that define the text's commands, comma separated, where
  // neither the LaTeX kernel, textcomp nor the script's context does ("" for
  // none). amssymb and mathtools are named too: latex_requirements() loads
  // only what a text names.
  const char* packages = "";
};

// Whether the keys of a data table strictly ascend (sorted and unique),
// which find_sorted_row() relies on; the side tables assert it.
template <typename Row, std::size_t N>
constexpr bool keys_strictly_ascending(const Row (&rows)[N], std::uint32_t Row::*key) noexcept {
  for (std::size_t i = 1; i < N; ++i) {
    if (rows[i - 1].*key >= rows[i].*key) return false;
  }
  return true;
}

// Binary search of a data table sorted by a unique key: the index of the
// row whose `key` member equals `code`, or -1. The side tables beside the
// main table (extra rows, accents, default texts) share it.
template <typename Row, std::size_t N>
constexpr int find_sorted_row(const Row (&rows)[N], std::uint32_t Row::*key, std::uint32_t code) noexcept {
  int low = 0;
  int high = static_cast<int>(N) - 1;
  while (low <= high) {
    const int middle = (low + high) >> 1;
    const std::uint32_t at = rows[middle].*key;
    if (code == at) return middle;
    if (code > at) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return -1;
}

#endif
