// The converter's copy of the bytes that go out as themselves: from a
// position in the input, the run of ASCII bytes that the input mode copies,
// copied to the output, and its length. Plain C++17, no R.
//
// Each input mode has its copy set: the table's rule copies the ASCII bytes
// without a text of their own; LaTeX input every ASCII byte; plain text the
// table's set less the backslash, the control characters other than tab,
// LF and CR, and the hyphen and comma (which may form a ligature with
// their neighbour).
//
// The run is found with the widest vector unit the processor has, chosen
// when the library is loaded: 32 bytes at a time with AVX2 where the
// processor reports it, 16 with SSE2 (always there on x86-64), one byte at
// a time elsewhere. The AVX2 code is compiled for that unit alone
// (a function attribute), so the package needs no build flag for it and
// runs on processors without it. Every way gives the same length and
// writes the same bytes; a check program holds them against each other
// for every byte value at every position, for each copy set.
#ifndef INKMORPH_BYTE_SCAN_H
#define INKMORPH_BYTE_SCAN_H

#include <array>
#include <cstddef>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/table/fast_lookup.h"

enum class ByteScanUnit : unsigned char { Plain, Sse2, Avx2 };
enum class CopySet : unsigned char { Table, Latex, Text };

// Whether this processor and build can run the unit.
bool byte_scan_available(ByteScanUnit unit) noexcept;

// The unit copy_run() uses: the widest available one unless the check
// program chose another (select_byte_scan() returns false, and changes
// nothing, for a unit that is not available).
ByteScanUnit selected_byte_scan() noexcept;
bool select_byte_scan(ByteScanUnit unit) noexcept;

namespace byte_scan_detail {

constexpr std::array<bool, 256> build_latex_copy() {
  std::array<bool, 256> copy{};
  for (int b = 0; b < 0x80; ++b) copy[b] = true;
  return copy;
}

constexpr std::array<bool, 256> build_text_copy() {
  std::array<bool, 256> copy = LATEX_ASCII_COPY;
  for (int b = 0; b < 0x20; ++b) copy[b] = copy[b] && (b == '\t' || b == '\n' || b == '\r');
  copy[0x7F] = false;
  copy['\\'] = false;
  copy['-'] = false;
  copy[','] = false;
  return copy;
}

inline constexpr std::array<bool, 256> LATEX_INPUT_COPY = build_latex_copy();
inline constexpr std::array<bool, 256> TEXT_INPUT_COPY = build_text_copy();

}  // namespace byte_scan_detail

// The bytes each input mode copies as they stand.
template <CopySet SET>
constexpr const std::array<bool, 256>& copy_set() {
  if constexpr (SET == CopySet::Table) return LATEX_ASCII_COPY;
  if constexpr (SET == CopySet::Latex) return byte_scan_detail::LATEX_INPUT_COPY;
  return byte_scan_detail::TEXT_INPUT_COPY;
}

// Each unit's scan on its own; the same contract as copy_run(). The AVX2
// one must only be called where byte_scan_available() says so.
template <CopySet SET>
std::size_t copy_run_plain(const unsigned char* p, char* o, std::size_t limit) noexcept;
template <CopySet SET>
std::size_t copy_run_sse2(const unsigned char* p, char* o, std::size_t limit) noexcept;
template <CopySet SET>
std::size_t copy_run_avx2(const unsigned char* p, char* o, std::size_t limit) noexcept;

