// The harness that the converter fuzz targets share: the converter run on
// one input cut into blocks and given output room in a planned way, every
// block and buffer bounded exactly under AddressSanitizer, and the line of
// any fault, counted as the file jobs count it, checked against the bytes.
#ifndef INKMORPH_FUZZ_CONVERT_HARNESS_H
#define INKMORPH_FUZZ_CONVERT_HARNESS_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sanitizer/asan_interface.h>

#include "check.h"
#include "core/convert/stream_converter.h"
#include "core/utf8/line_count.h"
#include "reference_utf8.h"

#if !defined(__has_feature)
#define __has_feature(x) 0
#endif
#if !__has_feature(address_sanitizer) && !defined(__SANITIZE_ADDRESS__)
#error "the converter fuzz targets prove their bounds with AddressSanitizer: build them with -fsanitize=address"
#endif

namespace convert_harness {

// A heap block reused from call to call, of which a call sees only the
// first n bytes: the rest is poisoned, so a read or write past the n bytes
// is reported as surely as past the end of a block of exactly n bytes, and
// one before the start falls in the allocator's redzone. A fresh block per
// call made the allocator the bulk of each run (tens of thousands of blocks
// per input, each with a stack trace recorded and a quarantine slot), and
// poisoning the whole block anew per call made the shadow memset the bulk:
// only the bytes between the last call's size and this one's change state.
template <typename T>
class Window {
 public:
  T* expose(std::size_t n) {
    if (n > capacity_ || !block_) {
      release();
      capacity_ = std::max({n, 2 * capacity_, std::size_t{64}});
      block_.reset(new T[capacity_]);
      ASAN_POISON_MEMORY_REGION(block_.get(), capacity_ * sizeof(T));
      exposed_ = 0;
    }
    T* const b = block_.get();
    if (n > exposed_) {
      ASAN_UNPOISON_MEMORY_REGION(b + exposed_, (n - exposed_) * sizeof(T));
    } else if (n < exposed_) {
      ASAN_POISON_MEMORY_REGION(b + n, (exposed_ - n) * sizeof(T));
    }
    exposed_ = n;
    // The bounds must be exact, or the proof is void.
    FUZZ_CHECK(__asan_address_is_poisoned(b + n) && (n == 0 || !__asan_address_is_poisoned(b + n - 1)),
               "window of %zu bytes not bounded exactly", n);
    return b;
  }
  ~Window() { release(); }

 private:
  void release() {
    if (block_) ASAN_UNPOISON_MEMORY_REGION(block_.get(), capacity_ * sizeof(T));
  }
  std::unique_ptr<T[]> block_;
  std::size_t capacity_ = 0;
  std::size_t exposed_ = 0;
};

struct Outcome {
  std::string output;
  bool valid = true;
  Utf8Fault fault = Utf8Fault::None;
  std::uint64_t offset = 0;
  bool non_ascii = false;  // the converter's flag, at the end or at the stop
  bool unmapped = false;  // fallback Error stopped at a character without a text
  std::uint32_t unmapped_code = 0;
  std::uint64_t line = 0;  // of the fault, as the file jobs count it (1-based)
};

// Block and room sizes: a fixed size, or a small generator seeded from
// the input, so that a mutation of the input also moves the cuts.
struct Cuts {
  std::size_t block;  // 0: draw each block size
  std::size_t room;   // 0: draw each room size
  std::uint64_t seed;

