// Which characters the conversion has no text for, or drops: a summary of
// each such character, its count and where it first occurs. Under the
// table's rule these are the characters above U+007F without a row; under
// plain-text and LaTeX input, the characters that resolve_unit() sends to
// the fallback or drops. Plain C++17, no R.
//
// The summary owns its memory through malloc(), inside a trivially
// destructible struct: the R layer frees it with unmapped_release() on
// every path, also when an R error unwinds past it (no destructor is
// skipped because there is none). Allocation failure is reported, never
// thrown.
#ifndef INKMORPH_UNMAPPED_SCAN_H
#define INKMORPH_UNMAPPED_SCAN_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/convert/rendering.h"
#include "core/utf8/utf8.h"

// One distinct unmapped character. The first occurrence is kept in every
// coordinate; each door reports the two that fit it.
enum class UnmappedKind : std::uint8_t {
  Unmapped,  // no text: the fallback acts on it
  Dropped,   // an invisible format character, dropped
};

struct UnmappedEntry {
  std::uint32_t code;
  UnmappedKind kind;
  std::uint64_t count;
  std::uint64_t element;   // 1-based, as the caller numbers its inputs
  std::uint64_t position;  // 1-based character index within the element
  std::uint64_t byte;      // 1-based byte offset within the element or file
  std::uint64_t line;      // 1-based line within the element or file
};

constexpr std::uint32_t UNMAPPED_PAGE_BITS = 8;
constexpr std::uint32_t UNMAPPED_PAGE_COUNT = 0x110000u >> UNMAPPED_PAGE_BITS;

struct UnmappedSummary {
  UnmappedEntry* entries;  // in order of first occurrence
  std::size_t size;
  std::size_t capacity;
  // Per page of 256 code points, allocated when a code of the page is
  // first seen: the entry index + 1 of each code, 0 for none yet.
  std::uint32_t* pages[UNMAPPED_PAGE_COUNT];
};

static_assert(std::is_trivially_destructible<UnmappedSummary>::value,
              "the summary must not need a destructor");

// An empty summary that owns nothing.
void unmapped_init(UnmappedSummary* summary) noexcept;

// Frees what the summary owns and leaves it empty.
void unmapped_release(UnmappedSummary* summary) noexcept;

// Where the scan of one element or file stands: what was consumed before
// the next byte handed in.
struct UnmappedCursor {
  std::uint64_t element = 1;
  std::uint64_t offset = 0;      // bytes
  std::uint64_t characters = 0;
  std::uint64_t line_feeds = 0;
};

enum class UnmappedStatus : std::uint8_t {
  Done,         // all input consumed
  NeedInput,    // the input ends inside a character: call again with more
  Invalid,      // not UTF-8; `error` and `error_offset` say where
  OutOfMemory,  // the summary could not grow
};

struct UnmappedStep {
  UnmappedStatus status;
  std::size_t consumed;        // input bytes used
  Utf8Error error;
  std::uint64_t error_offset;  // 0-based offset of the faulty sequence
  std::uint64_t error_line;    // 1-based line of that offset
};

// Whether the conversion under `mode` has no text for `code` (Unmapped)
// or drops it (Dropped); false when it has a text. The same resolution as
// the converter's, for the character on its own.
bool unmapped_kind(std::uint32_t code, InputMode mode, UnmappedKind* kind) noexcept;

// Scans n bytes at `in`, adding every character that unmapped_kind()
// reports to the summary. `at_end` tells that no input follows; without it, a
// character cut by the end of the block is left unconsumed.
UnmappedStep unmapped_step(UnmappedSummary* summary, UnmappedCursor& cursor, InputMode mode, const unsigned char* in,
                           std::size_t n, bool at_end) noexcept;

#endif
