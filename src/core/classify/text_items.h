// Classifying many texts that the caller has already located: an array of
// plain pointers to NUL-terminated texts with the kind of each, so that
// the work, in one thread or split among worker threads, reads nothing but
// that memory. Texts whose answer needs a translation that only the caller
// can make are left to it, marked LEFT_FOR_CALLER. Plain C++17, no R
// headers.
#ifndef INKMORPH_TEXT_ITEMS_H
#define INKMORPH_TEXT_ITEMS_H

#include <cstddef>
#include <cstdint>

#include "core/classify/text_classifier.h"
#include "core/threads/worker_threads.h"
#include "core/utf8/utf8.h"

// How a text is read. Any text whose first byte is ASCII may be given as
// Direct: that byte is the same character in every encoding.
enum class TextKind : std::uint8_t {
  Direct,            // in the locale's encoding (or UTF-8 in a UTF-8 locale)
  Bytes,             // bytes, read as UTF-8
  TranslatedUtf8,    // UTF-8 that the caller translates to the locale's encoding
  TranslatedLatin1,  // Latin-1 that the caller translates likewise
};

// A cell that was left for the caller: neither 0 nor 1.
constexpr int LEFT_FOR_CALLER = 2;

// Answers for translated texts, keyed by the bytes of their first
// character in their own encoding: the first character of a translation is
// the translation of the first character, so a caller translates each
// distinct one once. A Latin-1 key is its byte above a tag that no UTF-8
// key has: a UTF-8 key's top byte is zero unless its two bytes below are
// not, and a Latin-1 key's are.
constexpr std::uint32_t LATIN1_KEY_TAG = 0x01000000u;

// A cached answer that says: translate the whole text. Its key is a UTF-8
// lead byte with bytes that do not make a character with it.
constexpr std::uint32_t TRANSLATE_WHOLE = 2;

struct TranslatedAnswers {
  CachedAnswer slots[ANSWER_CACHE_SLOTS];
};

inline void clear_translated_answers(TranslatedAnswers& answers) noexcept {
  for (CachedAnswer& slot : answers.slots) slot = CachedAnswer{EMPTY_SLOT_KEY, 0};
}

// The key of a translated text's first character and its length in bytes.
inline std::uint32_t translated_key(const unsigned char* text, bool latin1, unsigned* length) noexcept {
  if (latin1) {
    *length = 1;
    return LATIN1_KEY_TAG | text[0];
  }
  *length = utf8_length(text[0]);
  return *length != 0 ? leading_bytes(text) & KEY_MASK[*length] : UNCACHED_KEY;
}

inline std::uint32_t translated_slot(std::uint32_t key) noexcept {
  return (key * 2654435761u) >> (32 - ANSWER_CACHE_BITS);
}

// One text to classify and the cell its answer goes to.
struct TextItem {
  const unsigned char* text;
  std::uint32_t cell;  // index into the caller's cells
  TextKind kind;
};

// Texts fetched ahead into the processor's cache: a long array of
// distinct texts is a walk through memory that it cannot predict.
constexpr std::size_t ITEM_PREFETCH_DISTANCE = 16;

// Classifies items[0 .. count): cells[item.cell] is 1 or 0, or
// LEFT_FOR_CALLER for a translated text whose answer `translated` does not
// hold yet.
template <class Class>
void classify_text_items(TextClassifier& classifier, const TranslatedAnswers& translated, const TextItem* items,
                         std::size_t count, int* cells) noexcept {
  WcharScratch scratch{};
  for (std::size_t i = 0; i < count; ++i) {
#if defined(__GNUC__) || defined(__clang__)
    if (i + ITEM_PREFETCH_DISTANCE < count) __builtin_prefetch(items[i + ITEM_PREFETCH_DISTANCE].text);
#endif
    const TextItem& item = items[i];
    const unsigned char* text = item.text;
    int cell;
    if (text[0] < 0x80) {
      cell = classifier.by_lead_byte[text[0]];
    } else {
      switch (item.kind) {
        case TextKind::Direct:
          cell = classify_text<Class>(classifier, reinterpret_cast<const char*>(text), scratch);
          break;
        case TextKind::Bytes: {
          std::uint32_t code = REPLACEMENT_CODE;
          utf8_first_code(reinterpret_cast<const char*>(text), code);
          cell = Class::holds(code);
          break;
        }
        default: {
          unsigned length;
          const std::uint32_t key = translated_key(text, item.kind == TextKind::TranslatedLatin1, &length);
          const CachedAnswer& slot = translated.slots[translated_slot(key)];
          cell = key != UNCACHED_KEY && slot.key == key && slot.answer != TRANSLATE_WHOLE
                     ? static_cast<int>(slot.answer)
                     : LEFT_FOR_CALLER;
        }
      }
    }
    cells[item.cell] = cell;
  }
}

template <class Class>
struct TextItemsWork {
  const TextClassifier* prepared;  // copied by each part, whose answer cache it fills
  const TranslatedAnswers* translated;
  const TextItem* items;
  std::size_t count;
  int* cells;
  unsigned parts;
};

template <class Class>
void classify_text_items_part(void* context, unsigned k) {
  const auto& work = *static_cast<const TextItemsWork<Class>*>(context);
  TextClassifier classifier = *work.prepared;
  const std::size_t from = work.count * k / work.parts;
  const std::size_t to = work.count * (k + 1) / work.parts;
  classify_text_items<Class>(classifier, *work.translated, work.items + from, to - from, work.cells);
}

// Classification split among worker threads that run while the calling
// thread does other work (reads the next stretch of texts): start() hands each
// part to a thread of its own, finish() waits for them all, running in the
// calling thread any part whose thread could not be started. Between the
// two, nothing that the work reads may change, and no two items may share
// a cell. finish() must be called before the object goes; it is called
// again harmlessly.
template <class Class>
class ClassificationInWorkers {
 public:
  void start(const TextClassifier& prepared, const TranslatedAnswers& translated, const TextItem* items,
             std::size_t count, int* cells, unsigned workers) noexcept {
    parts_ = workers < 1 ? 1 : workers > MAX_PARTS ? MAX_PARTS : workers;
    work_ = TextItemsWork<Class>{&prepared, &translated, items, count, cells, parts_};
    for (unsigned k = 0; k < parts_; ++k) {
      runs_[k] = Run{&work_, k};
      started_[k] = start_worker_thread(&threads_[k], &ClassificationInWorkers::run, &runs_[k]);
    }
  }
  void finish() noexcept {
    for (unsigned k = 0; k < parts_; ++k) {
      if (started_[k]) {
        join_worker_thread(threads_[k]);
      } else {
        classify_text_items_part<Class>(&work_, k);
      }
    }
    parts_ = 0;
  }

 private:
  struct Run {
    TextItemsWork<Class>* work;
    unsigned k;
  };
  static void* run(void* arg) {
    const Run* r = static_cast<const Run*>(arg);
    classify_text_items_part<Class>(r->work, r->k);
    return nullptr;
  }
  TextItemsWork<Class> work_{};
  unsigned parts_ = 0;
  Run runs_[MAX_PARTS];
  WorkerThread threads_[MAX_PARTS];
  bool started_[MAX_PARTS] = {};
};

#endif
