// LookupAgreement: an internal entry point for the tests. It proves that
// the converter's compile-time indexes give what find_latex() gives, for
// every code point from 0 to U+10FFFF and every ASCII byte.
#include "r/entry.h"
#include "core/table/fast_lookup.h"

namespace {

// A code point whose fast row differs from find_latex(), or -1.
long first_disagreement() {
  for (std::uint32_t code = 0; code <= 0x10FFFFu; ++code) {
    if (latex_fast_find(code) != find_latex(code)) return static_cast<long>(code);
  }
  return -1;
}

// An ASCII byte that is copied as itself although its row says otherwise
// (or the other way round), or -1.
long first_wrong_copy() {
  for (int byte = 0; byte < 256; ++byte) {
    const int row = find_latex(static_cast<std::uint32_t>(byte));
    const bool identity = byte < 0x80 &&
                          (row == LATEX_NOT_FOUND ||
                           (latex_texts[row][0] == static_cast<char>(byte) && latex_texts[row][1] == '\0' &&
                            !latex_is_math(row)));
    if (LATEX_ASCII_COPY[byte] != identity) return byte;
  }
  return -1;
}

}  // namespace

// A list: the number of code points checked, the first code point that
// disagrees (-1: none), and the first ASCII byte copied wrongly (-1: none).
SEXP LookupAgreement() {
  SEXP out = PROTECT(Rf_allocVector(REALSXP, 3));
  REAL(out)[0] = 0x110000;
  REAL(out)[1] = static_cast<double>(first_disagreement());
  REAL(out)[2] = static_cast<double>(first_wrong_copy());
  UNPROTECT(1);
  return out;
}
