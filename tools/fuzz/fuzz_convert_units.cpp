// libFuzzer target: the streaming converter under plain-text and LaTeX
// input, on arbitrary bytes cut into arbitrary blocks.
//
// Each input is converted with the input cut and the output given room in
// four ways (one block and ample room; one byte at a time and the least
// room allowed; two plans drawn from a hash of the input), under both input
// modes, each math style and both space styles, and under LaTeX input with
// protected units (BibTeX) and under plain text with each fallback.
// Properties:
// - nothing is read or written out of bounds, and no call claims more input
//   or output than it was given (the harness's exact windows);
// - on valid UTF-8 the output equals that of the plain reference, which
//   resolves each unit once over the whole input, and the non-ASCII flag
//   tells whether the output holds such a byte;
// - on invalid UTF-8 the converter stops at the same byte offset, with the
//   same kind of fault; under fallback Error it stops at the first character
//   without a text, as the reference does, when that comes first;
// - none of this depends on where the blocks are cut, nor on the vector
//   unit that copies runs of plain bytes.
// The reference knows no right-to-left runs: it is compared with the
// converter without their marks (convert_step_direct()). The converter
// that marks them stops where that one stops, and its output too is the
// same wherever the blocks are cut.
#include <cstdint>
#include <string>

#include "check.h"
#include "convert_harness.h"
#include "core/convert/byte_scan.h"
#include "core/convert/rtl_runs.h"
#include "core/convert/stream_converter.h"
#include "reference_units.h"

