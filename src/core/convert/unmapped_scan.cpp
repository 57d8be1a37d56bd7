#include "core/convert/unmapped_scan.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    std::uint32_t code = 0;
    std::size_t length = 0;
    const DecodeStatus decoded = decode_utf8_sequence(in + i, n - i, at_end, &code, &length, &step.error);
    if (decoded == DecodeStatus::NeedMore) {
      step.status = UnmappedStatus::NeedInput;
      break;
    }
    if (decoded == DecodeStatus::Invalid) {
      step.status = UnmappedStatus::Invalid;
      step.error_offset = cursor.offset;
      step.error_line = cursor.line_feeds + 1;
      break;
    }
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

namespace {

void fail_file(UnmappedFileResult* result, const char* action, const char* path, int error) {
  result->outcome = FileOutcome::FileError;
  format_file_error(result->message, action, path, error);
}

void scan(int fd, unsigned char* buffer, const char* path, UnmappedSummary* summary,
          InterruptCheck interrupted, void* context, UnmappedFileResult* result) {
  UnmappedCursor cursor;
  std::size_t carried = 0;  // bytes of a split character, at the buffer's start
  std::uint64_t since_check = 0;
  for (;;) {
    const ssize_t got = read_retrying(fd, buffer + carried, FILE_BLOCK_SIZE);
    if (got < 0) return fail_file(result, "read", path, errno);
    const bool at_end = got == 0;
    const std::size_t available = carried + static_cast<std::size_t>(got);
    const UnmappedStep step = unmapped_step(summary, cursor, buffer, available, at_end);
    if (step.status == UnmappedStatus::Invalid) {
      result->outcome = FileOutcome::InvalidUtf8;
      format_invalid_utf8(result->message, path, step.error_offset + 1, step.error_line, step.error);
      return;
    }
    if (step.status == UnmappedStatus::OutOfMemory) {
      result->outcome = FileOutcome::OutOfMemory;
      std::snprintf(result->message, sizeof result->message, "out of memory while scanning '%s'", path);
      return;
    }
    carried = available - step.consumed;
    if (carried > 0) std::memmove(buffer, buffer + step.consumed, carried);
    if (at_end) break;

    since_check += static_cast<std::uint64_t>(got);
    if (since_check >= FILE_INTERRUPT_EVERY) {
      since_check = 0;
      if (interrupted != nullptr && interrupted(context)) {
        result->outcome = FileOutcome::Interrupted;
        std::snprintf(result->message, sizeof result->message, "interrupted");
        return;
      }
    }
  }
  result->outcome = FileOutcome::Done;
}

}  // namespace

void unmapped_scan_file(const char* path, UnmappedSummary* summary, InterruptCheck interrupted,
                        void* context, UnmappedFileResult* result) noexcept {
  result->outcome = FileOutcome::Done;
  result->message[0] = '\0';
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail_file(result, "open", path, errno);
  auto* buffer = static_cast<unsigned char*>(std::malloc(FILE_CARRY_MAX + FILE_BLOCK_SIZE));
  if (buffer == nullptr) {
    result->outcome = FileOutcome::OutOfMemory;
    std::snprintf(result->message, sizeof result->message, "out of memory while scanning '%s'", path);
  } else {
    scan(fd, buffer, path, summary, interrupted, context, result);
    std::free(buffer);
  }
  close(fd);
}
