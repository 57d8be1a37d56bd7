// The conversion done the plainest way, as the reference for the streaming
// converter: decode the whole input with the reference decoder, look each
// code point up with find_latex(), append the row's text or the
// character's own bytes. Math runs are wrapped the obvious way: open before
// a math-mode row that follows anything else, close before anything else
// and at the end.
//
// With kept spaces, a text whose last token is a control word followed by
// the one space that ends the text gets "{}" in place of that space when
// the next character is a space, tab, CR or LF, or when the input ends
// there. Inside a wrapped math run the rule does not apply: the closing
// delimiter already ends the control word. The control word is found by
// reading the text from its start as TeX does, not by looking back from
// its end as the converter's table does.
#ifndef INKMORPH_FUZZ_REFERENCE_CONVERT_H
#define INKMORPH_FUZZ_REFERENCE_CONVERT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "reference_utf8.h"
#include "core/table/latex_table.h"

enum class RefMath { Bare, EnsureMath, Dollar };
enum class RefSpaces { Bare, Keep };

struct RefOutcome {
  std::string output;     // the whole conversion, or that of the bytes before the fault
  RefFault fault;         // None when the input is valid UTF-8
  std::uint64_t offset;   // where the faulty character starts
};

inline bool ref_is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether the text is "... \word " with that space its last byte: read it
// token by token (a backslash and letters is a control word, a backslash
// and any other byte a control symbol, anything else one byte), and see
// whether the last space directly follows a control word's letters.
inline bool ref_ends_in_control_word_space(const char* text, std::size_t n) {
  if (n == 0 || text[n - 1] != ' ') return false;
  bool control_word_ends_before_last = false;
  std::size_t i = 0;
  while (i < n - 1) {
    if (text[i] == '\\' && i + 1 < n && ref_is_letter(text[i + 1])) {
      std::size_t j = i + 1;
      while (j < n && ref_is_letter(text[j])) ++j;
      control_word_ends_before_last = j == n - 1;
      i = j;
    } else {
      i += text[i] == '\\' && i + 1 < n ? 2 : 1;
      control_word_ends_before_last = false;
    }
  }
  // i == n means the last space was eaten as a control symbol ("\ ").
  return i == n - 1 && control_word_ends_before_last;
}

inline bool ref_ends_in_control_word_space(const char* text) {
  return ref_ends_in_control_word_space(text, std::strlen(text));
}

inline bool ref_is_tex_space(std::uint32_t code) {
  return code == 0x20 || code == 0x09 || code == 0x0A || code == 0x0D;
}

struct RefDecoded {
  std::uint32_t code;
  std::size_t pos;
  std::size_t length;
};

// Decodes the input up to its first fault: the characters before it, and
// the fault and its offset (None when the whole input is valid).
inline std::vector<RefDecoded> ref_decode_until_fault(const unsigned char* s, std::size_t n, RefFault* fault,
                                                      std::uint64_t* offset) {
  std::vector<RefDecoded> chars;
  chars.reserve(n);
  *fault = RefFault::None;
  std::size_t pos = 0;
  while (pos < n) {
    const RefChar c = ref_decode(s + pos, n - pos);
    if (c.fault != RefFault::None) {
      *fault = c.fault;
      *offset = pos;
      break;
    }
    chars.push_back({c.code, pos, c.length});
    pos += c.length;
  }
  return chars;
}

inline RefOutcome ref_convert(const unsigned char* s, std::size_t n, RefMath math,
                              RefSpaces spaces) {
  RefOutcome result{std::string(), RefFault::None, 0};

  // Decode everything first, up to the first fault.
  const std::vector<RefDecoded> chars = ref_decode_until_fault(s, n, &result.fault, &result.offset);

  const char* open = math == RefMath::Dollar ? "$" : "\\ensuremath{";
  const char* close = math == RefMath::Dollar ? "$" : "}";
  bool in_math = false;
  for (std::size_t k = 0; k < chars.size(); ++k) {
    const RefDecoded& c = chars[k];
    const int row = find_latex(c.code);
    const bool is_math = row != LATEX_NOT_FOUND && latex_is_math(row);
    if (math != RefMath::Bare && is_math && !in_math) result.output += open;
    if (math != RefMath::Bare && !is_math && in_math) result.output += close;
    in_math = is_math;
    if (row == LATEX_NOT_FOUND) {
      result.output.append(reinterpret_cast<const char*>(s + c.pos), c.length);
      continue;
    }
    const char* text = latex_texts[row];
    result.output += text;
    if (spaces == RefSpaces::Keep && !(math != RefMath::Bare && is_math) &&
        ref_ends_in_control_word_space(text)) {
      // Before a faulty byte the input neither ends nor holds whitespace.
      const bool at_input_end = k + 1 == chars.size() && result.fault == RefFault::None;
      const bool space_next = k + 1 < chars.size() && ref_is_tex_space(chars[k + 1].code);
      if (at_input_end || space_next) result.output.replace(result.output.size() - 1, 1, "{}");
    }
  }
  if (math != RefMath::Bare && in_math && result.fault == RefFault::None) result.output += close;
  return result;
}

#endif
