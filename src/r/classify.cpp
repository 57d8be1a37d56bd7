// The thirteen .Call entry points is_alnum() ... is_xdigit(): one body,
// differing only in the class. For each element of `x`, whether its first
// character is in the class, as a logical vector.
#include <cstdint>

#include "core/classify/char_classes.h"
#include "core/classify/text_classifier.h"
#include "r/arguments.h"
#include "r/entry.h"
#include "r/strings.h"

namespace {

// Below this length the per-call table costs more than it saves, and each
// element is decoded by element_first_code() alone. Both ways give the same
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

// Every frame below holds plain data only, so an R error (an interrupt,
// memory running out) may unwind through it.
template <class Class>
SEXP classify_vector(SEXP x) {
  require_character(x, "x");
  const R_xlen_t n = Rf_xlength(x);
  const TextLocale locale = current_text_locale();
  WcharScratch scratch{};
  SEXP result = PROTECT(Rf_allocVector(LGLSXP, n));
  int* cells = LOGICAL(result);

  if (n < FAST_PATH_MIN_LENGTH) {
    for (R_xlen_t i = 0; i < n; ++i) {
      cells[i] = Class::holds(element_first_code(STRING_ELT(x, i), locale, scratch)) ? 1 : 0;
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
    if (Rf_getCharCE(element) == CE_BYTES) {
      cells[i] = Class::holds(element_first_code(element, locale, scratch)) ? 1 : 0;
    } else {
      const char* text = Rf_translateChar(element);
      cells[i] = classify_text<Class>(classifier, text, scratch) ? 1 : 0;
      if (reinterpret_cast<std::uintptr_t>(text) != reinterpret_cast<std::uintptr_t>(element) + text_offset) {
        vmaxset(transient);
      }
    }
    if ((i + 1) % INTERRUPT_INTERVAL == 0) R_CheckUserInterrupt();
  }
  UNPROTECT(1);
  return result;
}

}  // namespace

SEXP is_alnum(SEXP x) { return classify_vector<char_class::Alnum>(x); }
SEXP is_alpha(SEXP x) { return classify_vector<char_class::Alpha>(x); }
SEXP is_ascii(SEXP x) { return classify_vector<char_class::Ascii>(x); }
SEXP is_blank(SEXP x) { return classify_vector<char_class::Blank>(x); }
SEXP is_cntrl(SEXP x) { return classify_vector<char_class::Cntrl>(x); }
SEXP is_digit(SEXP x) { return classify_vector<char_class::Digit>(x); }
SEXP is_graph(SEXP x) { return classify_vector<char_class::Graph>(x); }
SEXP is_lower(SEXP x) { return classify_vector<char_class::Lower>(x); }
SEXP is_print(SEXP x) { return classify_vector<char_class::Print>(x); }
SEXP is_punct(SEXP x) { return classify_vector<char_class::Punct>(x); }
SEXP is_space(SEXP x) { return classify_vector<char_class::Space>(x); }
SEXP is_upper(SEXP x) { return classify_vector<char_class::Upper>(x); }
SEXP is_xdigit(SEXP x) { return classify_vector<char_class::Xdigit>(x); }
