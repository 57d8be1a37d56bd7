// The one body of the thirteen predicates: a logical vector with, for each
// element of `x`, whether its first character is in the class.
#ifndef INKMORPH_CLASSIFY_VECTOR_H
#define INKMORPH_CLASSIFY_VECTOR_H

#include <cstdint>

#define R_NO_REMAP
#include <R.h>
#include <Rinternals.h>

#include "r/arguments.h"
#include "r/first_wchar.h"
#include "core/classify/text_classifier.h"

// Below this length the per-call table costs more than it saves, and each
// element is decoded by first_wchar() alone. Both ways give the same
// answers; the tests hold them against each other.
constexpr R_xlen_t FAST_PATH_MIN_LENGTH = 64;

// Elements fetched ahead into the processor's cache: a long vector of
// distinct strings is a walk through memory that the loop cannot predict.
constexpr R_xlen_t PREFETCH_DISTANCE = 16;

inline void prefetch(std::uintptr_t address) noexcept {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(reinterpret_cast<const void*>(address));
#else
  (void)address;
#endif
}

// Elements between checks for a user interrupt (a power of two).
constexpr R_xlen_t INTERRUPT_INTERVAL = R_xlen_t{1} << 16;

// Every frame below holds plain data only, so an R error (a "bytes"
// element that cannot be translated, an interrupt, memory running out)
// may unwind through it.
template <class Class>
SEXP classify_vector(SEXP x) {
  require_character(x, "x");
  const R_xlen_t n = Rf_xlength(x);
  WcharScratch scratch{};
  SEXP result = PROTECT(Rf_allocVector(LGLSXP, n));
  int* cells = LOGICAL(result);

  if (n < FAST_PATH_MIN_LENGTH) {
    for (R_xlen_t i = 0; i < n; ++i) {
      cells[i] = Class::holds(first_wchar(STRING_ELT(x, i), scratch)) ? 1 : 0;
    }
    UNPROTECT(1);
    return result;
  }

  TextClassifier classifier;
  prepare_text_classifier<Class>(classifier, scratch);
  const SEXP* elements = ALTREP(x) ? nullptr : STRING_PTR_RO(x);
  // Where an element's text lies relative to the element. It is the same
  // for all elements; it serves to fetch elements ahead into the cache and
  // to tell a text that R translated (and allocated) from the element's own.
  // Were it ever different, the only cost would be speed.
  const std::uintptr_t text_offset = reinterpret_cast<std::uintptr_t>(R_CHAR(STRING_ELT(x, 0))) -
                                     reinterpret_cast<std::uintptr_t>(STRING_ELT(x, 0));
  // Translations into the native encoding are allocated on R's transient
  // stack; each is released as soon as its element is classified.
  const void* transient = vmaxget();
  for (R_xlen_t i = 0; i < n; ++i) {
    if (elements != nullptr && i + PREFETCH_DISTANCE < n) {
      const auto ahead = reinterpret_cast<std::uintptr_t>(elements[i + PREFETCH_DISTANCE]);
      prefetch(ahead);
      prefetch(ahead + text_offset);
    }
    const SEXP element = elements != nullptr ? elements[i] : STRING_ELT(x, i);
    const char* text = Rf_translateChar(element);
    cells[i] = classify_text<Class>(classifier, text, scratch) ? 1 : 0;
    if (reinterpret_cast<std::uintptr_t>(text) != reinterpret_cast<std::uintptr_t>(element) + text_offset) {
      vmaxset(transient);
    }
    if ((i + 1) % INTERRUPT_INTERVAL == 0) R_CheckUserInterrupt();
  }
  UNPROTECT(1);
  return result;
}

#endif
