// Plain-text and LaTeX input converted the plainest way, as the reference
// for the streaming converter's unit loop: decode the whole input, cut it
// into units (a character and the combining marks after it, at most
// UNIT_MAX_MARKS of them; a mark with nothing before it, or after a full
// unit, starts a unit of its own), ask resolve_unit() what each unit
// becomes, and write the texts one after another:
// - an ASCII character that LaTeX input passes through, or whose plain-text
//   rendering is the byte itself, goes out as that byte, without braces;
//   in plain text "{}" parts a hyphen from a hyphen and a comma from a
//   comma, the ligatures "--" and ",," of the T1 fonts (the other ones,
//   "!`", "``", "''", "<<", ">>", cannot form: their second character never
//   prints as itself in plain text);
// - math runs open before a math-mode piece that follows anything else and
//   close before anything else and at the end;
// - with kept spaces, the last piece of a unit that ends in a control word
//   and its space gets "{}" in place of that space when whitespace or the
//   end follows (not inside a wrapped math run, whose delimiter ends it);
// - units go out as one brace group each when units are protected (the
//   math run closed inside it), the control word's space dropped at its end.
// The one source of texts is resolve_unit(); what is checked is how the
// converter assembles them across blocks, and its fast paths.
#ifndef INKMORPH_FUZZ_REFERENCE_UNITS_H
#define INKMORPH_FUZZ_REFERENCE_UNITS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/convert/rendering.h"
#include "core/unicode/unicode_tables.h"
#include "reference_convert.h"
#include "reference_utf8.h"

struct RefUnitsOutcome {
  std::string output;          // the whole conversion (valid input without an unmapped stop)
  RefFault fault = RefFault::None;
  std::uint64_t offset = 0;    // where the faulty character starts
  bool unmapped = false;       // fallback Error: a character without a text comes first
  std::uint32_t unmapped_code = 0;
  std::uint64_t unmapped_offset = 0;
};

// A mark by a search of the Unicode data's runs, not by the converter's bitmap.
inline bool ref_is_mark(std::uint32_t code) {
  const auto& runs = unicode_tables::mark_runs;
  const auto* end = runs + sizeof runs / sizeof runs[0];
  const auto* at = std::upper_bound(runs, end, code, [](std::uint32_t c, const auto& r) { return c < r.first; });
  return at != runs && code <= (at - 1)->last;
}

// Whether a text ends in a command whose glyph forms a T1 ligature with
// the next glyph (>> and << make guillemets, two quotes a double quote, an
// en dash and a hyphen an em dash), followed by its space.
inline bool ref_ends_in_ligature_glyph(const std::string& text) {
  for (const char* command : {"\\textgreater ", "\\textless ", "\\textquoteright ", "\\textquoteleft ",
                              "\\textendash "}) {
    const std::string c(command);
    if (text.size() >= c.size() && text.compare(text.size() - c.size(), c.size(), c) == 0) return true;
  }
  return false;
}

inline bool ref_makes_ligature(char first, int second) { return (first == '-' || first == ',') && second == first; }

inline RefUnitsOutcome ref_convert_units(const unsigned char* s, std::size_t n, InputMode mode, RefMath math,
                                         RefSpaces spaces, bool protect, Fallback fallback) {
  RefUnitsOutcome result;
  const std::vector<RefDecoded> chars = ref_decode_until_fault(s, n, &result.fault, &result.offset);

  // Units as [first, last) indexes into chars.
  std::vector<std::pair<std::size_t, std::size_t>> units;
  for (std::size_t k = 0; k < chars.size();) {
    std::size_t last = k + 1;
    while (last < chars.size() && last - k <= UNIT_MAX_MARKS && ref_is_mark(chars[last].code)) ++last;
    units.emplace_back(k, last);
    k = last;
  }

  const bool wrap = math != RefMath::Bare;
  const std::string open = math == RefMath::Dollar ? "$" : "\\ensuremath{";
  const std::string close = math == RefMath::Dollar ? "$" : "}";
  bool in_math = false;
  std::string& out = result.output;
  const auto leave_math = [&] {
    if (in_math) out += close;
    in_math = false;
  };
  const auto unit_resolved = std::make_unique<ResolvedUnit>();
  for (std::size_t u = 0; u < units.size(); ++u) {
    const std::size_t first = units[u].first, last = units[u].second;
    // The byte after the unit; -1 at the end of the input (a fault is no end).
    const int next = last < chars.size() ? static_cast<int>(s[chars[last].pos])
                     : result.fault != RefFault::None ? static_cast<int>(s[result.offset])
                                                       : -1;
    std::vector<std::uint32_t> codes;
    for (std::size_t k = first; k < last; ++k) codes.push_back(chars[k].code);
    ResolvedUnit& unit = *unit_resolved;
    resolve_unit(codes.data(), codes.size(), mode, fallback, unit);
    if (unit.unmapped) {
      result.unmapped = true;
      result.unmapped_code = codes[unit.unmapped_index];
      result.unmapped_offset = chars[first + unit.unmapped_index].pos;
      return result;
    }
    const std::uint32_t code = codes[0];
    const bool ascii_as_itself =
        codes.size() == 1 && code < 0x80 &&
        (mode == InputMode::Latex ||
         (unit.length == 1 && static_cast<unsigned char>(unit.text[0]) == code && unit.pieces[0].mode == Mode::Text));
    if (ascii_as_itself) {
      leave_math();
      out += static_cast<char>(code);
      if (mode == InputMode::Text && next >= 0 && ref_makes_ligature(static_cast<char>(code), next)) out += "{}";
      continue;
    }
    const bool braces = protect && unit.length != 0;
    if (braces) {
      leave_math();
      out += '{';
    }
    for (std::size_t k = 0; k < unit.piece_count; ++k) {
      const RenderPiece& piece = unit.pieces[k];
      const bool is_math = piece.mode == Mode::Math;
      if (wrap && is_math && !in_math) {
        out += open;
        in_math = true;
      } else if (wrap && !is_math) {
        leave_math();
      }
      std::string text(unit.text + piece.start, piece.length);
      const bool ends_unit = k + 1 == unit.piece_count;
      if (ends_unit && ref_ends_in_control_word_space(text.data(), text.size())) {
        if (protect) {
          text.pop_back();
        } else if (ref_ends_in_ligature_glyph(text)) {
          // A glyph that forms a ligature with what follows ends in "{}".
          text.pop_back();
          text += "{}";
        } else if (spaces == RefSpaces::Keep && !(wrap && is_math) &&
                   (next < 0 || ref_is_tex_space(static_cast<std::uint32_t>(next)))) {
          text.back() = '{';
          text += '}';
        }
      }
      out += text;
    }
    if (braces) {
      leave_math();
      out += '}';
    }
  }
  if (result.fault == RefFault::None) leave_math();
  return result;
}

#endif
