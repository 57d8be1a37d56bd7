/*
 * Composes a base and its marks pair by pair into one code, giving up at the first pair that does
 * not compose, and writes a span's opening without a closing NUL.
 */
#include "core/convert/actualtext.h"

#include <cstring>

#include "core/unicode/unicode_data.h"

std::uint32_t actualtext_code(const std::uint32_t* codes, std::size_t count) noexcept {
  if (count == 0) return 0;
  std::uint32_t code = codes[0];
  for (std::size_t k = 1; k < count && code != 0; ++k) code = ucd::compose_pair(code, codes[k]);
  if (code == 0) return 0;
  return actualtext_plain(code) ? 0 : code;
}

std::size_t actualtext_open(std::uint32_t code, char* out) noexcept {
  static constexpr char PREFIX[] = "\\inkmorphchar{";
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  std::size_t n = sizeof PREFIX - 1;
  std::memcpy(out, PREFIX, n);
  // 0x41 is written as 0041; 0x1F600 has a bit above the lowest 16 and gets five digits, 1F600.
  int digits = 4;
  while (digits < 6 && (code >> (4 * digits)) != 0) ++digits;
  for (int d = digits - 1; d >= 0; --d) out[n++] = DIGITS[(code >> (4 * d)) & 0xF];
  out[n++] = '}';
  out[n++] = '{';
  return n;
}
