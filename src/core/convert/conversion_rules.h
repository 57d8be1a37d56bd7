// The rules of one conversion, as a value of their own: what the input is,
// how math runs and word spaces are written, what becomes of a character
// without a text. They are fixed for the whole of a text; the converter's
// running state holds a copy of them.
//
// The same file holds the choices by which the R functions name each rule
// (`from = "bibtex"`, `math = "dollar"`) and the one function that turns a
// set of choices into rules, so that every entry point, the R side's
// checks and the fuzz drivers read one table. Plain C++17, no R.
#ifndef INKMORPH_CONVERSION_RULES_H
#define INKMORPH_CONVERSION_RULES_H

#include <cstddef>
#include <cstdint>

// What the input is: the table's own rule (exact bytes), LaTeX source
// (ASCII passes through) or plain text (every character prints as typed).
enum class InputMode : std::uint8_t { Table, Latex, Text };

// What happens to a character that still has no text.
enum class Fallback : std::uint8_t { Placeholder, Keep, Drop, Error };

// How texts of math-mode rows are written: as they stand, or each run of
// consecutive math-mode characters wrapped in \ensuremath{...} or $...$.
enum class MathStyle : std::uint8_t { Bare, EnsureMath, Dollar };

// What follows a text that ends in a control word and its terminating
// space ("\\textnu "): "bare" writes the text as it stands; "keep" writes
// "{}" in place of that space when a space, tab, CR or LF follows in the
// input, or nothing does, since TeX would otherwise skip the word space or
// line end too (at the end, the one that the caller may put after it).
enum class SpaceStyle : std::uint8_t { Bare, Keep };

// The TeX engine the text is for. Under pdfLaTeX every character above
// U+007F is written as LaTeX commands; XeLaTeX and LuaLaTeX read UTF-8 and
// print a character from a font of the preamble, so a character some font
// of it covers goes out as itself.
enum class Engine : std::uint8_t { PdfLatex, XeLatex, LuaLatex };

// Left as it stands, a value is the table's own rule: every character by
// its row or as its own bytes, both styles bare, the exact bytes of the
// table.
struct ConversionRules {
  // Table: each character by its row or as its own bytes (the fallback is
  // not consulted). Latex and Text: by resolve_unit(), a base character
  // together with the combining marks that follow it.
  InputMode from = InputMode::Table;
  // Latex and Text: each unit that is not copied as it stands goes out as
  // one brace group ("{\'e}", "{\ensuremath{\leq}}"), its math run opened
  // and closed inside, so that BibTeX's case changes, purify$ and
  // text.prefix$ take it as one letter. ASCII bytes stay as they are.
  bool protect_units = false;
  MathStyle math = MathStyle::Bare;
  SpaceStyle spaces = SpaceStyle::Bare;
  Fallback fallback = Fallback::Keep;
  Engine engine = Engine::PdfLatex;
  // Text: the ASCII quotes, hyphens and commas go out as themselves and
  // form TeX's ligatures (`` and '' curly quotes, -- and --- dashes, ,,),
  // instead of printing as typed.
  bool tex_ligatures = false;
  // Characters whose glyphs do not copy as themselves are drawn in a span
  // that carries their text. No R choice turns this off (the package
  // option of inkmorph.sty does, in the document); the checks that compare
  // the texts with a model of the table do.
  bool actualtext = true;
};

// ---- the choices that name the rules ----------------------------------------

// The arguments of the R functions that choose a rule, in the order of
// RuleChoices::index.
enum class RuleArgument : std::uint8_t { From, Math, Spaces, Fallback, Engine, Ligatures };
constexpr std::size_t RULE_ARGUMENT_COUNT = 6;

// "from", "math", "spaces", "fallback", "engine", "ligatures".
const char* rule_argument_name(RuleArgument argument) noexcept;

// How many choices an argument has, and the name of each (0-based), in the
// order in which the R functions list them: the default first.
std::size_t rule_choice_count(RuleArgument argument) noexcept;
const char* rule_choice_name(RuleArgument argument, std::size_t choice) noexcept;

// The 1-based index of a choice by its exact name; 0 when there is none.
int rule_choice_index(RuleArgument argument, const char* name) noexcept;

// One choice per argument: its 1-based index among the argument's
// choices, or 0 when the caller left the argument at its default. An
// argument left alone takes its first choice, except under a `from` whose
// choice is the table's own rule ("table"): there it takes the table's
// rule, so that the bytes are those of the table.
struct RuleChoices {
  int index[RULE_ARGUMENT_COUNT] = {0, 0, 0, 0, 0};
  int& operator[](RuleArgument argument) noexcept { return index[static_cast<std::size_t>(argument)]; }
  int operator[](RuleArgument argument) const noexcept { return index[static_cast<std::size_t>(argument)]; }
};

// The rules that `choices` name. False, leaving `rules` alone, when an
// index is out of range; `bad` then names the first such argument.
bool rules_of_choices(const RuleChoices& choices, ConversionRules* rules, RuleArgument* bad) noexcept;

#endif
