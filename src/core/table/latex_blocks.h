// The blocks that hold rows, in table order, derived from latex_rows.h when
// the library is compiled: each block's declaration (name and Unicode
// range), the index of its first row and its number of rows.
#ifndef INKMORPH_LATEX_BLOCKS_H
#define INKMORPH_LATEX_BLOCKS_H

#include <array>

#include "core/table/latex_table.h"

struct BlockSpan {
  const UnicodeBlock* block;
  int first_row;
  int rows;
};

namespace latex_detail {
// A block starts wherever a row's block differs from the row before.
constexpr bool starts_block(int row) { return row == 0 || latex_rows[row].block != latex_rows[row - 1].block; }

constexpr int count_blocks() {
  int blocks = 0;
  for (int i = 0; i < LATEX_TABLE_SIZE; ++i) blocks += starts_block(i) ? 1 : 0;
  return blocks;
}
}  // namespace latex_detail

// Number of runs of rows of one block. Equal to the number of blocks that
// hold rows as long as each block's rows stay together, which
// latex_table.cpp checks.
constexpr int LATEX_BLOCK_COUNT = latex_detail::count_blocks();

inline constexpr std::array<BlockSpan, LATEX_BLOCK_COUNT> latex_blocks = [] {
  std::array<BlockSpan, LATEX_BLOCK_COUNT> spans{};
  int n = -1;
  for (int i = 0; i < LATEX_TABLE_SIZE; ++i) {
    if (latex_detail::starts_block(i)) spans[++n] = BlockSpan{latex_rows[i].block.get(), i, 0};
    ++spans[n].rows;
  }
  return spans;
}();

#endif
