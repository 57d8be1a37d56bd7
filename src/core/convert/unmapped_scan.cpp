/*
 * Walks UTF-8 input block by block and tallies the characters that the conversion has no text for
 * or drops. For each candidate unmapped_step() asks unmapped_kind() and hands a hit to record(),
 * which finds or creates its entry through a two-level index. The cursor carries the positions
 * from block to block, so each element needs its own, started at zero. The summary must pass
 * through unmapped_init() before the first step.
 */
#include "core/convert/unmapped_scan.h"

#include <cstdlib>

#include "core/table/fast_lookup.h"
#include "core/unicode/unicode_data.h"

namespace {

constexpr std::uint32_t PAGE_SIZE = 1u << UNMAPPED_PAGE_BITS;

// Counts the first occurrence or a repeat of `code`. False when memory
// ran out (the summary is left as it was).
bool record(UnmappedSummary* summary, std::uint32_t code, UnmappedKind kind, const UnmappedCursor& at) {
  // U+1F600 falls in page 0x1F6, slot 0x00. The reference lets a new page be stored in the
  // summary, and calloc() makes its slots start as 0, not seen yet.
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
    // A failed realloc() leaves the old array allocated, so the result is tested before it
    // replaces the pointer that the summary owns.
    void* bigger = std::realloc(summary->entries, grown * sizeof(UnmappedEntry));
    if (bigger == nullptr) return false;
    summary->entries = static_cast<UnmappedEntry*>(bigger);
    summary->capacity = grown;
  }
  summary->entries[summary->size] = {code, kind, 1, at.element, at.characters + 1, at.offset + 1,
                                     at.line_feeds + 1};
  // The size is raised first: the first entry stores 1 here, and a repeat of its code reads
  // entries[0].
  slot = static_cast<std::uint32_t>(++summary->size);
  return true;
}

}  // namespace

bool unmapped_kind(std::uint32_t code, InputMode mode, UnmappedKind* kind) noexcept {
  *kind = UnmappedKind::Unmapped;
  if (mode == InputMode::Table) return code >= 0x80 && latex_fast_find(code) == LATEX_NOT_FOUND;
  // A row settles the answer, except for a combining mark from U+0300 on: that one is resolved
  // below as a unit without a base.
  if (code >= 0x80 && latex_fast_find(code) != LATEX_NOT_FOUND && (code < 0x0300 || !ucd::is_combining_mark(code)))
    return false;
  static thread_local ResolvedUnit unit;
  resolve_unit(&code, 1, mode, Fallback::Error, unit);
  if (unit.unmapped) return true;
  if (unit.source == RenderSource::Dropped) {
    *kind = UnmappedKind::Dropped;
    return true;
  }
  return false;
}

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

UnmappedStep unmapped_step(UnmappedSummary* summary, UnmappedCursor& cursor, InputMode mode, const unsigned char* in,
                           std::size_t n, bool at_end) noexcept {
  UnmappedStep step{};
  step.status = UnmappedStatus::Done;
  std::size_t i = 0;
  while (i < n) {
    const unsigned char byte = in[i];
    UnmappedKind kind;
    if (byte < 0x80 && (mode != InputMode::Text || byte >= 0x20 || byte == '\t' || byte == '\n' || byte == '\r') &&
        byte != 0x7F) {
      // ASCII: mapped or copied as itself; plain text has no text for the
      // other control characters.
      cursor.line_feeds += byte == '\n';
      ++cursor.characters;
      ++cursor.offset;
      ++i;
      continue;
    }
    // Left for this branch are DEL in every mode and, for plain text, the control characters other
    // than tab, line feed and carriage return.
    if (byte < 0x80) {
      if (unmapped_kind(byte, mode, &kind) && !record(summary, byte, kind, cursor)) {
        step.status = UnmappedStatus::OutOfMemory;
        break;
      }
      ++cursor.characters;
      ++cursor.offset;
      ++i;
      continue;
    }
    const Utf8Char decoded = utf8_decode(in + i, n - i, at_end, &step.error);
    // Neither the cursor nor i has moved past the cut character, so its bytes must be handed in
    // again with more after them.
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
    if (unmapped_kind(code, mode, &kind) && !record(summary, code, kind, cursor)) {
      step.status = UnmappedStatus::OutOfMemory;
      break;
    }
    ++cursor.characters;
    // U+00E9 adds one character but two bytes. A multi-byte sequence is never a line feed, so that
    // count stays.
    cursor.offset += length;
    i += length;
  }
  step.consumed = i;
  return step;
}
