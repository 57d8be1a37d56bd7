// The thirteen .Call entry points is_alnum() ... is_xdigit(): one body,
// differing only in the class, made from the list of classes. For each
// element of `x`, whether its first character is in the class, as a
// logical vector.
//
// The calling thread reads the elements through R's API, stretch by
// stretch: it answers those whose first byte is ASCII from a table at once
// and lists the others as plain text pointers with their kinds; the core
// classifies that list, in this thread or split among worker threads that
// touch nothing of R's. Between stretches the calling thread answers
// the elements that need R's translation and asks about an interrupt.
#include <cstdint>
#include <utility>

#include "core/classify/char_classes.h"
#include "core/classify/text_classifier.h"
#include "core/classify/text_items.h"
#include "core/threads/thread_policy.h"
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

// Elements read per stretch in the calling thread alone: their texts are
// still in the processor's cache when the core classifies them.
constexpr R_xlen_t SERIAL_STRETCH = R_xlen_t{1} << 12;
// With workers, longer stretches pay for starting them. The first one is
// short: the answers for translated text that the calling thread finds in
// it serve the workers in the stretches after it.
constexpr R_xlen_t FIRST_PARALLEL_STRETCH = R_xlen_t{1} << 14;
constexpr R_xlen_t PARALLEL_STRETCH = R_xlen_t{1} << 18;

// Fewer listed texts in a stretch than this are classified in the calling
// thread: starting the workers would cost more.
constexpr std::size_t MIN_SPLIT_ITEMS = 1u << 12;

// Elements between checks for a user interrupt (a power of two).
constexpr R_xlen_t INTERRUPT_INTERVAL = R_xlen_t{1} << 16;

// Elements fetched ahead while the stretch is read.
constexpr R_xlen_t HEADER_PREFETCH_DISTANCE = 64;

inline TextKind text_kind(cetype_t encoding, bool utf8_native) noexcept {
  switch (encoding) {
    case CE_NATIVE: return TextKind::Direct;
    case CE_UTF8: return utf8_native ? TextKind::Direct : TextKind::TranslatedUtf8;
    case CE_BYTES: return TextKind::Bytes;  // read as UTF-8, as element_first_code() reads them
    case CE_LATIN1: return TextKind::TranslatedLatin1;
    default: return TextKind::TranslatedUtf8;
  }
}

// Reads elements [begin, end): answers those whose first byte is ASCII
// (that byte is the same character in every encoding) from the table into
// `cells`, and lists the others in `items` with their kind. Returns how
// many it listed.
std::size_t read_stretch(SEXP x, const SEXP* elements, R_xlen_t begin, R_xlen_t end, bool utf8_native,
                         const TextClassifier& classifier, int* cells, TextItem* items) {
  std::size_t listed = 0;
  for (R_xlen_t i = begin; i < end; ++i) {
#if defined(__GNUC__) || defined(__clang__)
    if (elements != nullptr && i + HEADER_PREFETCH_DISTANCE < end) {
      // The element's header and the cache line after it, where a short
      // text usually lies: a hint, so no layout is relied on.
      const auto* ahead = reinterpret_cast<const char*>(elements[i + HEADER_PREFETCH_DISTANCE]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
    }
#endif
    const SEXP element = elements != nullptr ? elements[i] : STRING_ELT(x, i);
    const auto* text = reinterpret_cast<const unsigned char*>(R_CHAR(element));
    if (text[0] < 0x80) {
      cells[i] = classifier.by_lead_byte[text[0]];
    } else {
      items[listed++] = TextItem{text, static_cast<std::uint32_t>(i - begin),
                                 text_kind(Rf_getCharCE(element), utf8_native)};
    }
  }
  return listed;
}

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
template <class Class>
bool classify_translated(TextClassifier& classifier, TranslatedAnswers& answers, SEXP element,
                         WcharScratch& scratch) {
  const auto* text = reinterpret_cast<const unsigned char*>(R_CHAR(element));
  const cetype_t encoding = Rf_getCharCE(element);
  unsigned length;
  const std::uint32_t key = translated_key(text, encoding == CE_LATIN1, &length);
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

// Every frame below holds plain data only, so an R error (an interrupt,
// memory running out) may unwind through it.
template <class Class>
SEXP classify_vector(SEXP x) {
  require_character(x, "x");
  const Workers configured = configured_workers();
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
  clear_translated_answers(translated);
  // Text marked UTF-8 is read as it is stored in a UTF-8 session; any
  // other marked text is what R would translate.
  const bool utf8_native = locale_codeset_is_utf8();
  const SEXP* elements = ALTREP(x) ? nullptr : STRING_PTR_RO(x);
  // Workers take the texts of one stretch while this thread reads the
  // next; only a vector whose elements are at hand (not ALTREP, where
  // reading an element may raise) is shared out.
  const unsigned workers = n >= PARALLEL_MIN_LENGTH && elements != nullptr ? configured.count() : 0;
  const R_xlen_t longest = workers > 0 ? PARALLEL_STRETCH : SERIAL_STRETCH;
  const auto room = static_cast<std::size_t>(n < longest ? n : longest);
  // Two lists with workers (they read one while the next is filled), else one.
  TextItem* items = reinterpret_cast<TextItem*>(R_alloc(room, sizeof(TextItem)));
  TextItem* next_items = workers > 0 ? reinterpret_cast<TextItem*>(R_alloc(room, sizeof(TextItem))) : items;
  ClassificationInWorkers<Class> running;

  R_xlen_t since_check = 0;
  R_xlen_t begin = 0;
  const R_xlen_t first = workers > 0 ? FIRST_PARALLEL_STRETCH : longest;
  R_xlen_t end = n > first ? first : n;
  std::size_t count = read_stretch(x, elements, begin, end, utf8_native, classifier, cells, items);
  for (;;) {
    const bool shared = workers > 0 && count >= MIN_SPLIT_ITEMS;
    if (shared) {
      running.start(classifier, translated, items, count, cells + begin, workers);
    } else {
      classify_text_items<Class>(classifier, translated, items, count, cells + begin);
    }
    // The next stretch is read meanwhile. Nothing here may raise while the
    // workers run: the elements are at hand, and R_CHAR() and
    // Rf_getCharCE() raise nothing for them.
    const R_xlen_t next_begin = end;
    const R_xlen_t next_end = n - next_begin > longest ? next_begin + longest : n;
    std::size_t next_count = 0;
    if (next_begin < n) {
      next_count = read_stretch(x, elements, next_begin, next_end, utf8_native, classifier, cells, next_items);
    }
    if (shared) running.finish();
    for (R_xlen_t i = begin; i < end; ++i) {
      if (cells[i] != LEFT_FOR_CALLER) continue;
      const SEXP element = elements != nullptr ? elements[i] : STRING_ELT(x, i);
      cells[i] = classify_translated<Class>(classifier, translated, element, scratch) ? 1 : 0;
    }
    since_check += end - begin;
    if (since_check >= INTERRUPT_INTERVAL) {
      since_check = 0;
      R_CheckUserInterrupt();
    }
    if (next_begin >= n) break;
    begin = next_begin;
    end = next_end;
    count = next_count;
    std::swap(items, next_items);
  }
  UNPROTECT(1);
  return result;
}

}  // namespace

#define INKMORPH_DEFINE_PREDICATE(name, Type) \
  SEXP is_##name(SEXP x) { return classify_vector<char_class::Type>(x); }
INKMORPH_CHAR_CLASSES(INKMORPH_DEFINE_PREDICATE)
#undef INKMORPH_DEFINE_PREDICATE
