// The one conversion core behind inkmorph_file() and to_latex(). Plain
// C++17, no R. It turns UTF-8 bytes into LaTeX source: each character with
// a row becomes the row's text, every other character goes out as its own
// bytes (U+0000, tab, CR and LF included).
//
// The converter owns no memory. The caller hands it input and an output
// buffer, block by block; its state is a plain struct, so a caller may
// drop it at any point (even by a longjmp) without leaking anything.
#ifndef INKMORPH_STREAM_CONVERTER_H
#define INKMORPH_STREAM_CONVERTER_H

#include <cstddef>
#include <cstdint>

#include "core/convert/rendering.h"
#include "core/utf8/utf8.h"

// How texts of math-mode rows are written: as they stand, or each run of
// consecutive math-mode characters wrapped in \ensuremath{...} or $...$.
enum class MathStyle : std::uint8_t { Bare, EnsureMath, Dollar };

// What follows a text that ends in a control word and its terminating
// space ("\\textnu "): "bare" writes the text as it stands; "keep" writes
// "{}" in place of that space when a space, tab, CR or LF follows in the
// input, or nothing does, since TeX would otherwise skip the word space or
// line end too (at the end, the one that the caller may put after it).
enum class SpaceStyle : std::uint8_t { Bare, Keep };

struct ConverterState {
  MathStyle math = MathStyle::Bare;
  SpaceStyle spaces = SpaceStyle::Bare;
  // Table: each character by its row or as its own bytes (the fallback is
  // not consulted). Latex and Text: by resolve_unit(), a base character
  // together with the combining marks that follow it.
  InputMode from = InputMode::Table;
  Fallback fallback = Fallback::Placeholder;
  // Latex and Text: each unit that is not copied as it stands goes out as
  // one brace group ("{\'e}", "{\ensuremath{\leq}}"), its math run opened
  // and closed inside, so that BibTeX's case changes, purify$ and
  // text.prefix$ take it as one letter. ASCII bytes stay as they are.
  bool protect_units = false;
  // Latex and Text: the unit read but not written yet, since a mark may
  // still follow: its codes (base first) and their input offsets.
  std::uint8_t held = 0;
  std::uint32_t held_codes[UNIT_MAX_CODES];
  std::uint64_t held_offsets[UNIT_MAX_CODES];
  // "keep": the last text of a block ended in a control word, and its
  // terminating space is not written yet; the next input byte decides
  // between " " and "{}".
  bool owes_space = false;
  bool in_math_run = false;     // an opening "\ensuremath{" or "$" is not closed yet
  bool wrote_non_ascii = false; // some output byte is 0x80 or above
  std::uint64_t offset = 0;     // bytes of input consumed so far
};

enum class StepStatus : std::uint8_t {
  Done,        // all input consumed (and, at the end, any math run closed
               // and any owed space written)
  OutputFull,  // room ran out: drain the output and call again with the rest
  NeedInput,   // the input ends inside a character: call again with more
  Invalid,     // the input is not UTF-8; `error` and `error_offset` say where
  Unmapped,    // fallback Error: `unmapped_code` at `error_offset` has no text
};

struct StepResult {
  StepStatus status;
  std::size_t consumed;  // input bytes used
  std::size_t produced;  // output bytes written
  Utf8Error error;
  std::uint64_t error_offset;  // 0-based input offset of the faulty sequence
  std::uint32_t unmapped_code; // Unmapped: the character without a text
};

// A state at the start of a text under the rules of `rules` (math and
// space styles, input mode, fallback, brace protection), all else fresh.
inline ConverterState fresh_state(const ConverterState& rules) noexcept {
  ConverterState state;
  state.math = rules.math;
  state.spaces = rules.spaces;
  state.from = rules.from;
  state.fallback = rules.fallback;
  state.protect_units = rules.protect_units;
  return state;
}

// Converts from `in` (n bytes) into `out` (room bytes). `at_end` tells that
// no input follows this block. Output is only written whole: a character's
// text is never split across two calls. `room` must be at least
// CONVERTER_MIN_ROOM for the call to make progress.
StepResult convert_step(ConverterState& state, const unsigned char* in, std::size_t n, char* out,
                        std::size_t room, bool at_end) noexcept;

// The most output one character can need: its text between a closing and
// an opening math delimiter.
extern const std::size_t CONVERTER_MIN_ROOM;

#endif
