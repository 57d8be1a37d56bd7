/*
 * Binary search over ascending runs with inclusive ends, where [low, high) is what remains to be
 * searched; a code in no run gets class L.
 */
#include "core/unicode/bidi_class.h"

#include <cstddef>

BidiClass bidi_class_of(std::uint32_t code) noexcept {
  using bidi_tables::bidi_runs;
  std::size_t low = 0;
  std::size_t high = sizeof bidi_runs / sizeof bidi_runs[0];
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (bidi_runs[mid].last < code) {
      low = mid + 1;
    } else if (bidi_runs[mid].first > code) {
      high = mid;
    } else {
      return bidi_runs[mid].bidi;
    }
  }
  return BidiClass::L;
}
