// The thirteen .Call entry points is_alnum() ... is_xdigit(): one body,
// differing only in the class. For each element of `x`, whether its first
// character is in the class, as a logical vector.
#include <cstdint>

#include "core/classify/char_classes.h"
#include "core/classify/text_classifier.h"
#include "core/threads/worker_threads.h"
#include "core/utf8/utf8.h"
#include "r/arguments.h"
#include "r/entry.h"
#include "r/strings.h"
#include "r/threads.h"

namespace {

// Below this length the per-call table costs more than it saves, and each
// element is decoded by element_first_code() alone. Both ways give the same
// answers; the tests hold them against each other.
constexpr R_xlen_t FAST_PATH_MIN_LENGTH = 64;

// Elements fetched ahead into the processor's cache: a long vector of
// distinct strings is a walk through memory that the processor cannot
// predict. The text of an element is fetched this far ahead, and the
// header of one whose first byte is not ASCII half as far.
constexpr R_xlen_t TEXT_PREFETCH_DISTANCE = 32;
constexpr R_xlen_t HEADER_PREFETCH_DISTANCE = 16;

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
// UTF-8 key has: a UTF-8 key's top byte is zero unless its two bytes below
// are not, and a Latin-1 key's are.
constexpr std::uint32_t LATIN1_KEY_TAG = 0x01000000u;

struct TranslatedAnswers {
  CachedAnswer slots[ANSWER_CACHE_SLOTS];
};

// A cached answer that says: translate the whole element, as R would. Its
// key is a UTF-8 lead byte with bytes that do not make a character with it.
constexpr std::uint32_t TRANSLATE_WHOLE = 2;

// Whether the `length` bytes of `key`, taken from `text`, are one UTF-8
// character. The continuation bytes are looked at first, so that the
// decoder never reads past a terminator.
inline bool whole_utf8_character(const unsigned char* text, std::uint32_t key, unsigned length) noexcept {
  for (unsigned i = 1; i < length; ++i) {
    if (((key >> (8 * i)) & 0xC0u) != 0x80u) return false;
  }
  Utf8Error error;
  return utf8_decode(text, length, true, &error).status == DecodeStatus::Ok;
}

// Whether the first character of `element`, whose text R translates to the
// native encoding, is in the class: from the cache, or by translating the
// character alone. Its lead byte `text[0]` is not ASCII (an ASCII byte is
// itself in every native encoding and is answered by the classifier's
// table). The key is the lead byte and the bytes that its UTF-8 length
// takes, whatever they are, so that a hit costs no decoding; whether they
// are a character is found once, when the key is first seen.
// The key of such an element's first character and its length in bytes.
inline std::uint32_t translated_key(const unsigned char* text, cetype_t encoding, unsigned* length) noexcept {
  if (encoding == CE_LATIN1) {
    *length = 1;
    return LATIN1_KEY_TAG | text[0];
  }
  *length = utf8_length(text[0]);
  return *length != 0 ? leading_bytes(text) & KEY_MASK[*length] : UNCACHED_KEY;
}

inline std::uint32_t translated_slot(std::uint32_t key) noexcept {
  return (key * 2654435761u) >> (32 - ANSWER_CACHE_BITS);
}

template <class Class>
bool classify_translated(TextClassifier& classifier, TranslatedAnswers& answers, SEXP element,
                         const unsigned char* text, cetype_t encoding, WcharScratch& scratch) {
  unsigned length;
  const std::uint32_t key = translated_key(text, encoding, &length);
  CachedAnswer& slot = answers.slots[translated_slot(key)];
  std::uint32_t answer = TRANSLATE_WHOLE;
  if (key != UNCACHED_KEY && slot.key == key) {
    answer = slot.answer;
  } else if (key != UNCACHED_KEY) {
    if (encoding == CE_LATIN1 || whole_utf8_character(text, key, length)) {
      const void* transient = vmaxget();
      const SEXP first = PROTECT(Rf_mkCharLenCE(reinterpret_cast<const char*>(text), static_cast<int>(length),
                                                encoding));
      answer = classify_text<Class>(classifier, Rf_translateChar(first), scratch) ? 1u : 0u;
      UNPROTECT(1);
      vmaxset(transient);
    }
    slot = CachedAnswer{key, answer};
  }
  if (answer != TRANSLATE_WHOLE) return answer != 0;
  // Not a whole UTF-8 character: the element is translated whole.
  const void* transient = vmaxget();
  const bool whole = classify_text<Class>(classifier, Rf_translateChar(element), scratch);
  vmaxset(transient);
  return whole;
}

// Where the text of every element lies relative to the element, or 0 when
// R_CHAR() must be asked for each. R keeps a CHARSXP's bytes at a fixed
// offset behind its header (a CHARSXP is never ALTREP); the offset is read
// from R_CHAR() on the first and last elements and R's two shared strings,
// and used only when all four agree. Reading the text this way touches
// only the memory of the text: R_CHAR() also reads the header to check the
// type, and in a long vector of distinct strings that is a second cache
// miss per element, which an ASCII first byte never needs.
std::uintptr_t shared_text_offset(const SEXP* elements, R_xlen_t n) {
  if (elements == nullptr || n == 0) return 0;
  const auto offset_of = [](SEXP s) {
    return reinterpret_cast<std::uintptr_t>(R_CHAR(s)) - reinterpret_cast<std::uintptr_t>(s);
  };
  const std::uintptr_t offset = offset_of(elements[0]);
  if (offset == 0 || offset_of(elements[n - 1]) != offset || offset_of(NA_STRING) != offset ||
      offset_of(R_BlankString) != offset) {
    return 0;
  }
  return offset;
}

// Long vectors are classified in stretches of STRETCH elements, each split
// among the calling thread and worker threads; between stretches, with
// every worker gone, the calling thread answers the elements that need R's
// translation and asks about an interrupt. The workers read the vector's
// memory and nothing else of R's.
// The first stretch is short: the answers for translated text that the
// calling thread finds in it serve the workers in the stretches after it.
constexpr R_xlen_t PARALLEL_MIN_LENGTH = R_xlen_t{1} << 16;
constexpr R_xlen_t FIRST_STRETCH = R_xlen_t{1} << 14;
constexpr R_xlen_t STRETCH = R_xlen_t{1} << 20;
// A cell that a worker left for the calling thread: not 0 or 1.
constexpr int LEFT_FOR_CALLER = 2;

template <class Class>
struct StretchWork {
  const SEXP* elements;
  std::uintptr_t text_offset;
  int* cells;
  R_xlen_t begin;
  R_xlen_t end;
  unsigned parts;
  bool utf8_native;
  const TextClassifier* prepared;  // copied by each part, whose answer cache it fills
  const TranslatedAnswers* translated;  // read only: what the calling thread found so far
};

// One part of a stretch: every element that needs no translation, the
// others marked LEFT_FOR_CALLER.
template <class Class>
void classify_part(void* context, unsigned k) {
  const auto& work = *static_cast<const StretchWork<Class>*>(context);
  TextClassifier classifier = *work.prepared;
  WcharScratch scratch{};
  const R_xlen_t size = work.end - work.begin;
  const R_xlen_t from = work.begin + size * k / work.parts;
  const R_xlen_t to = work.begin + size * (k + 1) / work.parts;
  for (R_xlen_t i = from; i < to; ++i) {
    if (i + TEXT_PREFETCH_DISTANCE < to) {
      prefetch(reinterpret_cast<std::uintptr_t>(work.elements[i + TEXT_PREFETCH_DISTANCE]) + work.text_offset);
    }
    if (i + HEADER_PREFETCH_DISTANCE < to) {
      const SEXP ahead = work.elements[i + HEADER_PREFETCH_DISTANCE];
      if (reinterpret_cast<const unsigned char*>(reinterpret_cast<std::uintptr_t>(ahead) + work.text_offset)[0] >=
          0x80) {
        prefetch(reinterpret_cast<std::uintptr_t>(ahead));
      }
    }
    const SEXP element = work.elements[i];
    const auto* text = reinterpret_cast<const unsigned char*>(reinterpret_cast<std::uintptr_t>(element) +
                                                              work.text_offset);
    int cell;
    if (text[0] < 0x80) {
      cell = classifier.by_lead_byte[text[0]];
    } else {
      const cetype_t encoding = Rf_getCharCE(element);
      if (encoding == CE_NATIVE || (encoding == CE_UTF8 && work.utf8_native)) {
        cell = classify_text<Class>(classifier, reinterpret_cast<const char*>(text), scratch);
      } else if (encoding == CE_BYTES) {
        // "bytes" are read as UTF-8, as element_first_code() reads them.
        std::uint32_t code = REPLACEMENT_CODE;
        utf8_first_code(reinterpret_cast<const char*>(text), code);
        cell = Class::holds(code);
      } else {
        // Answered from what the calling thread has translated before, if
        // it has; else left to it.
        unsigned length;
        const std::uint32_t key = translated_key(text, encoding, &length);
        const CachedAnswer& slot = work.translated->slots[translated_slot(key)];
        cell = key != UNCACHED_KEY && slot.key == key && slot.answer != TRANSLATE_WHOLE
                   ? static_cast<int>(slot.answer)
                   : LEFT_FOR_CALLER;
      }
    }
    work.cells[i] = cell;
  }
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
  const std::uintptr_t text_offset = shared_text_offset(elements, n);
  const auto text_of = [text_offset](SEXP element) {
    return text_offset != 0 ? reinterpret_cast<const unsigned char*>(
                                  reinterpret_cast<std::uintptr_t>(element) + text_offset)
                            : reinterpret_cast<const unsigned char*>(R_CHAR(element));
  };

  const unsigned workers = text_offset != 0 && n >= PARALLEL_MIN_LENGTH ? configured_threads() : 0;
  if (workers > 0) {
    for (R_xlen_t begin = 0; begin < n;) {
      const R_xlen_t stretch = begin == 0 ? FIRST_STRETCH : STRETCH;
      const R_xlen_t end = n - begin > stretch ? begin + stretch : n;
      StretchWork<Class> work{elements, text_offset, cells, begin, end, workers + 1, utf8_native, &classifier,
                              &translated};
      run_parts(workers + 1, &classify_part<Class>, &work);
      for (R_xlen_t i = begin; i < end; ++i) {
        if (cells[i] != LEFT_FOR_CALLER) continue;
        const SEXP element = elements[i];
        cells[i] = classify_translated<Class>(classifier, translated, element, text_of(element),
                                              Rf_getCharCE(element), scratch)
                       ? 1
                       : 0;
      }
      R_CheckUserInterrupt();
      begin = end;
    }
    UNPROTECT(1);
    return result;
  }

  for (R_xlen_t i = 0; i < n; ++i) {
    // Two stages ahead: the text of a far element is fetched into the
    // cache; by the time the loop is nearer, its first byte is there, and
    // only an element whose first byte is not ASCII (the one that needs
    // its encoding mark) has its header fetched too.
    if (text_offset != 0) {
      if (i + TEXT_PREFETCH_DISTANCE < n) {
        prefetch(reinterpret_cast<std::uintptr_t>(elements[i + TEXT_PREFETCH_DISTANCE]) + text_offset);
      }
      if (i + HEADER_PREFETCH_DISTANCE < n) {
        const SEXP ahead = elements[i + HEADER_PREFETCH_DISTANCE];
        if (text_of(ahead)[0] >= 0x80) prefetch(reinterpret_cast<std::uintptr_t>(ahead));
      }
    }
    const SEXP element = elements != nullptr ? elements[i] : STRING_ELT(x, i);
    const unsigned char* text = text_of(element);
    const unsigned lead = text[0];
    bool answer;
    if (lead < 0x80) {
      // That character itself in every encoding R marks and in every
      // locale encoding, "bytes" read as UTF-8 included.
      answer = classifier.by_lead_byte[lead];
    } else {
      const cetype_t encoding = Rf_getCharCE(element);
      if (encoding == CE_NATIVE || (encoding == CE_UTF8 && utf8_native)) {
        answer = classify_text<Class>(classifier, reinterpret_cast<const char*>(text), scratch);
      } else if (encoding == CE_BYTES) {
        answer = Class::holds(element_first_code(element, locale, scratch));
      } else {
        answer = classify_translated<Class>(classifier, translated, element, text, encoding, scratch);
      }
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
