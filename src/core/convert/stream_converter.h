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

#include "core/convert/conversion_rules.h"
#include "core/convert/latex_input.h"
#include "core/convert/rendering.h"
#include "core/convert/rtl_run_state.h"
#include "core/utf8/utf8.h"

// The rules of the text being converted, then where the conversion stands.
struct ConverterState {
  ConversionRules rules;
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
  RtlRunState rtl;              // plain-text and LaTeX input: the right-to-left run
  LatexInputState latex;        // LaTeX input: where its own markup stands

  ConverterState() = default;
  // A state at the start of a text under `rules`.
  explicit ConverterState(const ConversionRules& start_rules) noexcept : rules(start_rules) {}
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
