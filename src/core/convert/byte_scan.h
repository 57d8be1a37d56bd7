// The converter's copy of the bytes that go out as themselves: from a
// position in the input, the run of ASCII bytes that have no text of their
// own, copied to the output, and its length. Plain C++17, no R.
//
// The run is found with the widest vector unit the processor has, chosen
// when the library is loaded: 32 bytes at a time with AVX2 where the
// processor reports it, 16 with SSE2 (always there on x86-64), one byte at
// a time elsewhere. The AVX2 code is compiled for that unit alone
// (a function attribute), so the package needs no build flag for it and
// runs on processors without it. Every way gives the same length and
// writes the same bytes; a check program holds them against each other
// for every byte value at every position.
#ifndef INKMORPH_BYTE_SCAN_H
#define INKMORPH_BYTE_SCAN_H

#include <cstddef>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/table/fast_lookup.h"

enum class ByteScanUnit : unsigned char { Plain, Sse2, Avx2 };

// Whether this processor and build can run the unit.
bool byte_scan_available(ByteScanUnit unit) noexcept;

// The unit copy_run() uses: the widest available one unless the check
// program chose another (select_byte_scan() returns false, and changes
// nothing, for a unit that is not available).
ByteScanUnit selected_byte_scan() noexcept;
bool select_byte_scan(ByteScanUnit unit) noexcept;

// Each unit's scan on its own; the same contract as copy_run(). The AVX2
// one must only be called where byte_scan_available() says so.
std::size_t copy_run_plain(const unsigned char* p, char* o, std::size_t limit) noexcept;
std::size_t copy_run_sse2(const unsigned char* p, char* o, std::size_t limit) noexcept;
std::size_t copy_run_avx2(const unsigned char* p, char* o, std::size_t limit) noexcept;

namespace byte_scan_detail {

extern ByteScanUnit unit;

// The ASCII bytes that are not copied, by constant ranges.
constexpr bool stop_ranges_match_copy_table() {
  for (int b = 0; b < 0x80; ++b) {
    bool in_range = false;
    for (const auto& range : LATEX_STOP_RANGES) in_range = in_range || (b >= range.first && b <= range.last);
    if (in_range == LATEX_ASCII_COPY[b]) return false;
  }
  return true;
}
static_assert(stop_ranges_match_copy_table(), "stop ranges must be the bytes that are not copied");

inline std::size_t plain_tail(const unsigned char* p, char* o, std::size_t i, std::size_t limit) noexcept {
  for (; i < limit && LATEX_ASCII_COPY[p[i]]; ++i) o[i] = static_cast<char>(p[i]);
  return i;
}

#if defined(__SSE2__)
// 0xFF in each lane whose byte lies in stop range I. Unrolled over the
// ranges at compile time, so the range bounds are constants.
template <std::size_t I>
inline __m128i in_stop_range(__m128i v) noexcept {
  constexpr auto range = LATEX_STOP_RANGES[I];
  if constexpr (range.first == range.last) {
    return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(range.first)));
  } else {
    // v - first, taken mod 256, is at most last - first exactly in the range.
    const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(range.first)));
    const __m128i width = _mm_set1_epi8(static_cast<char>(range.last - range.first));
    return _mm_cmpeq_epi8(_mm_min_epu8(shifted, width), shifted);
  }
}

template <std::size_t... I>
inline int stop_mask(__m128i v, std::index_sequence<I...>) noexcept {
  __m128i stop = v;  // the top bit of every non-ASCII byte
  ((stop = _mm_or_si128(stop, in_stop_range<I>(v))), ...);
  return _mm_movemask_epi8(stop);
}

// The block of 16 bytes at i, stored whole and then checked: true when the
// run ends in it, with the run's length in *run.
inline bool sse2_block(const unsigned char* p, char* o, std::size_t i, std::size_t* run) noexcept {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), v);
  const int mask = stop_mask(v, std::make_index_sequence<LATEX_STOP_RANGE_COUNT>{});
  if (mask == 0) return false;
  *run = i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  return true;
}

constexpr bool SSE2_SCAN = LATEX_STOP_RANGE_COUNT <= 32;
#else
constexpr bool SSE2_SCAN = false;
#endif

// Below this many bytes left after the first block, the wide scan's call
// costs more than it saves.
constexpr std::size_t WIDE_MIN = 64;

}  // namespace byte_scan_detail

// Copies the run of bytes from p (at most limit) that go out as themselves
// to o and returns its length. Blocks are stored whole before they are
// checked; only the bytes up to the first one that stops the run (not
// ASCII, or an ASCII byte with a text of its own) count, the rest is
// overwritten later. Stores stay within o + limit. Most runs are short
// (the space between two words of a non-Latin script), so the first block
// is scanned inline and only a long run goes on to the wide unit.
inline std::size_t copy_run(const unsigned char* p, char* o, std::size_t limit) noexcept {
  using namespace byte_scan_detail;
  std::size_t i = 0;
#if defined(__SSE2__)
  if constexpr (SSE2_SCAN) {
    if (unit != ByteScanUnit::Plain) {
      std::size_t run;
      if (limit >= 16) {
        if (sse2_block(p, o, 0, &run)) return run;
        i = 16;
        if (unit == ByteScanUnit::Avx2 && limit - i >= WIDE_MIN) return i + copy_run_avx2(p + i, o + i, limit - i);
      }
      for (; i + 16 <= limit; i += 16) {
        if (sse2_block(p, o, i, &run)) return run;
      }
    }
  }
#endif
  return plain_tail(p, o, i, limit);
}

#endif
