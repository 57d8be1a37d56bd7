// Character properties from the Unicode Character Database, for the
// converter's handling of combining marks and of characters without a table
// row: combining classes, canonical decomposition and composition, the
// compatibility forms that LaTeX can show, and the invisible format
// characters that are dropped. Plain C++17, no R headers.
//
// Code points are std::uint32_t, as everywhere in the core. Every function
// accepts any value; values that are not assigned characters simply have
// no properties.
#ifndef INKMORPH_UNICODE_DATA_H
#define INKMORPH_UNICODE_DATA_H

#include <cstddef>
#include <cstdint>

#include "core/unicode/unicode_tables.h"

namespace ucd {

using unicode_tables::CompatKind;
using unicode_tables::FontStyle;
using unicode_tables::SpaceWidth;

// The Unicode version the tables were generated from, e.g. "15.0.0".
const char* unicode_version() noexcept;

// Longest full canonical decomposition of a single code point.
constexpr std::size_t MAX_DECOMPOSITION = unicode_tables::max_decomposition_length;

namespace detail {
std::uint8_t combining_class_lookup(std::uint32_t cp) noexcept;

// The combining marks as a bitmap in pages of 256 code points, built from
// mark_runs when the library is compiled: pages without marks share the
// empty page 0. The converter asks about the character after every
// character it writes, so the answer is two loads instead of a search.
constexpr std::uint32_t MARK_PAGE_BITS = 8;
constexpr std::uint32_t MARK_PAGE_COUNT = 0x110000u >> MARK_PAGE_BITS;
constexpr std::uint32_t MARK_PAGE_WORDS = (1u << MARK_PAGE_BITS) / 64;

constexpr int mark_pages() {
  int pages = 0;
  std::uint32_t last = 0;
  for (const auto& run : unicode_tables::mark_runs) {
    for (std::uint32_t page = run.first >> MARK_PAGE_BITS; page <= run.last >> MARK_PAGE_BITS; ++page) {
      if (page != last) ++pages;
      last = page;
    }
  }
  return pages;
}

struct MarkBitmap {
  std::uint16_t page_of[MARK_PAGE_COUNT] = {};
  std::uint64_t bits[(mark_pages() + 1) * MARK_PAGE_WORDS] = {};
};

constexpr MarkBitmap build_mark_bitmap() {
  MarkBitmap map{};
  std::uint16_t used = 0;
  for (const auto& run : unicode_tables::mark_runs) {
    for (std::uint32_t cp = run.first; cp <= run.last; ++cp) {
      const std::uint32_t page = cp >> MARK_PAGE_BITS;
      if (map.page_of[page] == 0) map.page_of[page] = ++used;
      const std::uint32_t slot = cp & ((1u << MARK_PAGE_BITS) - 1);
      map.bits[map.page_of[page] * MARK_PAGE_WORDS + slot / 64] |= std::uint64_t{1} << (slot % 64);
    }
  }
  return map;
}

inline constexpr MarkBitmap mark_bitmap = build_mark_bitmap();

// The marks among the two-byte characters (below U+0800: Greek, Cyrillic,
// Hebrew, Arabic), by one load: the converter asks about the character
// after nearly every letter of those scripts.
constexpr std::uint32_t MARK_LOW_CODES = 0x800;
struct LowMarks {
  std::uint64_t bits[MARK_LOW_CODES / 64] = {};
};
constexpr LowMarks build_low_marks() {
  LowMarks low{};
  for (std::uint32_t cp = 0; cp < MARK_LOW_CODES; ++cp) {
    const std::uint32_t slot = cp & ((1u << MARK_PAGE_BITS) - 1);
    if ((mark_bitmap.bits[mark_bitmap.page_of[cp >> MARK_PAGE_BITS] * MARK_PAGE_WORDS + slot / 64] >> (slot % 64)) & 1u) {
      low.bits[cp / 64] |= std::uint64_t{1} << (cp % 64);
    }
  }
  return low;
}
inline constexpr LowMarks low_marks = build_low_marks();

constexpr bool mark_bit(std::uint32_t cp) noexcept {
  if (cp < MARK_LOW_CODES) return (low_marks.bits[cp / 64] >> (cp % 64)) & 1u;
  if (cp >= 0x110000u) return false;
  const std::uint32_t slot = cp & ((1u << MARK_PAGE_BITS) - 1);
  return (mark_bitmap.bits[mark_bitmap.page_of[cp >> MARK_PAGE_BITS] * MARK_PAGE_WORDS + slot / 64] >>
          (slot % 64)) & 1u;
}

// The runs are ascending and apart, so every page is met in order once.
constexpr bool mark_runs_ascending() {
  for (std::size_t i = 1; i < sizeof unicode_tables::mark_runs / sizeof unicode_tables::mark_runs[0]; ++i) {
    if (unicode_tables::mark_runs[i].first <= unicode_tables::mark_runs[i - 1].last) return false;
  }
  return true;
}
static_assert(mark_runs_ascending(), "mark runs must be ascending and apart");
static_assert(mark_bit(0x0300) && mark_bit(0x036F) && !mark_bit(0x0370) && !mark_bit(0x02FF), "mark bitmap");
static_assert(mark_bit(0x0E31) && !mark_bit(0x0E30) && mark_bit(0xE01EF) && !mark_bit(0xE01F0), "mark bitmap");
}  // namespace detail

// Canonical combining class: 0 for starters, 1-240 for the marks that
// canonical ordering sorts (230 above, 220 below, ...).
inline std::uint8_t combining_class(std::uint32_t cp) noexcept {
  return cp < 0x0300 ? 0 : detail::combining_class_lookup(cp);
}

// True for general categories Mn, Mc and Me: a character that attaches to
// the one before it, whatever its combining class (some have class 0).
constexpr bool is_combining_mark(std::uint32_t cp) noexcept {
  return cp < 0x0300 ? false : detail::mark_bit(cp);
}

// The full canonical decomposition of cp (recursively expanded, Hangul
// syllables included). Returns its length, or 0 when cp does not decompose;
// writes at most `max` code points to out, so a return value above `max`
// means the output was cut short. MAX_DECOMPOSITION is always enough.
std::size_t canonical_decomposition(std::uint32_t cp, std::uint32_t* out,
                                    std::size_t max) noexcept;

// The primary composite of the pair, or 0 when the pair does not compose
// canonically (composition exclusions never come back). Hangul included.
std::uint32_t compose_pair(std::uint32_t first, std::uint32_t second) noexcept;

// A compatibility form that LaTeX can show. `targets` points into static
// storage and holds `count` code points: the plain character(s) that the
// form shows in a raised, lowered or styled way (for a space, U+0020 or the
// space it is canonically equal to). kind is None and count 0 otherwise.
struct CompatForm {
  CompatKind kind = CompatKind::None;
  std::uint8_t style = 0;
  bool no_break = false;  // the space must not break a line (U+2007, U+202F)
  const std::uint32_t* targets = nullptr;
  std::size_t count = 0;

