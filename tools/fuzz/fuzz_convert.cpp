// libFuzzer target: the streaming converter, on arbitrary bytes cut into
// arbitrary blocks.
//
// Each input is converted several times, with the input cut into blocks
// and the output given room in different ways (one block and ample room;
// one byte at a time and the least room allowed; sizes drawn from a hash of
// the input), in each of the three ways of writing math, each with the
// text's control-word spaces written bare and kept. Properties:
// - nothing is read or written out of bounds (every block and every output
//   buffer given to a call starts a heap block and ends where the memory
//   after it is poisoned, watched by AddressSanitizer), and no call claims
//   more input or output than it was given;
// - on valid UTF-8 the output equals that of the plain reference
//   conversion, and the non-ASCII flag tells whether it holds such a byte;
// - on invalid UTF-8 the converter stops at the same byte offset, with the
//   same kind of fault, as the reference, having written the conversion of
//   the bytes before it;
// - none of this depends on where the blocks are cut, nor on the vector
//   unit that copies runs of plain bytes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <sanitizer/asan_interface.h>

#include "check.h"
#include "core/convert/byte_scan.h"
#include "core/convert/stream_converter.h"
#include "reference_convert.h"

#if !defined(__has_feature)
#define __has_feature(x) 0
#endif
#if !__has_feature(address_sanitizer) && !defined(__SANITIZE_ADDRESS__)
#error "fuzz_convert proves its bounds with AddressSanitizer: build it with -fsanitize=address"
#endif

namespace {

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
  bool non_ascii = false;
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

// Fills `outcome`, whose output string the caller reuses so that its room
// is not allocated anew (and faulted in page by page) for every run.
void convert(const std::uint8_t* data, std::size_t size, MathStyle math, SpaceStyle spaces,
             Cuts cuts, Outcome& outcome) {
  outcome.output.clear();
  outcome.valid = true;
  outcome.fault = Utf8Fault::None;
  outcome.offset = 0;
  outcome.non_ascii = false;
  ConverterState state;
  state.math = math;
  state.spaces = spaces;
  static Window<unsigned char> in_window;
  static Window<char> out_window;
  std::string pending;  // input not consumed yet: the cut-off start of a character
  std::size_t pos = 0;
  std::uint64_t consumed_total = 0;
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
      const StepResult r = convert_step(state, in, pending.size(), out, room, at_end);
      FUZZ_CHECK(r.consumed <= pending.size() && r.produced <= room,
                 "consumed %zu of %zu, produced %zu into %zu", r.consumed, pending.size(),
                 r.produced, room);
      outcome.output.append(out, r.produced);
      pending.erase(0, r.consumed);
      consumed_total += r.consumed;
      FUZZ_CHECK(state.offset == consumed_total, "offset %llu after %llu bytes consumed",
                 static_cast<unsigned long long>(state.offset),
                 static_cast<unsigned long long>(consumed_total));
      if (r.status == StepStatus::Invalid) {
        outcome.valid = false;
        outcome.fault = r.error.fault;
        outcome.offset = r.error_offset;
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

Utf8Fault expected_fault(RefFault fault) {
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

// The longest row text, measured here rather than taken from the converter.
std::size_t longest_text() {
  std::size_t longest = 0;
  for (const char* text : latex_texts) longest = std::max(longest, std::strlen(text));
  return longest;
}

bool has_non_ascii(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

void check_style(const std::uint8_t* data, std::size_t size, MathStyle math, RefMath ref_math,
                 SpaceStyle spaces, RefSpaces ref_spaces) {
  const RefOutcome expected = ref_convert(data, size, ref_math, ref_spaces);
  std::uint64_t hash = 1469598103934665603ull;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
  // Room for the longest text, a "{}" in place of its last space and a
  // closing and opening math delimiter per input byte: the converter never
  // runs out of it.
  static const std::size_t per_byte = longest_text() + 16;
  const std::size_t ample = CONVERTER_MIN_ROOM + size * per_byte;
  const Cuts plans[] = {
      {size == 0 ? 1 : size, ample, 0},
      {1, CONVERTER_MIN_ROOM, 0},
      {0, 0, hash},
      {0, 0, hash ^ 0x9E3779B97F4A7C15ull},
  };
  for (const Cuts& plan : plans) {
    static Outcome got;
    convert(data, size, math, spaces, plan, got);
    // Math style in the tens, space style in the units.
    const int style = 10 * static_cast<int>(math) + static_cast<int>(spaces);
    FUZZ_CHECK(got.valid == (expected.fault == RefFault::None),
               "style %d, block %zu: valid %d, the reference says %d", style, plan.block,
               got.valid, expected.fault == RefFault::None);
    if (got.valid) {
      FUZZ_CHECK(got.output == expected.output,
                 "style %d, block %zu: output of %zu bytes differs from the reference's %zu",
                 style, plan.block, got.output.size(), expected.output.size());
      FUZZ_CHECK(got.non_ascii == has_non_ascii(got.output), "style %d: non-ASCII flag %d wrong",
                 style, got.non_ascii);
    } else {
      FUZZ_CHECK(got.offset == expected.offset, "style %d, block %zu: fault at %llu, reference at %llu",
                 style, plan.block, static_cast<unsigned long long>(got.offset),
                 static_cast<unsigned long long>(expected.offset));
      FUZZ_CHECK(got.fault == expected_fault(expected.fault), "style %d, block %zu: fault kind %d, reference %d",
                 style, plan.block, static_cast<int>(got.fault), static_cast<int>(expected.fault));
      if (math == MathStyle::Bare) {
        FUZZ_CHECK(got.output == expected.output,
                   "style %d, block %zu: %zu bytes written before the fault, the reference %zu",
                   style, plan.block,
                   got.output.size(), expected.output.size());
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const struct {
    MathStyle math;
    RefMath ref_math;
  } maths[] = {{MathStyle::Bare, RefMath::Bare},
               {MathStyle::EnsureMath, RefMath::EnsureMath},
               {MathStyle::Dollar, RefMath::Dollar}};
  // Each way of copying runs that this processor has; the widest is the
  // one the library uses.
  for (const ByteScanUnit unit : {ByteScanUnit::Plain, ByteScanUnit::Sse2, ByteScanUnit::Avx2}) {
    if (!select_byte_scan(unit)) continue;
    for (const auto& m : maths) {
      check_style(data, size, m.math, m.ref_math, SpaceStyle::Bare, RefSpaces::Bare);
      check_style(data, size, m.math, m.ref_math, SpaceStyle::Keep, RefSpaces::Keep);
    }
  }
  return 0;
}
