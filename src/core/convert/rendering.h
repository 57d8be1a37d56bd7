// What a character, or a base character with the combining marks that
// follow it, becomes under the conversion rules of plain-text and LaTeX
// input. The one place that decides it: the streaming converter, the
// unmapped scan and the per-character view all ask resolve_unit().
// Plain C++17, no R.
//
// Order of the sources for one character without marks:
//   1. ASCII under the input's own rule (LaTeX input: the byte itself;
//      plain text: the byte or the text that prints it as typed);
//   2. a combining mark standing alone: its text accent on an empty
//      argument (\'{}), else its row (a math accent gets an empty argument);
//   3. the table's row;
//   4. the extra rows, with the package or font encoding they need;
//   5. the canonical decomposition, taken as a base and its marks;
//   6. the compatibility forms LaTeX can show (raised and lowered
//      characters, mathematical letters, ligatures, the Unicode spaces);
//   7. invisible format characters: dropped, nothing written;
//   8. else the fallback.
//
// A base with marks is first composed canonically; the longest composed
// prefix that has a row gives the base text and the rest of the marks are
// applied to it as text accents, innermost first. Two marks above for
// which tipa has one paired accent (\textacutemacron{e}) take that command
// instead of a nested pair, since T1 cannot stack an accent over a letter
// that is itself built with \accent.
#ifndef INKMORPH_RENDERING_H
#define INKMORPH_RENDERING_H

#include <cstddef>
#include <cstdint>

#include "core/convert/conversion_rules.h"
#include "core/table/latex_row.h"

enum class RenderSource : std::uint8_t {
  Table,
  Composition,
  Decomposition,
  Compatibility,
  Extra,
  Dropped,
  Fallback,
};

const char* render_source_name(RenderSource source) noexcept;

// The most marks held after one base; a longer run of marks is cut there
// and the rest go out as marks without a base.
constexpr std::size_t UNIT_MAX_MARKS = 16;
constexpr std::size_t UNIT_MAX_CODES = UNIT_MAX_MARKS + 1;

// Room for the text of one unit: the longest base text, each mark as an
// accent command around it or as a text of its own, and per piece a math
// delimiter pair and "{}".
constexpr std::size_t UNIT_TEXT_MAX = 4096;
constexpr std::size_t UNIT_MAX_PIECES = 4 * UNIT_MAX_CODES;
constexpr std::size_t UNIT_MAX_NEEDS = 6;

// One stretch of a unit's text in one mode.
struct RenderPiece {
  std::uint16_t start;
  std::uint16_t length;
  Mode mode;
};

struct ResolvedUnit {
  char text[UNIT_TEXT_MAX];
  std::size_t length = 0;
  RenderPiece pieces[UNIT_MAX_PIECES];
  std::size_t piece_count = 0;
  RenderSource source = RenderSource::Table;  // of the base, or of the whole unit
  bool non_ascii = false;                     // some text byte is 0x80 or above
  // The first code of the unit that went to the fallback under Error, and
  // its index in the unit; unmapped false when there is none.
  bool unmapped = false;
  std::size_t unmapped_index = 0;
  // Packages and font encodings the texts need beyond the base preamble.
  const char* packages[UNIT_MAX_NEEDS];
  std::size_t package_count = 0;
  const char* encodings[UNIT_MAX_NEEDS];
  std::size_t encoding_count = 0;
  // The keys of the table rows whose texts the unit's text is built from
  // (the base of a decomposition, the target of a compatibility form, a
  // mark with a text row of its own), each once: such a text needs what
  // those rows need (their script's font encoding, their packages, T1),
  // which is known where the rows' requirements are.
  std::uint32_t rows[UNIT_MAX_CODES];
  std::size_t row_count = 0;

  // Empties the unit for the next resolution (the buffers stay as they are).
  void clear() noexcept {
    length = 0;
    piece_count = 0;
    source = RenderSource::Table;
    non_ascii = false;
    unmapped = false;
    unmapped_index = 0;
    package_count = 0;
    encoding_count = 0;
    row_count = 0;
  }
};

// Resolves codes[0] (the base) followed by count - 1 combining marks.
// `mode` is Latex or Text. Under Fallback::Error, a code without a text
// sets `unmapped` and stops the resolution there (the text is then of no
// use).
void resolve_unit(const std::uint32_t* codes, std::size_t count, InputMode mode, Fallback fallback,
                  ResolvedUnit& unit) noexcept;

// The placeholder text of a code: \inkmorphunmapped{00E9}. Writes at most
// 32 bytes to out and returns the length.
std::size_t placeholder_text(std::uint32_t code, char* out) noexcept;

// Whether plain text must break the pair first, second (a ligature of the
// T1 fonts such as "--" or ",,") by "{}" between them.
bool breaks_ligature(unsigned char first, unsigned char second) noexcept;

#endif
