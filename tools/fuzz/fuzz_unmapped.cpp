// libFuzzer target: the unmapped scan, fed in blocks of random sizes as the
// file job feeds it (the bytes of a character cut by a block carried into
// the next), against a plain reference: the reference decoder and a scan of
// every key of the table.
//
// The first byte of the input seeds the block sizes; the rest is the text.
// Checked on every input:
// - on valid UTF-8: the same distinct characters, in order of first
//   occurrence, with the same counts, character positions, bytes and lines;
// - on invalid UTF-8: the fault is reported at the byte and line where the
//   reference finds the first one, and what was seen before it agrees;
// - nothing is read out of bounds (each block is a heap copy of its size).
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "check.h"
#include "core/convert/unmapped_scan.h"
#include "reference_lookup.h"
#include "reference_utf8.h"

namespace {

struct RefEntry {
  std::uint32_t code;
  std::uint64_t count, position, byte, line;
};

struct RefScan {
  std::vector<RefEntry> entries;
  bool valid = true;
  std::uint64_t fault_byte = 0;  // 0-based
  std::uint64_t fault_line = 0;  // 1-based
};

RefScan reference_scan(const unsigned char* s, std::size_t n) {
  RefScan scan;
  std::uint64_t characters = 0, line_feeds = 0;
  std::size_t i = 0;
  while (i < n) {
    const RefChar c = ref_decode(s + i, n - i);
    if (c.fault != RefFault::None) {
      scan.valid = false;
      scan.fault_byte = i;
      scan.fault_line = line_feeds + 1;
      return scan;
    }
    if (c.code > 0x7F && ref_find_latex(c.code) == LATEX_NOT_FOUND) {
      bool seen = false;
      for (RefEntry& e : scan.entries) {
        if (e.code == c.code) {
          ++e.count;
          seen = true;
          break;
        }
      }
      if (!seen) scan.entries.push_back({c.code, 1, characters + 1, i + 1, line_feeds + 1});
    }
    line_feeds += c.code == '\n';
    ++characters;
    i += c.length;
  }
  return scan;
}

// Block sizes from a small generator seeded by the input's first byte:
// mostly tiny, so that characters are cut at every offset.
struct Sizes {
  std::uint32_t state;
  std::size_t next() {
    state = state * 1103515245u + 12345u;
    const std::uint32_t r = (state >> 16) & 0x7FFF;
    return (r % 8 == 0) ? 1 + r % 257 : 1 + r % 5;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Sizes sizes{data[0]};
  const unsigned char* text = data + 1;
  const std::size_t n = size - 1;
  const RefScan expected = reference_scan(text, n);

  UnmappedSummary* summary = new UnmappedSummary;
  unmapped_init(summary);
  UnmappedCursor cursor;
  std::vector<unsigned char> carry;
  std::size_t fed = 0;
  bool invalid = false;
  UnmappedStep step{};
  for (;;) {
    const std::size_t take = std::min(sizes.next(), n - fed);
    std::vector<unsigned char> joined(carry);
    joined.insert(joined.end(), text + fed, text + fed + take);
    fed += take;
    const bool at_end = fed == n;
    std::unique_ptr<unsigned char[]> block(new unsigned char[joined.size() + 1]);
    if (!joined.empty()) std::memcpy(block.get(), joined.data(), joined.size());
    step = unmapped_step(summary, cursor, InputMode::Table, block.get(), joined.size(), at_end);
    FUZZ_CHECK(step.status != UnmappedStatus::OutOfMemory, "out of memory on %zu bytes", n);
    if (step.status == UnmappedStatus::Invalid) {
      invalid = true;
      break;
    }
    FUZZ_CHECK(step.consumed <= joined.size(), "consumed %zu of %zu", step.consumed, joined.size());
    carry.assign(joined.begin() + static_cast<std::ptrdiff_t>(step.consumed), joined.end());
    FUZZ_CHECK(carry.size() <= 4, "carried %zu bytes", carry.size());
    if (at_end) {
      FUZZ_CHECK(step.status == UnmappedStatus::Done && carry.empty(), "input left at the end");
      break;
    }
  }

  FUZZ_CHECK(invalid == !expected.valid, "valid: scan %d, reference %d", !invalid, expected.valid);
  if (invalid) {
    FUZZ_CHECK(step.error_offset == expected.fault_byte, "fault at %llu, reference %llu",
               static_cast<unsigned long long>(step.error_offset),
               static_cast<unsigned long long>(expected.fault_byte));
    FUZZ_CHECK(step.error_line == expected.fault_line, "fault line %llu, reference %llu",
               static_cast<unsigned long long>(step.error_line),
               static_cast<unsigned long long>(expected.fault_line));
  }
  // Before a fault the scan may have recorded only what precedes it, as the
  // reference did.
  FUZZ_CHECK(summary->size == expected.entries.size(), "%zu entries, reference %zu", summary->size,
             expected.entries.size());
  for (std::size_t i = 0; i < summary->size; ++i) {
    const UnmappedEntry& got = summary->entries[i];
    const RefEntry& want = expected.entries[i];
    FUZZ_CHECK(got.code == want.code && got.count == want.count && got.position == want.position &&
                   got.byte == want.byte && got.line == want.line,
               "entry %zu: U+%04X x%llu at char %llu byte %llu line %llu; reference U+%04X x%llu at "
               "%llu/%llu/%llu",
               i, got.code, static_cast<unsigned long long>(got.count),
               static_cast<unsigned long long>(got.position), static_cast<unsigned long long>(got.byte),
               static_cast<unsigned long long>(got.line), want.code,
               static_cast<unsigned long long>(want.count), static_cast<unsigned long long>(want.position),
               static_cast<unsigned long long>(want.byte), static_cast<unsigned long long>(want.line));
  }
  unmapped_release(summary);
  delete summary;
  return 0;
}
