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
#include <string>

#include "check.h"
#include "convert_harness.h"
#include "core/convert/byte_scan.h"
#include "core/convert/stream_converter.h"
#include "reference_convert.h"

namespace {

using namespace convert_harness;

// The longest row text, measured here rather than taken from the converter.
std::size_t longest_text() {
  std::size_t longest = 0;
  for (const char* text : latex_texts) longest = std::max(longest, std::strlen(text));
  return longest;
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
    ConversionRules rules;  // the table's own rule, in each style
    rules.math = math;
    rules.spaces = spaces;
    convert(data, size, rules, plan, got);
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
