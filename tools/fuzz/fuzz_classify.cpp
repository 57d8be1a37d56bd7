// libFuzzer target: the classifier's fast path (lead-byte table and answer
// cache) against a plain reference, over a sequence of texts classified in
// one call, so that the cache carries answers from text to text.
//
// The first byte of the input picks the locale (C.UTF-8, C, or an
// ISO-8859-1 one where installed); the rest is split at NUL bytes into
// texts, each classified twice (a miss, then a hit of the cache). Checked
// for five classes on every text:
// - classify_text() agrees with the class of first_char_code();
// - under UTF-8, both agree with the class of the reference decoder's first
//   character (U+FFFD for one that does not decode, 0 for an empty text);
// - nothing is read past a text's terminator (each is a heap copy).
#include <clocale>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "check.h"
#include "core/classify/char_classes.h"
#include "core/classify/text_classifier.h"
#include "reference_utf8.h"

namespace {

const char* const LOCALES[] = {"C.UTF-8", "C", "en_US.ISO-8859-1"};

std::uint32_t reference_first_code(const std::string& text) {
  if (text.empty()) return 0;
  const RefChar c = ref_decode(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return c.fault == RefFault::None ? c.code : REPLACEMENT_CODE;
}

template <class Class>
void check_class(const char* name, const std::vector<std::string>& texts, bool utf8) {
  WcharScratch scratch{};
  std::unique_ptr<TextClassifier> classifier(new TextClassifier);
  prepare_text_classifier<Class>(*classifier, scratch);
  const TextLocale locale = current_text_locale();
  for (int round = 0; round < 2; ++round) {
    for (const std::string& text : texts) {
      std::unique_ptr<char[]> copy(new char[text.size() + 1]);
      std::memcpy(copy.get(), text.c_str(), text.size() + 1);
      const bool fast = classify_text<Class>(*classifier, copy.get(), scratch);
      const bool plain = Class::holds(first_char_code(copy.get(), locale, scratch));
      FUZZ_CHECK(fast == plain, "%s: fast %d, plain %d, text of %zu bytes starting 0x%02X (round %d)", name,
                 fast, plain, text.size(), text.empty() ? 0 : static_cast<unsigned char>(text[0]), round);
      if (utf8) {
        const bool reference = Class::holds(reference_first_code(text));
        FUZZ_CHECK(fast == reference, "%s: fast %d, reference %d, text starting 0x%02X", name, fast,
                   reference, text.empty() ? 0 : static_cast<unsigned char>(text[0]));
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
    std::fprintf(stderr, "fuzz_classify: the C.UTF-8 locale is missing\n");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* locale = LOCALES[data[0] % 3];
  if (std::setlocale(LC_CTYPE, locale) == nullptr) locale = std::setlocale(LC_CTYPE, "C.UTF-8");
  const bool utf8 = current_text_locale().utf8;

  std::vector<std::string> texts;
  std::string current;
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == 0) {
      texts.push_back(current);
      current.clear();
    } else {
      current.push_back(static_cast<char>(data[i]));
    }
  }
  texts.push_back(current);

  check_class<char_class::Alpha>("alpha", texts, utf8);
  check_class<char_class::Print>("print", texts, utf8);
  check_class<char_class::Upper>("upper", texts, utf8);
  check_class<char_class::Punct>("punct", texts, utf8);
  check_class<char_class::Space>("space", texts, utf8);
  std::setlocale(LC_CTYPE, "C.UTF-8");
  return 0;
}
