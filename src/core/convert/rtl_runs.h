// Right-to-left runs of Hebrew and Arabic script in a left-to-right text.
// pdfLaTeX has no bidirectional algorithm, so the converter marks each run
// the way the Unicode algorithm resolves it in a left-to-right paragraph:
// it starts at a Hebrew or Arabic letter and takes the neutrals (spaces,
// punctuation) between its letters and numbers, which resolve to its
// direction; neutrals between it and a left-to-right letter, a line end,
// a tab or the end of the text resolve to the paragraph's and stay out.
// Numbers after its letters are part of it and keep their left-to-right
// order. The marks, which inkmorph.sty defines:
//
//   \inkmorphrtl{...}      the run, set right to left (TeX--XeT)
//   \inkmorphltr{...}      a number inside it, left to right
//   \inkmorpharabic{...}   a word of Arabic letters, typeset in one font
//                          so that the letters join
//   \inkmorphchar{HEX}{c}  a bracket inside it: the mirrored glyph c,
//                          copying as the character HEX
//
// The run is cut where the converter's input is cut only as far as the
// characters read show: the neutrals wait in the state (RtlRunState) for
// the next strong character, so that any division of a text into blocks
// gives the same output, and the state at a line end is a fresh one.
#ifndef INKMORPH_RTL_RUNS_H
#define INKMORPH_RTL_RUNS_H

#include <cstddef>

#include "core/convert/stream_converter.h"

// The converter without the marking of runs: what convert_step() does for
// the text between the marks.
StepResult convert_step_direct(ConverterState& state, const unsigned char* in, std::size_t n, char* out,
                               std::size_t room, bool at_end) noexcept;

// convert_step() under plain-text and LaTeX input: the direct converter,
// with the runs marked.
StepResult convert_marking_rtl_runs(ConverterState& state, const unsigned char* in, std::size_t n, char* out,
                                    std::size_t room, bool at_end) noexcept;

// Whether the code point opens a run: a right-to-left letter of the
// Hebrew or Arabic blocks or of their presentation forms.
bool opens_rtl_run(std::uint32_t code) noexcept;

// The most output one mark of a run writes.
constexpr std::size_t RTL_MARK_ROOM = 32;

#endif
