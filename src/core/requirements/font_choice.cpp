/*
 * Looks characters up by binary search in two coverage tables, one for text fonts and one for
 * math.
 */
#include "core/requirements/font_choice.h"

namespace {

// Ranges must be sorted and disjoint, with both ends inclusive, or the halving can miss a match.
template <std::size_t N>
const CoverageRange* find_range(const CoverageRange (&ranges)[N], std::uint32_t code) {
  std::size_t lo = 0, hi = N;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (ranges[mid].last < code) {
      lo = mid + 1;
    } else if (ranges[mid].first > code) {
      hi = mid;
    } else {
      return &ranges[mid];
    }
  }
  return nullptr;
}

}  // namespace

int text_font_of(std::uint32_t code) noexcept {
  if (code < 0x80) return 0;
  const CoverageRange* range = find_range(COVERAGE_RANGES, code);
  return range == nullptr ? -1 : range->font;
}

bool math_font_covers(std::uint32_t code) noexcept {
  return code < 0x80 || find_range(MATH_COVERAGE_RANGES, code) != nullptr;
}

// Unlike text_font_of, ASCII gets no shortcut here: the table alone decides. On false, the outputs
// stay unwritten.
bool text_font_range(std::uint32_t code, std::uint32_t* first, std::uint32_t* last) noexcept {
  const CoverageRange* range = find_range(COVERAGE_RANGES, code);
  if (range == nullptr) return false;
  *first = range->first;
  *last = range->last;
  return true;
}
