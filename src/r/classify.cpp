// The thirteen .Call entry points is_alnum() ... is_xdigit(): one body,
// differing only in the class. For each element of `x`, whether its first
// character is in the class, as a logical vector.
#include <cstdint>

#include "core/classify/char_classes.h"
#include "core/classify/text_classifier.h"
#include "core/utf8/utf8.h"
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

// Answers for elements that R would translate to the native encoding
// before reading them (marked UTF-8 in a session that is not UTF-8, or
// marked Latin-1), keyed by the bytes of their first character in their
// own encoding. The first character of a translation is the translation of
// the first character, so only that character is translated, once per
// call for each distinct one. A Latin-1 key is its byte above a tag that no
// UTF-8 key has (its top byte would be a continuation byte or zero).
constexpr std::uint32_t LATIN1_KEY_TAG = 0x01000000u;

struct TranslatedAnswers {
  CachedAnswer slots[ANSWER_CACHE_SLOTS];
};

// The key of the first character of the NUL-terminated `text`, marked
// UTF-8, and its length in *length; false when it is not a whole UTF-8
// character (then the element is translated whole, as R would).
inline bool utf8_first_key(const unsigned char* text, std::uint32_t* key, int* length) noexcept {
  const unsigned n = utf8_length(text[0]);
  if (n < 2) return false;
  std::uint32_t k = text[0];
  for (unsigned i = 1; i < n; ++i) {
    if ((text[i] & 0xC0u) != 0x80u) return false;  // the terminator stops here too
    k |= static_cast<std::uint32_t>(text[i]) << (8 * i);
  }
  Utf8Error error;
  if (utf8_decode(text, n, true, &error).status != DecodeStatus::Ok) return false;
  *key = k;
  *length = static_cast<int>(n);
  return true;
}

// Whether the first character of `element`, whose text R translates to the
// native encoding, is in the class: from the cache, or by translating the
// character alone. Its lead byte is not ASCII (an ASCII byte is itself in
// every native encoding and is answered by the classifier's table).
template <class Class>
bool classify_translated(TextClassifier& classifier, TranslatedAnswers& answers, SEXP element,
                         cetype_t encoding, WcharScratch& scratch) {
  const auto* text = reinterpret_cast<const unsigned char*>(R_CHAR(element));
  std::uint32_t key;
  int length;
  if (encoding == CE_LATIN1) {
    key = LATIN1_KEY_TAG | text[0];
    length = 1;
  } else if (!utf8_first_key(text, &key, &length)) {
    const void* transient = vmaxget();
    const bool answer = classify_text<Class>(classifier, Rf_translateChar(element), scratch);
    vmaxset(transient);
    return answer;
  }
  CachedAnswer& slot = answers.slots[(key * 2654435761u) >> (32 - ANSWER_CACHE_BITS)];
  if (slot.key == key) return slot.answer != 0;
  const void* transient = vmaxget();
  const SEXP first = PROTECT(Rf_mkCharLenCE(reinterpret_cast<const char*>(text), length, encoding));
  const bool answer = classify_text<Class>(classifier, Rf_translateChar(first), scratch);
  UNPROTECT(1);
  vmaxset(transient);
  slot = CachedAnswer{key, answer ? 1u : 0u};
  return answer;
}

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
  TranslatedAnswers translated;
  for (CachedAnswer& slot : translated.slots) slot = CachedAnswer{EMPTY_SLOT_KEY, 0};
  // Text marked UTF-8 is read as it is stored in a UTF-8 session; any
  // other marked text is what R would translate.
  const bool utf8_native = locale_codeset_is_utf8();
  const SEXP* elements = ALTREP(x) ? nullptr : STRING_PTR_RO(x);
  // Where an element's text lies relative to the element: the same for all
  // elements, so that elements ahead can be fetched into the cache.
  const std::uintptr_t text_offset = reinterpret_cast<std::uintptr_t>(R_CHAR(STRING_ELT(x, 0))) -
                                     reinterpret_cast<std::uintptr_t>(STRING_ELT(x, 0));
  for (R_xlen_t i = 0; i < n; ++i) {
    if (elements != nullptr && i + PREFETCH_DISTANCE < n) {
      const auto ahead = reinterpret_cast<std::uintptr_t>(elements[i + PREFETCH_DISTANCE]);
      prefetch(ahead);
      prefetch(ahead + text_offset);
    }
    const SEXP element = elements != nullptr ? elements[i] : STRING_ELT(x, i);
    const cetype_t encoding = Rf_getCharCE(element);
    const char* text = R_CHAR(element);
    bool answer;
    if (encoding == CE_NATIVE || (encoding == CE_UTF8 && utf8_native)) {
      answer = classify_text<Class>(classifier, text, scratch);
    } else if (encoding == CE_BYTES) {
      answer = Class::holds(element_first_code(element, locale, scratch));
    } else if (static_cast<unsigned char>(text[0]) < 0x80) {
      answer = classifier.by_lead_byte[static_cast<unsigned char>(text[0])];
    } else {
      answer = classify_translated<Class>(classifier, translated, element, encoding, scratch);
    }
    cells[i] = answer ? 1 : 0;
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
