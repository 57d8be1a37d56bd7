/*
 * Finds out once, while the library loads, which vector unit may be used, and holds the
 * out-of-line scans that copy_run() hands long runs to. The AVX2 scan looks each byte up by its
 * two nibbles in tables built at compile time from the copy set, stores 32 bytes at a time and
 * leaves the tail to the bytewise loop. The chosen unit is one shared variable, which
 * select_byte_scan() sets only to a unit no wider than the one detected.
 */
#include "core/convert/byte_scan.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define INKMORPH_HAVE_AVX2_SCAN 1
#endif

namespace {

#if defined(INKMORPH_HAVE_AVX2_SCAN)
bool processor_has_avx2() noexcept {
  __builtin_cpu_init();  // may run before the C library's own initialisation
  return __builtin_cpu_supports("avx2") != 0;
}

// For the bytes 0x00-0x7F, split into low and high nibble: bit h of
// low[l] is set when the byte 0xhl stops a run. high[h] selects bit h;
// the non-ASCII high nibbles select none (those bytes are caught by their
// top bit).
struct NibbleTables {
  unsigned char low[16];
  unsigned char high[16];
};

template <CopySet SET>
constexpr NibbleTables build_nibble_tables() {
  NibbleTables t{};
  for (int b = 0; b < 0x80; ++b) {
    // Where the set stops at a backslash, 0x5C, this sets bit 5 of low[12]; high[5] is 1 << 5, so
    // the two entries share a bit and the byte stops the run.
    if (!copy_set<SET>()[b]) t.low[b & 0x0F] = static_cast<unsigned char>(t.low[b & 0x0F] | (1u << (b >> 4)));
  }
  for (int h = 0; h < 8; ++h) t.high[h] = static_cast<unsigned char>(1u << h);
  return t;
}

template <CopySet SET>
constexpr NibbleTables NIBBLES = build_nibble_tables<SET>();

__attribute__((target("avx2"))) inline __m256i broadcast_table(const unsigned char* table) noexcept {
  const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table));
  // The shuffle looks bytes up within each 128-bit half separately, so both halves need the whole
  // table.
  return _mm256_broadcastsi128_si256(half);
}

// Bit k set where byte k of v stops a run.
__attribute__((target("avx2"))) inline unsigned stop_mask_avx2(__m256i v, __m256i low_table,
                                                                __m256i high_table) noexcept {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i low = _mm256_shuffle_epi8(low_table, _mm256_and_si256(v, nibble));
  // AVX2 cannot shift single bytes: the 16-bit shift brings in bits of the neighbouring byte,
  // which the mask removes.
  const __m256i high = _mm256_shuffle_epi8(high_table, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
  const __m256i copied = _mm256_cmpeq_epi8(_mm256_and_si256(low, high), _mm256_setzero_si256());
  const unsigned copy_bits = static_cast<unsigned>(_mm256_movemask_epi8(copied));
  const unsigned non_ascii = static_cast<unsigned>(_mm256_movemask_epi8(v));
  // The 32 lanes fill the unsigned exactly, so the complement leaves no stray bits. By the tables
  // a non-ASCII byte looks copied, as its high entry is 0; only its top bit stops it.
  return ~copy_bits | non_ascii;
}

template <CopySet SET>
__attribute__((target("avx2"))) std::size_t scan_avx2(const unsigned char* p, char* o,
                                                       std::size_t limit) noexcept {
  const __m256i low_table = broadcast_table(NIBBLES<SET>.low);
  const __m256i high_table = broadcast_table(NIBBLES<SET>.high);
  std::size_t i = 0;
  for (; i + 32 <= limit; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + i), v);
    const unsigned mask = stop_mask_avx2(v, low_table, high_table);
    // The count of trailing zeros is undefined for 0, hence the test. Lowest set bit 5 in the
    // block at 32 gives a run of 37.
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
  return byte_scan_detail::plain_tail<SET>(p, o, i, limit);
}
#endif

// Every copy set has few enough stop ranges for the SSE2 scan.
constexpr bool SSE2_SCANS = byte_scan_detail::SSE2_SCAN<CopySet::Table> && byte_scan_detail::SSE2_SCAN<CopySet::Latex> &&
                            byte_scan_detail::SSE2_SCAN<CopySet::Text>;

ByteScanUnit widest_unit() noexcept {
#if defined(INKMORPH_HAVE_AVX2_SCAN)
  if (SSE2_SCANS && processor_has_avx2()) return ByteScanUnit::Avx2;
#endif
  return SSE2_SCANS ? ByteScanUnit::Sse2 : ByteScanUnit::Plain;
}

// Must stay above the definition of unit, which takes its value: within one source file such
// initialisation runs in order of definition.
const ByteScanUnit WIDEST = widest_unit();

}  // namespace

namespace byte_scan_detail {
ByteScanUnit unit = WIDEST;
}  // namespace byte_scan_detail

bool byte_scan_available(ByteScanUnit unit) noexcept {
  // Relies on the enumerators going from narrowest to widest.
  return static_cast<unsigned>(unit) <= static_cast<unsigned>(WIDEST);
}

ByteScanUnit selected_byte_scan() noexcept { return byte_scan_detail::unit; }

bool select_byte_scan(ByteScanUnit unit) noexcept {
  if (!byte_scan_available(unit)) return false;
  byte_scan_detail::unit = unit;
  return true;
}

template <CopySet SET>
std::size_t copy_run_plain(const unsigned char* p, char* o, std::size_t limit) noexcept {
  return byte_scan_detail::plain_tail<SET>(p, o, 0, limit);
}

template <CopySet SET>
std::size_t copy_run_sse2(const unsigned char* p, char* o, std::size_t limit) noexcept {
  std::size_t i = 0;
#if defined(__SSE2__)
  if constexpr (byte_scan_detail::SSE2_SCAN<SET>) {
    std::size_t run;
    for (; i + 16 <= limit; i += 16) {
      if (byte_scan_detail::sse2_block<SET>(p, o, i, &run)) return run;
    }
  }
#endif
  return byte_scan_detail::plain_tail<SET>(p, o, i, limit);
}

template <CopySet SET>
std::size_t copy_run_avx2(const unsigned char* p, char* o, std::size_t limit) noexcept {
#if defined(INKMORPH_HAVE_AVX2_SCAN)
  return scan_avx2<SET>(p, o, limit);
#else
  return copy_run_sse2<SET>(p, o, limit);
#endif
}

// The bodies of these templates are in this source file alone, so each copy set that callers use
// must be instantiated here for their calls to link.
#define INKMORPH_SCANS_FOR(SET)                                                            \
  template std::size_t copy_run_plain<SET>(const unsigned char*, char*, std::size_t) noexcept; \
  template std::size_t copy_run_sse2<SET>(const unsigned char*, char*, std::size_t) noexcept;  \
  template std::size_t copy_run_avx2<SET>(const unsigned char*, char*, std::size_t) noexcept;
INKMORPH_SCANS_FOR(CopySet::Table)
INKMORPH_SCANS_FOR(CopySet::Latex)
INKMORPH_SCANS_FOR(CopySet::Text)
#undef INKMORPH_SCANS_FOR
