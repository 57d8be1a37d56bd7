// Classifying the first characters of many texts under one locale. The
// answers are exactly those of first_char_code() followed by the class
// test; only the work per text is smaller. Plain C++17, no R headers.
//
// Two facts make the shortcuts exact. A byte below 0x80 at the start of a
// text is a character of its own in every locale encoding that the C
// library supports, whatever follows it, and so is every byte in a
// single-byte encoding: the answer then depends on the first byte alone.
// And in a UTF-8 locale the strict decoder decides: the answer depends on
// the bytes of the first character alone. Within a call the locale does not
// change, so such answers are kept in a cache keyed by those bytes. A text
// whose first bytes are anything else is decoded every time.
//
// Looking the key up in the cache costs no branch that depends on the
// script of the text, which matters for vectors that mix scripts.
#ifndef INKMORPH_TEXT_CLASSIFIER_H
#define INKMORPH_TEXT_CLASSIFIER_H

#include <cstdint>

#include "core/utf8/locale_text.h"

// Slots of the answer cache (a power of two) and the bits that index it.
constexpr unsigned ANSWER_CACHE_BITS = 10;
constexpr unsigned ANSWER_CACHE_SLOTS = 1u << ANSWER_CACHE_BITS;

// Marks an empty slot, and the key of a text that is never cached. Neither
// can be the bytes of a character: a key's last byte of four is a UTF-8
// continuation byte (0x80-0xBF), and shorter keys leave the top byte zero.
constexpr std::uint32_t EMPTY_SLOT_KEY = 0xFFFFFFFFu;
constexpr std::uint32_t UNCACHED_KEY = 0xFFFFFFFEu;

struct CachedAnswer {
  std::uint32_t key;
  std::uint32_t answer;
};

// The per-call state of one class under the current locale.
struct TextClassifier {
  // Answers for texts whose first byte is below `table_bytes` (128, or 256
  // in a single-byte encoding).
  bool by_lead_byte[256];
  unsigned table_bytes;
  TextLocale locale;
  // For each first byte: how many bytes of the text decide its answer (1 to
  // 4), or 0 when only the C library can tell.
  unsigned char key_bytes[256];
  CachedAnswer cache[ANSWER_CACHE_SLOTS];
};

// How many bytes a UTF-8 character with this first byte has, 0 for a byte
// that starts none.
constexpr unsigned char utf8_length(unsigned byte) noexcept {
  return byte < 0x80 ? 1 : byte < 0xC2 ? 0 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : byte < 0xF5 ? 4 : 0;
}

// The first four bytes of the NUL-terminated text at `p`, the first in the
// lowest byte, or fewer with zeros after the terminator: each pointer step
// is taken only past a byte that is not the terminator, so nothing beyond
// the text is read.
inline std::uint32_t leading_bytes(const unsigned char* p) noexcept {
  const std::uint32_t b0 = p[0];
  p += (b0 != 0);
  const std::uint32_t b1 = *p;
  p += (b1 != 0);
  const std::uint32_t b2 = *p;
  p += (b2 != 0);
  const std::uint32_t b3 = *p;
  return b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
}

// The lowest `n` bytes of a key (n from 0 to 4).
constexpr std::uint32_t KEY_MASK[5] = {0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF};

// Reads the locale and fills the table, decoding in the call's `scratch`.
template <class Class>
void prepare_text_classifier(TextClassifier& classifier, WcharScratch& scratch) noexcept {
  classifier.locale = current_text_locale();
  classifier.table_bytes = classifier.locale.single_byte ? 256 : 128;
  char text[2] = {0, 0};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const bool in_table = byte < classifier.table_bytes;
    if (in_table) {
      text[0] = static_cast<char>(byte);
      classifier.by_lead_byte[byte] = Class::holds(first_char_code(text, classifier.locale, scratch));
    } else {
      classifier.by_lead_byte[byte] = false;  // never read
    }
    classifier.key_bytes[byte] = in_table ? 1 : classifier.locale.utf8 ? utf8_length(byte) : 0;
  }
  for (CachedAnswer& slot : classifier.cache) slot = CachedAnswer{EMPTY_SLOT_KEY, 0};
}

// The answer when the cache does not hold the key: from the table or from
// the decoding, cached where the key holds every byte that decides.
template <class Class>
bool classify_uncached(TextClassifier& classifier, const char* text, std::uint32_t key,
                       CachedAnswer& slot, WcharScratch& scratch) noexcept {
  const unsigned lead = static_cast<unsigned char>(text[0]);
  bool answer;
  std::uint32_t code;
  if (lead < classifier.table_bytes) {
    answer = classifier.by_lead_byte[lead];
  } else if (key != UNCACHED_KEY && utf8_first_code(text, code)) {
    answer = Class::holds(code);
  } else {
    return Class::holds(first_char_code(text, classifier.locale, scratch));
  }
  slot = CachedAnswer{key, answer ? 1u : 0u};
  return answer;
}

// Whether the first character of the NUL-terminated `text` is in the class.
template <class Class>
inline bool classify_text(TextClassifier& classifier, const char* text,
                          WcharScratch& scratch) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const std::uint32_t bytes = leading_bytes(p);
  static constexpr std::uint32_t KEY_FILL[5] = {UNCACHED_KEY, 0, 0, 0, 0};
  const unsigned length = classifier.key_bytes[p[0]];
  const std::uint32_t key = (bytes & KEY_MASK[length]) | KEY_FILL[length];

  // Fibonacci hashing spreads neighbouring keys over the slots.
  CachedAnswer& slot = classifier.cache[(key * 2654435761u) >> (32 - ANSWER_CACHE_BITS)];
  if (slot.key == key) return slot.answer != 0;
  return classify_uncached<Class>(classifier, text, key, slot, scratch);
}

#endif
