// What converted text needs in a pdfLaTeX preamble, decided in one place:
// what each table row needs (T1, the script encoding current for its text,
// its packages, the support package inkmorph.sty), what the text written
// for a character beyond the table needs (its packages and encodings, and
// those of the rows it is built from), and the preamble lines of a whole
// text in the order to load them, with the first line each character
// needs. latex_requirements(), latex_rendering() and the compile check
// format these answers. Plain C++17, no R.
#ifndef INKMORPH_TEXT_NEEDS_H
#define INKMORPH_TEXT_NEEDS_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/convert/conversion_rules.h"
#include "core/requirements/local_vector.h"

// ---- one row ----------------------------------------------------------------

// The names of a comma-separated list, each once, in order ("" gives none).
LocalVector<std::string> split_names(const char* list, bool allow_space_after_comma);

// What a text in a block needs of its script and of packages, as the
// compile check typesets it: the context's package (if any), then the
// packages the text names beyond the base ones that every check loads.
struct RowContext {
  std::size_t context;       // index in script_contexts
  std::string encoding;      // the one current for the text (last of fontenc)
  LocalVector<std::string> packages;
};
RowContext row_context(const char* block, const char* text, const LocalVector<std::string>& named);

// What a table row needs in a document's preamble.
struct RowNeeds {
  bool t1 = false;           // T1 as the current encoding (or after a script encoding)
  std::string encoding;      // the script encoding current for its text
  LocalVector<std::string> packages;
  bool support = false;      // inkmorph.sty
};
// `row` is an index of the table.
const RowNeeds& row_needs(int row);

// Whether an encoding is one whose commands inkmorph.sty makes usable from
// any other encoding.
bool is_support_encoding(const std::string& name) noexcept;

// ---- one character alone ----------------------------------------------------

// The text the conversion writes for a character alone (spaces bare, the
// placeholder for a character without a text), where it comes from, its
// mode, the packages and encodings that its resolution names (", "
// separated) and the rows, other than its own, that it is built from.
struct Rendering {
  std::uint32_t code = 0;
  std::string text;
  bool non_ascii = false;    // the text holds a byte above 0x7F
  bool converted = true;     // false if the converter did not finish (a fault)
  const char* source = "table";
  bool math = false;
  std::string packages;
  std::string encodings;
  LocalVector<std::uint32_t> rows;
};
// `rules`: the from and math of the conversion; the rest is set here.
Rendering render_alone(std::uint32_t code, ConversionRules rules);

// What a rendering needs beyond the base preamble, comma separated (its
// package column, or the encoding of a script command or the package of a
// math alphabet of its text, the encodings it names and what the rows it is
// built from need), and whether those rows need T1 or inkmorph.sty.
struct RenderingNeeds {
  std::string needs;
  bool t1 = false;
  bool support = false;
};
RenderingNeeds rendering_needs(const char* text, const char* packages, const char* encodings,
                               const LocalVector<std::uint32_t>& rows);

// ---- a whole text -----------------------------------------------------------

// One converted character of a text, as latex_requirements(details = TRUE)
// shows it. The table's rows come first (in table order), then the
// characters beyond it (in order of first appearance).
struct CharacterNeed {
  std::uint32_t code;
  std::string latex;
  bool non_ascii;            // latex holds a byte above 0x7F
  const char* source;        // as Rendering's
  bool math;
  std::string first_line;    // the first preamble line it needs; "" for none
  bool has_first_line;
  // For the inline support block: whether its text counts, and the script
  // encoding it is read under.
  bool for_support;
  std::string support_encoding;
};

struct PreambleNeeds {
  LocalVector<CharacterNeed> characters;
  LocalVector<std::string> lines;  // in the order to load them
  bool support = false;            // the last line is \usepackage{inkmorph}
  bool placeholder = false;        // some character writes \inkmorphunmapped
};

// `codes`: the distinct code points of the text, in order of first
// appearance; `stacked`: the text holds two combining marks in a row.
// `rules.from` is the input mode; math is written as \ensuremath.
PreambleNeeds text_requirements(const std::uint32_t* codes, std::size_t count, bool stacked,
                                   ConversionRules rules);

#endif