namespace byte_scan_detail {

extern ByteScanUnit unit;

// The ASCII bytes of a copy set that are not copied, as ranges of
// consecutive values, for the SSE2 scan.
template <CopySet SET>
constexpr int stop_range_count() {
  int ranges = 0;
  for (int b = 0; b < 0x80; ++b) {
    if (!copy_set<SET>()[b] && (b == 0 || copy_set<SET>()[b - 1])) ++ranges;
  }
  return ranges;
}

template <CopySet SET>
constexpr std::array<fast_lookup_detail::ByteRange, stop_range_count<SET>()> stop_ranges() {
  std::array<fast_lookup_detail::ByteRange, stop_range_count<SET>()> ranges{};
  int n = 0;
  for (int b = 0; b < 0x80; ++b) {
    if (copy_set<SET>()[b]) continue;
    if (b == 0 || copy_set<SET>()[b - 1]) ranges[n++].first = static_cast<unsigned char>(b);
    ranges[n - 1].last = static_cast<unsigned char>(b);
  }
  return ranges;
}

static_assert(stop_ranges<CopySet::Table>().size() == LATEX_STOP_RANGES.size(),
              "the generic stop ranges agree with the table's");
static_assert(stop_range_count<CopySet::Latex>() == 0, "LaTeX input copies every ASCII byte");

template <CopySet SET>
inline std::size_t plain_tail(const unsigned char* p, char* o, std::size_t i, std::size_t limit) noexcept {
  for (; i < limit && copy_set<SET>()[p[i]]; ++i) o[i] = static_cast<char>(p[i]);
  return i;
}

#if defined(__SSE2__)
// 0xFF in each lane whose byte lies in stop range I. Unrolled over the
// ranges at compile time, so the range bounds are constants.
template <CopySet SET, std::size_t I>
inline __m128i in_stop_range(__m128i v) noexcept {
  constexpr auto range = stop_ranges<SET>()[I];
  if constexpr (range.first == range.last) {
    return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(range.first)));
  } else {
    // v - first, taken mod 256, is at most last - first exactly in the range.
    const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(range.first)));
    const __m128i width = _mm_set1_epi8(static_cast<char>(range.last - range.first));
    return _mm_cmpeq_epi8(_mm_min_epu8(shifted, width), shifted);
  }
}

template <CopySet SET, std::size_t... I>
inline int stop_mask(__m128i v, std::index_sequence<I...>) noexcept {
  __m128i stop = v;  // the top bit of every non-ASCII byte
  ((stop = _mm_or_si128(stop, in_stop_range<SET, I>(v))), ...);
  return _mm_movemask_epi8(stop);
}

// The block of 16 bytes at i, stored whole and then checked: true when the
// run ends in it, with the run's length in *run.
template <CopySet SET>
inline bool sse2_block(const unsigned char* p, char* o, std::size_t i, std::size_t* run) noexcept {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), v);
  const int mask = stop_mask<SET>(v, std::make_index_sequence<stop_range_count<SET>()>{});
  if (mask == 0) return false;
  *run = i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  return true;
}

template <CopySet SET>
constexpr bool SSE2_SCAN = stop_range_count<SET>() <= 32;
#else
template <CopySet SET>
constexpr bool SSE2_SCAN = false;
#endif

// Below this many bytes left after the first block, the wide scan's call
// costs more than it saves.
constexpr std::size_t WIDE_MIN = 64;

// With this many stop ranges or more, the ranges cost more per block than
// a call of the wide scan, which looks bytes up by their nibbles instead:
// the wide scan is taken from the first byte.
constexpr int WIDE_FIRST_RANGES = 8;

}  // namespace byte_scan_detail

// Copies the run of bytes from p (at most limit) that go out as themselves
// under copy set SET to o and returns its length. Blocks are stored whole
// before they are checked; only the bytes up to the first one that stops
// the run (not ASCII, or an ASCII byte that the set does not copy) count,
// the rest is overwritten later. Stores stay within o + limit. Most runs
// are short (the space between two words of a non-Latin script), so the
// first block is scanned inline where its ranges are few, and only a long
// run goes on to the wide unit.
template <CopySet SET>
inline std::size_t copy_run(const unsigned char* p, char* o, std::size_t limit) noexcept {
  using namespace byte_scan_detail;
  std::size_t i = 0;
#if defined(__SSE2__)
  if constexpr (SSE2_SCAN<SET>) {
    if (unit != ByteScanUnit::Plain) {
      if (stop_range_count<SET>() >= WIDE_FIRST_RANGES && unit == ByteScanUnit::Avx2) {
        // A lone byte, such as the space between two words of another
        // script, needs no call.
        if (limit == 0) return 0;
        if (limit == 1 || !copy_set<SET>()[p[1]]) {
          o[0] = static_cast<char>(p[0]);
          return copy_set<SET>()[p[0]] ? 1 : 0;
        }
        return copy_run_avx2<SET>(p, o, limit);
      }
      std::size_t run;
      if (limit >= 16) {
        if (sse2_block<SET>(p, o, 0, &run)) return run;
        i = 16;
        if (unit == ByteScanUnit::Avx2 && limit - i >= WIDE_MIN) return i + copy_run_avx2<SET>(p + i, o + i, limit - i);
      }
      for (; i + 16 <= limit; i += 16) {
        if (sse2_block<SET>(p, o, i, &run)) return run;
      }
    }
  }
#endif
  return plain_tail<SET>(p, o, i, limit);
}

#endif