namespace {

using namespace convert_harness;

// The reference's names of the styles.
RefMath ref_math(MathStyle math) {
  switch (math) {
    case MathStyle::Bare: return RefMath::Bare;
    case MathStyle::EnsureMath: return RefMath::EnsureMath;
    case MathStyle::Dollar: return RefMath::Dollar;
  }
  return RefMath::Bare;
}

RefSpaces ref_spaces(SpaceStyle spaces) { return spaces == SpaceStyle::Keep ? RefSpaces::Keep : RefSpaces::Bare; }

void check_setting(const std::uint8_t* data, std::size_t size, const ConversionRules& rules, int index) {
  const RefUnitsOutcome expected =
      ref_convert_units(data, size, rules.from, ref_math(rules.math), ref_spaces(rules.spaces), rules.protect_units,
                        rules.fallback);
  // The reference models the texts, not the spans that carry characters'
  // text nor the marks of right-to-left runs: those are checked against
  // the plain run (where it stops) and for their independence of the cuts.
  ConversionRules plain = rules;
  plain.actualtext = false;
  bool modeled = true;
  if (rules.from == InputMode::Latex) {
    for (std::size_t i = 0; i < size && modeled; ++i) modeled = data[i] != '$' && data[i] != '\\' && data[i] != '%';
  }
  std::uint64_t hash = 1469598103934665603ull;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
  // Room enough for most inputs at once (the harness goes on with more
  // room when the converter reports it full).
  const std::size_t ample = CONVERTER_MIN_ROOM + 64 * size;
  const Cuts plans[] = {
      {size == 0 ? 1 : size, ample, 0},
      {1, CONVERTER_MIN_ROOM, 0},
      {0, 0, hash},
      {0, 0, hash ^ 0x9E3779B97F4A7C15ull},
  };
  static Outcome marked_first;
  bool first = true;
  for (const Cuts& plan : plans) {
    static Outcome got, marked;
    convert(data, size, plain, plan, got, 0, convert_step_direct);
    convert(data, size, rules, plan, marked);
    FUZZ_CHECK(marked.valid == got.valid && marked.unmapped == got.unmapped && marked.offset == got.offset,
               "setting %d, block %zu: marking runs stops elsewhere (%d %d at %llu, without them %d %d at %llu)",
               index, plan.block, marked.valid, marked.unmapped, static_cast<unsigned long long>(marked.offset),
               got.valid, got.unmapped, static_cast<unsigned long long>(got.offset));
    if (first) {
      marked_first = marked;
      first = false;
    } else if (marked.valid && !marked.unmapped) {
      FUZZ_CHECK(marked.output == marked_first.output,
                 "setting %d, block %zu: the marked runs depend on where the blocks are cut", index, plan.block);
    }
    if (marked.valid && !marked.unmapped) {
      FUZZ_CHECK(marked.non_ascii == has_non_ascii(marked.output), "setting %d: non-ASCII flag %d wrong with runs",
                 index, marked.non_ascii);
    }
    // The reference reads LaTeX input as plain bytes: it knows neither the
    // input's own math nor its raw arguments, comments and control words,
    // where the converter writes differently. Such inputs are held to the
    // checks above (block independence of the full converter) only.
    if (!modeled) continue;
    const bool valid = expected.fault == RefFault::None;
    // Which stop comes first: a character without a text, or a fault.
    if (expected.unmapped) {
      FUZZ_CHECK(got.unmapped, "setting %d, block %zu: no stop at U+%04X (byte %llu)", index, plan.block,
                 static_cast<unsigned>(expected.unmapped_code),
                 static_cast<unsigned long long>(expected.unmapped_offset));
      FUZZ_CHECK(got.unmapped_code == expected.unmapped_code && got.offset == expected.unmapped_offset,
                 "setting %d, block %zu: stopped at U+%04X at %llu, the reference at U+%04X at %llu", index,
                 plan.block, static_cast<unsigned>(got.unmapped_code), static_cast<unsigned long long>(got.offset),
                 static_cast<unsigned>(expected.unmapped_code),
                 static_cast<unsigned long long>(expected.unmapped_offset));
      continue;
    }
    FUZZ_CHECK(!got.unmapped, "setting %d, block %zu: stopped at U+%04X, the reference does not", index,
               plan.block, static_cast<unsigned>(got.unmapped_code));
    FUZZ_CHECK(got.valid == valid, "setting %d, block %zu: valid %d, the reference says %d", index, plan.block,
               got.valid, valid);
    if (valid) {
      FUZZ_CHECK(got.output == expected.output,
                 "setting %d, block %zu: output of %zu bytes differs from the reference's %zu", index, plan.block,
                 got.output.size(), expected.output.size());
      FUZZ_CHECK(got.non_ascii == has_non_ascii(got.output), "setting %d: non-ASCII flag %d wrong", index,
                 got.non_ascii);
    } else {
      FUZZ_CHECK(got.offset == expected.offset && got.fault == expected_fault(expected.fault),
                 "setting %d, block %zu: fault %d at %llu, the reference %d at %llu", index, plan.block,
                 static_cast<int>(got.fault), static_cast<unsigned long long>(got.offset),
                 static_cast<int>(expected.fault), static_cast<unsigned long long>(expected.offset));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using M = MathStyle;
  using S = SpaceStyle;
  using F = Fallback;
  constexpr InputMode TEXT = InputMode::Text;
  constexpr InputMode LATEX = InputMode::Latex;
  // Input mode, brace protection, math and space styles, fallback.
  static const ConversionRules settings[] = {
      {TEXT, false, M::Bare, S::Bare, F::Placeholder},
      {TEXT, false, M::Bare, S::Keep, F::Placeholder},
      {TEXT, false, M::EnsureMath, S::Bare, F::Placeholder},
      {TEXT, false, M::EnsureMath, S::Keep, F::Placeholder},
      {TEXT, false, M::Dollar, S::Keep, F::Placeholder},
      {LATEX, false, M::Bare, S::Keep, F::Placeholder},
      {LATEX, false, M::EnsureMath, S::Keep, F::Placeholder},
      {LATEX, false, M::Dollar, S::Bare, F::Placeholder},
      {LATEX, true, M::EnsureMath, S::Keep, F::Placeholder},
      {TEXT, false, M::EnsureMath, S::Keep, F::Keep},
      {TEXT, false, M::EnsureMath, S::Keep, F::Drop},
      {TEXT, false, M::EnsureMath, S::Keep, F::Error},
  };
  // Each way of copying runs that this processor has, the widest (the one
  // the library uses) last.
  for (const ByteScanUnit unit : {ByteScanUnit::Plain, ByteScanUnit::Sse2, ByteScanUnit::Avx2}) {
    if (!select_byte_scan(unit)) continue;
    int index = 0;
    for (const ConversionRules& rules : settings) check_setting(data, size, rules, index++);
  }
  return 0;
}
