/*
 * Collects distinct code points from UTF-8 blocks into a growing array, with a bitmap to tell
 * repeats. A set has to be initialised before its first step; the caller then passes each block
 * with the same set and cursor, putting unconsumed bytes in front of the next block.
 */
#include "core/requirements/text_codes.h"

#include <cstdlib>

namespace {

// Codes below 0x300 wrap round to huge unsigned values, so one comparison checks both ends: 0x36F
// gives 0x6F and passes, 0x370 gives 0x70 and fails.
bool is_stacking_mark(std::uint32_t code) { return code - 0x300u < 0x70u; }

// Adds `code` unless it was seen. False when memory ran out.
bool record(TextCodes* set, std::uint32_t code) {
  if (set->seen == nullptr) {
    set->seen = static_cast<std::uint64_t*>(std::calloc(TEXT_CODES_WORDS, sizeof(std::uint64_t)));
    if (set->seen == nullptr) return false;
  }
  // U+00E9 (233) is bit 41 of word 3. Codes must stay below 0x110000 to fit the bitmap.
  std::uint64_t& word = set->seen[code >> 6];
  const std::uint64_t bit = std::uint64_t{1} << (code & 63u);
  if (word & bit) return true;
  if (set->size == set->capacity) {
    const std::size_t grown = set->capacity == 0 ? 256 : set->capacity * 2;
    void* bigger = std::realloc(set->codes, grown * sizeof(std::uint32_t));
    // The old array is still valid and owned by the set here, and the bit is not yet set.
    if (bigger == nullptr) return false;
    set->codes = static_cast<std::uint32_t*>(bigger);
    set->capacity = grown;
  }
  set->codes[set->size++] = code;
  word |= bit;
  return true;
}

}  // namespace

void text_codes_init(TextCodes* set) noexcept {
  set->codes = nullptr;
  set->size = 0;
  set->capacity = 0;
  set->seen = nullptr;
  set->stacked_marks = false;
  set->after_mark = false;
}

void text_codes_release(TextCodes* set) noexcept {
  std::free(set->codes);
  std::free(set->seen);
  text_codes_init(set);
}

TextCodesStep text_codes_step(TextCodes* set, TextCodesCursor& cursor, const unsigned char* in, std::size_t n,
                              bool at_end) noexcept {
  TextCodesStep step{};
  step.status = TextCodesStatus::Done;
  std::size_t i = 0;
  while (i < n) {
    const Utf8Char decoded = utf8_decode(in + i, n - i, at_end, &step.error);
    if (decoded.status == DecodeStatus::NeedMore) {
      step.status = TextCodesStatus::NeedInput;
      break;
    }
    if (decoded.status == DecodeStatus::Invalid) {
      step.status = TextCodesStatus::Invalid;
      step.error_offset = cursor.offset;
      step.error_line = cursor.line_feeds + 1;
      break;
    }
    const std::uint32_t code = decoded.code;
    if (code != 0) {
      const bool mark = is_stacking_mark(code);
      // Tested before after_mark is overwritten; as that flag lives in the set, a pair split
      // between two blocks counts too.
      set->stacked_marks |= mark && set->after_mark;
      set->after_mark = mark;
      if (!record(set, code)) {
        step.status = TextCodesStatus::OutOfMemory;
        break;
      }
    }
    cursor.line_feeds += code == '\n';
    cursor.offset += decoded.length;
    i += decoded.length;
  }
  step.consumed = i;
  return step;
}

bool text_is_utf8(const unsigned char* in, std::size_t n) noexcept {
  Utf8Error error;
  for (std::size_t i = 0; i < n;) {
    const Utf8Char decoded = utf8_decode(in + i, n - i, true, &error);
    if (decoded.status != DecodeStatus::Ok) return false;
    i += decoded.length;
  }
  return true;
}