  FontStyle font_style() const noexcept {
    return kind == CompatKind::Font ? static_cast<FontStyle>(style) : FontStyle::None;
  }
  // Meaningful only for kind Space.
  SpaceWidth space_width() const noexcept { return static_cast<SpaceWidth>(style); }
};

CompatForm compatibility_form(std::uint32_t cp) noexcept;

// Invisible format characters that have no glyph and are dropped: bidi
// marks, embeddings, overrides and isolates, the zero-width joiner, the
// word joiner, the invisible mathematical operators, the deprecated shaping
// controls and the byte order mark. A character that has a table row is
// never in this set.
bool is_dropped_format_char(std::uint32_t cp) noexcept;

// ---- sequences ---------------------------------------------------------------

// Sorts every run of non-starters of seq by combining class, keeping the
// order of equal classes (canonical ordering).
void canonical_order(std::uint32_t* seq, std::size_t count) noexcept;

// Canonically composes seq in place, which must already be decomposed and
// canonically ordered; returns the new length.
std::size_t canonical_compose(std::uint32_t* seq, std::size_t count) noexcept;

// Upper bound of the length of a decomposed cluster of `marks` marks after
// a base: every code point decomposes to at most MAX_DECOMPOSITION.
constexpr std::size_t cluster_capacity(std::size_t marks) noexcept {
  return (marks + 1) * MAX_DECOMPOSITION;
}

// The canonical composition of `base` followed by `marks`: the cluster is
// fully decomposed, ordered by combining class and composed. Writes the
// result to out (capacity `max`; cluster_capacity(count) always suffices)
// and returns its length, out[0] being the composite and out[1..] the marks
// left over in canonical order. Returns 0, writing nothing useful, when
// `max` is too small.
std::size_t compose_cluster(std::uint32_t base, const std::uint32_t* marks, std::size_t count,
                            std::uint32_t* out, std::size_t max) noexcept;

}  // namespace ucd

#endif
