#include "core/convert/unmapped_scan.h"

#include <cstdlib>

#include "core/table/fast_lookup.h"

namespace {

constexpr std::uint32_t PAGE_SIZE = 1u << UNMAPPED_PAGE_BITS;

// Counts the first occurrence or a repeat of `code`. False when memory
// ran out (the summary is left as it was).
bool record(UnmappedSummary* summary, std::uint32_t code, const UnmappedCursor& at) {
  std::uint32_t*& page = summary->pages[code >> UNMAPPED_PAGE_BITS];
  if (page == nullptr) {
    page = static_cast<std::uint32_t*>(std::calloc(PAGE_SIZE, sizeof(std::uint32_t)));
    if (page == nullptr) return false;
  }
  std::uint32_t& slot = page[code & (PAGE_SIZE - 1)];
  if (slot != 0) {
    ++summary->entries[slot - 1].count;
    return true;
  }
  if (summary->size == summary->capacity) {
    const std::size_t grown = summary->capacity == 0 ? 64 : summary->capacity * 2;
    void* bigger = std::realloc(summary->entries, grown * sizeof(UnmappedEntry));
    if (bigger == nullptr) return false;
    summary->entries = static_cast<UnmappedEntry*>(bigger);
    summary->capacity = grown;
  }
  summary->entries[summary->size] = {code, 1, at.element, at.characters + 1, at.offset + 1,
                                     at.line_feeds + 1};
  slot = static_cast<std::uint32_t>(++summary->size);
  return true;
}

}  // namespace

void unmapped_init(UnmappedSummary* summary) noexcept {
  summary->entries = nullptr;
  summary->size = 0;
  summary->capacity = 0;
  for (auto& page : summary->pages) page = nullptr;
}

void unmapped_release(UnmappedSummary* summary) noexcept {
  std::free(summary->entries);
  for (auto& page : summary->pages) std::free(page);
  unmapped_init(summary);
}

UnmappedStep unmapped_step(UnmappedSummary* summary, UnmappedCursor& cursor, const unsigned char* in,
                           std::size_t n, bool at_end) noexcept {
  UnmappedStep step{};
  step.status = UnmappedStatus::Done;
  std::size_t i = 0;
  while (i < n) {
    const unsigned char byte = in[i];
    if (byte < 0x80) {
      // ASCII: always mapped or copied as itself, never reported.
      cursor.line_feeds += byte == '\n';
      ++cursor.characters;
      ++cursor.offset;
      ++i;
      continue;
    }
    const Utf8Char decoded = utf8_decode(in + i, n - i, at_end, &step.error);
    if (decoded.status == DecodeStatus::NeedMore) {
      step.status = UnmappedStatus::NeedInput;
      break;
    }
    if (decoded.status == DecodeStatus::Invalid) {
      step.status = UnmappedStatus::Invalid;
      step.error_offset = cursor.offset;
      step.error_line = cursor.line_feeds + 1;
      break;
    }
    const std::uint32_t code = decoded.code;
    const std::size_t length = decoded.length;
    if (latex_fast_find(code) == LATEX_NOT_FOUND && !record(summary, code, cursor)) {
      step.status = UnmappedStatus::OutOfMemory;
      break;
    }
    ++cursor.characters;
    cursor.offset += length;
    i += length;
  }
  step.consumed = i;
  return step;
}
