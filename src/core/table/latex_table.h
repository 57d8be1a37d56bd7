// The code-point-to-LaTeX table and its lookup. Plain C++17, no R headers:
// the converters and the tests of the core use it without R.
#ifndef INKMORPH_LATEX_TABLE_H
#define INKMORPH_LATEX_TABLE_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/table/latex_rows.h"

// Number of rows in the table.
constexpr int LATEX_TABLE_SIZE = static_cast<int>(sizeof(latex_rows) / sizeof(latex_rows[0]));

// What find_latex() returns for a code that has no row.
constexpr int LATEX_NOT_FOUND = -1;

namespace latex_detail {
template <typename T, typename F>
constexpr std::array<T, LATEX_TABLE_SIZE> column(F field) {
  std::array<T, LATEX_TABLE_SIZE> out{};
  for (int i = 0; i < LATEX_TABLE_SIZE; ++i) out[i] = field(latex_rows[i]);
  return out;
}
}  // namespace latex_detail

// The keys and the texts as parallel arrays: key i belongs to text i.
inline constexpr std::array<std::uint32_t, LATEX_TABLE_SIZE> latex_codes =
    latex_detail::column<std::uint32_t>([](const LatexRow& r) { return r.code; });
inline constexpr std::array<const char*, LATEX_TABLE_SIZE> latex_texts =
    latex_detail::column<const char*>([](const LatexRow& r) { return r.text; });

// Binary search over latex_codes with inclusive bounds in signed integers.
// Counts the keys it reads into *probes when probes is not null.
constexpr int find_latex_probed(std::uint32_t code, int* probes) noexcept {
  int low = 0;
  int high = LATEX_TABLE_SIZE - 1;
  while (low <= high) {
    const int middle = (low + high) >> 1;
    if (probes != nullptr) ++*probes;
    const std::uint32_t key = latex_codes[middle];
    if (code == key) return middle;
    if (code > key) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return LATEX_NOT_FOUND;
}

// Index of the row whose key equals `code`, or LATEX_NOT_FOUND.
constexpr int find_latex(std::uint32_t code) noexcept { return find_latex_probed(code, nullptr); }

// Name of a row's Unicode block, e.g. "Latin-1 Supplement".
constexpr const char* latex_block_name(int row) noexcept { return latex_rows[row].block->name; }

// Whether a row's text is meant for math mode rather than text mode.
inline bool latex_is_math(int row) noexcept { return latex_rows[row].mode == Mode::Math; }

#endif