  std::uint64_t next() {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return seed >> 33;
  }
  std::size_t next_block() {
    if (block != 0) return block;
    const std::uint64_t r = next();
    return r % 8 == 0 ? 0 : (r % 5 == 0 ? 64 + r % 512 : 1 + r % 7);  // empty blocks too
  }
  std::size_t next_room() { return room != 0 ? room : CONVERTER_MIN_ROOM + next() % 40; }
};

// The line of a fault by LineCount, fed the bytes that each call consumed
// as the file jobs feed it, against a count of the line feeds before the
// fault in the whole input: they must agree wherever the blocks were cut,
// whatever the converter held over or carried.
inline void check_fault_line(const std::uint8_t* data, std::uint64_t start, const LineCount& lines,
                             const unsigned char* in, std::size_t n, std::uint64_t offset, Outcome& outcome) {
  const std::uint64_t local = offset - start;
  outcome.line = lines.line_of(local, in, n);
  std::uint64_t expected = 1;
  for (std::uint64_t i = 0; i < local; ++i) expected += data[i] == '\n';
  FUZZ_CHECK(outcome.line == expected, "fault at %llu on line %llu, the bytes say %llu (%llu passed, %zu at hand)",
             static_cast<unsigned long long>(offset), static_cast<unsigned long long>(outcome.line),
             static_cast<unsigned long long>(expected), static_cast<unsigned long long>(lines.passed), n);
}

// Fills `outcome`, whose output string the caller reuses so that its room
// is not allocated anew (and faulted in page by page) for every run. The
// input may be a piece of a longer text: `start` is where it starts in
// that text, and the offsets reported count from the text's start.
// `step` is the converter: convert_step() by default.
using StepFunction = StepResult (*)(ConverterState&, const unsigned char*, std::size_t, char*, std::size_t, bool);

inline void convert(const std::uint8_t* data, std::size_t size, const ConversionRules& rules, Cuts cuts,
                    Outcome& outcome, std::uint64_t start = 0, StepFunction step = convert_step) {
  outcome.output.clear();
  outcome.valid = true;
  outcome.fault = Utf8Fault::None;
  outcome.offset = 0;
  outcome.non_ascii = false;
  outcome.unmapped = false;
  outcome.unmapped_code = 0;
  outcome.line = 0;
  ConverterState state(rules);
  state.offset = start;
  LineCount lines;
  static Window<unsigned char> in_window;
  static Window<char> out_window;
  std::string pending;  // input not consumed yet: the cut-off start of a character
  std::size_t pos = 0;
  std::uint64_t consumed_total = start;
  for (;;) {
    const std::size_t take = std::min(cuts.next_block(), size - pos);
    pending.append(reinterpret_cast<const char*>(data) + pos, take);
    pos += take;
    const bool at_end = pos == size;
    for (;;) {
      unsigned char* in = in_window.expose(pending.size());
      std::memcpy(in, pending.data(), pending.size());
      const std::size_t room = cuts.next_room();
      char* out = out_window.expose(room);
      const StepResult r = step(state, in, pending.size(), out, room, at_end);
      FUZZ_CHECK(r.consumed <= pending.size() && r.produced <= room,
                 "consumed %zu of %zu, produced %zu into %zu", r.consumed, pending.size(),
                 r.produced, room);
      outcome.output.append(out, r.produced);
      if (r.status == StepStatus::Invalid || r.status == StepStatus::Unmapped) {
        check_fault_line(data, start, lines, in, pending.size(), r.error_offset, outcome);
      }
      lines.pass(in, r.consumed);
      pending.erase(0, r.consumed);
      consumed_total += r.consumed;
      FUZZ_CHECK(state.offset == consumed_total, "offset %llu after %llu bytes consumed",
                 static_cast<unsigned long long>(state.offset),
                 static_cast<unsigned long long>(consumed_total));
      if (r.status == StepStatus::Invalid) {
        outcome.valid = false;
        outcome.fault = r.error.fault;
        outcome.offset = r.error_offset;
        outcome.non_ascii = state.wrote_non_ascii;
        return;
      }
      if (r.status == StepStatus::Unmapped) {
        outcome.unmapped = true;
        outcome.unmapped_code = r.unmapped_code;
        outcome.offset = r.error_offset;
        outcome.non_ascii = state.wrote_non_ascii;
        return;
      }
      if (r.status == StepStatus::OutputFull) {
        FUZZ_CHECK(r.consumed > 0 || r.produced > 0, "no progress with %zu bytes of room", room);
        continue;
      }
      if (r.status == StepStatus::NeedInput) {
        FUZZ_CHECK(!at_end, "asked for more input at the end");
        FUZZ_CHECK(pending.size() < 4 && !pending.empty(), "%zu bytes left for more input",
                   pending.size());
      } else {
        FUZZ_CHECK(pending.empty(), "done with %zu bytes left", pending.size());
      }
      break;
    }
    if (at_end) {
      FUZZ_CHECK(pending.empty(), "end with %zu bytes left", pending.size());
      outcome.non_ascii = state.wrote_non_ascii;
      return;
    }
  }
}

// Every set of rules that the R functions' choices name, once each where
// it changes what the converter writes: the table's loop reads neither
// protected units nor the fallback. Built from the choice table, so that
// a new choice is fuzzed as soon as it exists.
inline std::vector<ConversionRules> all_settings() {
  std::vector<ConversionRules> settings;
  RuleChoices choices;
  const auto count = [](RuleArgument argument) { return static_cast<int>(rule_choice_count(argument)); };
  for (int from = 1; from <= count(RuleArgument::From); ++from) {
    for (int math = 1; math <= count(RuleArgument::Math); ++math) {
      for (int spaces = 1; spaces <= count(RuleArgument::Spaces); ++spaces) {
        for (int fallback = 1; fallback <= count(RuleArgument::Fallback); ++fallback) {
          for (int engine = 1; engine <= count(RuleArgument::Engine); ++engine) {
            for (int ligatures = 1; ligatures <= count(RuleArgument::Ligatures); ++ligatures) {
              choices[RuleArgument::From] = from;
              choices[RuleArgument::Math] = math;
              choices[RuleArgument::Spaces] = spaces;
              choices[RuleArgument::Fallback] = fallback;
              choices[RuleArgument::Engine] = engine;
              choices[RuleArgument::Ligatures] = ligatures;
              ConversionRules rules;
              RuleArgument bad;
              FUZZ_CHECK(rules_of_choices(choices, &rules, &bad), "choices %d %d %d %d %d %d refused", from, math,
                         spaces, fallback, engine, ligatures);
              // The table's loop writes pdfLaTeX's bytes whatever the engine.
              if (rules.from == InputMode::Table && (fallback > 1 || engine > 1)) continue;
              // Only plain text reads the ligature rule.
              if (rules.from != InputMode::Text && ligatures > 1) continue;
              settings.push_back(rules);
            }
          }
        }
      }
    }
  }
  return settings;
}

inline Utf8Fault expected_fault(RefFault fault) {
  switch (fault) {
    case RefFault::None: return Utf8Fault::None;
    case RefFault::StrayContinuation: return Utf8Fault::UnexpectedContinuation;
    case RefFault::BadLead: return Utf8Fault::InvalidLead;
    case RefFault::Truncated: return Utf8Fault::Truncated;
    case RefFault::BadContinuation: return Utf8Fault::Incomplete;
    case RefFault::Overlong: return Utf8Fault::Overlong;
    case RefFault::Surrogate: return Utf8Fault::Surrogate;
    case RefFault::TooLarge: return Utf8Fault::TooLarge;
  }
  return Utf8Fault::None;
}

inline bool has_non_ascii(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace convert_harness

#endif
