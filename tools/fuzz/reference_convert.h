// The conversion done the plainest way, as the reference for the streaming
// converter: decode the whole input with the reference decoder, look each
// code point up with find_latex(), append the row's text or the
// character's own bytes. Math runs are wrapped the obvious way: open before
// a math-mode row that follows anything else, close before anything else
// and at the end.
#ifndef INKMORPH_FUZZ_REFERENCE_CONVERT_H
#define INKMORPH_FUZZ_REFERENCE_CONVERT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "reference_utf8.h"
#include "table/latex_table.h"

enum class RefMath { Bare, EnsureMath, Dollar };

struct RefOutcome {
  std::string output;     // the whole conversion, or that of the bytes before the fault
  RefFault fault;         // None when the input is valid UTF-8
  std::uint64_t offset;   // where the faulty character starts
};

inline RefOutcome ref_convert(const unsigned char* s, std::size_t n, RefMath math) {
  RefOutcome result{std::string(), RefFault::None, 0};
  const char* open = math == RefMath::Dollar ? "$" : "\\ensuremath{";
  const char* close = math == RefMath::Dollar ? "$" : "}";
  bool in_math = false;
  std::size_t pos = 0;
  while (pos < n) {
    const RefChar c = ref_decode(s + pos, n - pos);
    if (c.fault != RefFault::None) {
      result.fault = c.fault;
      result.offset = pos;
      return result;
    }
    const int row = find_latex(c.code);
    const bool is_math = row != LATEX_NOT_FOUND && latex_is_math(row);
    if (math != RefMath::Bare && is_math && !in_math) result.output += open;
    if (math != RefMath::Bare && !is_math && in_math) result.output += close;
    in_math = is_math;
    if (row != LATEX_NOT_FOUND) {
      result.output += latex_texts[row];
    } else {
      result.output.append(reinterpret_cast<const char*>(s + pos), c.length);
    }
    pos += c.length;
  }
  if (math != RefMath::Bare && in_math) result.output += close;
  return result;
}

#endif
