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
// library as before.
#ifndef INKMORPH_TEXT_CLASSIFIER_H
#define INKMORPH_TEXT_CLASSIFIER_H

#include <cstdint>

#include "boundary/ctype_locale.h"
#include "boundary/first_char.h"
#include "boundary/utf8_first_char.h"

// The per-call state of one class under the current locale.
struct TextClassifier {
  bool by_lead_byte[256];
  // Texts whose first byte is below this (128 or 256) are answered by
  // `by_lead_byte`.
  unsigned table_bytes;
  bool decode_utf8;
};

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
}

// Whether the first character of the NUL-terminated `text` is in the class.
template <class Class>
inline bool classify_text(const TextClassifier& classifier, const char* text,
                          WcharScratch& scratch) noexcept {
  const unsigned lead = static_cast<unsigned char>(text[0]);
  if (lead < classifier.table_bytes) return classifier.by_lead_byte[lead];
  std::uint32_t code;
  if (classifier.decode_utf8 && decode_utf8_first(text, code)) return Class::holds(code);
  return Class::holds(decode_first_char(text, scratch));
}

#endif
