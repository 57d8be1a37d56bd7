// Classifying the first characters of many texts under one locale. The
// answers are exactly those of decode_first_char() followed by the class
// test; only the work per text is smaller. Plain C++17, no R headers.
//
// Two facts of every locale encoding that the C library supports make the
// shortcuts exact. A byte below 0x80 at the start of a text is a character
// of its own, whatever follows it; so is every byte in a single-byte
// encoding. The answer for such a text therefore depends on its first byte
// alone and is looked up in a table, filled once per call by decoding each
// byte as a one-byte text. And where the C library decodes UTF-8 to code
// points, a well-formed UTF-8 character decodes to its code point, which
// decode_utf8_first() computes inline; any other text goes to the C
// library as before. Within a call the locale does not change, so the
// answer for a code beyond ASCII is kept in a small cache, which spares the
// C library's classifier for the characters that recur in a vector.
#ifndef INKMORPH_TEXT_CLASSIFIER_H
#define INKMORPH_TEXT_CLASSIFIER_H

#include <cstdint>

#include "boundary/ctype_locale.h"
#include "boundary/first_char.h"
#include "boundary/utf8_first_char.h"

// Slots of the cache of answers for codes beyond ASCII (a power of two).
constexpr unsigned CODE_CACHE_SLOTS = 256;

// One cached answer. `code` 0 marks an empty slot: code 0 always comes from
// an empty text, which the lead-byte table answers.
struct CachedAnswer {
  std::uint32_t code;
  bool answer;
};

// The per-call state of one class under the current locale.
struct TextClassifier {
  bool by_lead_byte[256];
  // Texts whose first byte is below this (128 or 256) are answered by
  // `by_lead_byte`.
  unsigned table_bytes;
  bool decode_utf8;
  CachedAnswer cache[CODE_CACHE_SLOTS];
};

inline unsigned code_cache_slot(std::uint32_t code) noexcept {
  // Fibonacci hashing: neighbouring code points land in different slots.
  return static_cast<unsigned>((code * 2654435761u) >> 24) & (CODE_CACHE_SLOTS - 1);
}

// The class's answer for `code`, from the cache or from the classifier.
template <class Class>
inline bool cached_answer(TextClassifier& classifier, std::uint32_t code) noexcept {
  CachedAnswer& slot = classifier.cache[code_cache_slot(code)];
  if (slot.code != code) {
    slot.code = code;
    slot.answer = Class::holds(code);
  }
  return slot.answer;
}

// Reads the locale and fills the table, decoding in the call's `scratch`.
template <class Class>
void prepare_text_classifier(TextClassifier& classifier, WcharScratch& scratch) noexcept {
  classifier.decode_utf8 = ctype_decodes_utf8_to_code_points();
  classifier.table_bytes = ctype_is_single_byte() ? 256 : 128;
  char text[2] = {0, 0};
  for (unsigned byte = 0; byte < classifier.table_bytes; ++byte) {
    text[0] = static_cast<char>(byte);
    classifier.by_lead_byte[byte] = Class::holds(decode_first_char(text, scratch));
  }
  for (unsigned byte = classifier.table_bytes; byte < 256; ++byte) {
    classifier.by_lead_byte[byte] = false;  // never read
  }
  for (CachedAnswer& slot : classifier.cache) slot = CachedAnswer{0, false};
}

// Whether the first character of the NUL-terminated `text` is in the class.
template <class Class>
inline bool classify_text(TextClassifier& classifier, const char* text,
                          WcharScratch& scratch) noexcept {
  const unsigned lead = static_cast<unsigned char>(text[0]);
  if (lead < classifier.table_bytes) return classifier.by_lead_byte[lead];
  std::uint32_t code;
  if (!(classifier.decode_utf8 && decode_utf8_first(text, code))) {
    code = decode_first_char(text, scratch);
  }
  // A code of 0 from a non-empty text (a C library that decodes some lead
  // byte to NUL) must not meet the empty-slot mark.
  if (code == 0) return Class::holds(0);
  return cached_answer<Class>(classifier, code);
}

#endif
