// What the default (non-table) conversion writes for a table row whose own
// text cannot stand alone in running text, or prints another glyph there.
// The table keeps its texts; the exact-bytes setting still writes them.
//
// Two reasons:
//   Alone  the row's text takes an argument and stops the run on its own
//          (a math accent as "\acute ", a radical, a brace, a tipa accent
//          before the end of a paragraph): the default writes the sign on
//          an empty or blank argument, or the sign itself (\surd for the
//          square root), or, for an accent, the text accent on an empty
//          group, which prints the spacing accent;
//   Glyph  the row's text compiles but prints another character in upright
//          running text (math-italic dotless letters, the numeral koppa for
//          the archaic one, full-size primes below the superscript line,
//          oversized delimiter pieces, Latin punctuation and digits for the
//          Arabic ones): the default writes a text that prints the right
//          glyph with a font of Debian's TeX Live;
//   Distinct the row's text is also the text of another character of a
//          different NFC form (the micro sign and the Greek mu, the em
//          dash and the horizontal bar): the default writes a text of its
//          own that prints the same glyph, so that every text the default
//          writes stands for one character and can be read back.
//
// Columns: key, LaTeX text (raw string, every byte as written out), text
// (T) or math (M) mode (a math text is written inside \ensuremath or $...$
// as the conversion's math setting says), the package that defines the
// text's command ("" for the base set: textcomp, amsmath, amssymb,
// mathtools, the LaTeX kernel and inkmorph.sty), the font encoding that
// must be loaded besides T1 ("" for none), and the reason.
//
// Rows stay in strictly ascending key order and every key is a key of the
// table; the compiler checks both below. tools/check-default-texts.R
// typesets every row in running text and reads it back from the PDF.
#ifndef INKMORPH_LATEX_DEFAULT_TEXTS_H
#define INKMORPH_LATEX_DEFAULT_TEXTS_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/table/latex_row.h"

#include "core/table/latex_table.h"

enum class DefaultReason : std::uint8_t { Alone, Glyph, Distinct };

struct LatexDefaultText {
  std::uint32_t code;
  const char* text;
  Mode mode;
  const char* package;
  const char* encoding;
  DefaultReason reason;
};

namespace latex_default_data {
constexpr Mode T = Mode::Text;
constexpr Mode M = Mode::Math;
constexpr DefaultReason A = DefaultReason::Alone;
constexpr DefaultReason G = DefaultReason::Glyph;
constexpr DefaultReason D = DefaultReason::Distinct;

inline constexpr LatexDefaultText latex_default_texts[] = {
    {0x00B5, R"(\inkmorphmicro{})", T, "", "", D},
    {0x0131, R"(\i{})", T, "", "", G},
    {0x0237, R"(\j{})", T, "", "", G},
    {0x0300, R"(\`{})", T, "", "", A},
    {0x0301, R"(\'{})", T, "", "", A},
    {0x0302, R"(\^{})", T, "", "", A},
    {0x0303, R"(\~{})", T, "", "", A},
    {0x0304, R"(\={})", T, "", "", A},
    {0x0305, R"(\overline{\ })", M, "", "", A},
    {0x0306, R"(\u{})", T, "", "", A},
    {0x0307, R"(\.{})", T, "", "", A},
    {0x0308, R"(\"{})", T, "", "", A},
    {0x030C, R"(\v{})", T, "", "", A},
    {0x030D, R"(\textvbaraccent{})", T, "tipa", "", A},
    {0x030E, R"(\textdoublevbaraccent{})", T, "tipa", "", A},
    {0x030F, R"(\textdoublegrave{})", T, "tipa", "", A},
    {0x0331, R"(\b{})", T, "", "", A},
    {0x0332, R"(\underline{\ })", M, "", "", A},
    {0x0337, R"(\inkmorphshortsolidus )", M, "", "", D},
    {0x0387, R"(\textperiodcentered{})", T, "", "", G},
    {0x0398, R"(\textTheta{})", T, "", "LGR", G},
    {0x039E, R"(\textXi{})", T, "", "LGR", G},
    {0x03A5, R"(\textUpsilon{})", T, "", "LGR", G},
    {0x03D9, R"(\textqoppa{})", T, "textalpha", "", G},
    {0x03DD, R"(\textdigamma{})", T, "textalpha", "", G},
    {0x05A2, R"(\hebatnahhafukh )", T, "", "", D},
    {0x060C, R"({\fontencoding{LAE}\selectfont ,})", T, "", "LAE", G},
    {0x061B, R"({\fontencoding{LAE}\selectfont ;})", T, "", "LAE", G},
    {0x061F, R"({\fontencoding{LAE}\selectfont ?})", T, "", "LAE", G},
    {0x0660, R"({\fontencoding{LAE}\selectfont 0})", T, "", "LAE", G},
    {0x0661, R"({\fontencoding{LAE}\selectfont 1})", T, "", "LAE", G},
    {0x0662, R"({\fontencoding{LAE}\selectfont 2})", T, "", "LAE", G},
    {0x0663, R"({\fontencoding{LAE}\selectfont 3})", T, "", "LAE", G},
    {0x0664, R"({\fontencoding{LAE}\selectfont 4})", T, "", "LAE", G},
    {0x0665, R"({\fontencoding{LAE}\selectfont 5})", T, "", "LAE", G},
    {0x0666, R"({\fontencoding{LAE}\selectfont 6})", T, "", "LAE", G},
    {0x0667, R"({\fontencoding{LAE}\selectfont 7})", T, "", "LAE", G},
    {0x0668, R"({\fontencoding{LAE}\selectfont 8})", T, "", "LAE", G},
    {0x0669, R"({\fontencoding{LAE}\selectfont 9})", T, "", "LAE", G},
    {0x066A, R"({\fontencoding{LAE}\selectfont \%})", T, "", "LAE", G},
    {0x06D5, R"(\inkmorphae )", T, "", "LAE", D},
    {0x06F0, R"({\fontencoding{LFE}\selectfont 0})", T, "", "LFE", G},
    {0x06F1, R"({\fontencoding{LFE}\selectfont 1})", T, "", "LFE", G},
    {0x06F2, R"({\fontencoding{LFE}\selectfont 2})", T, "", "LFE", G},
    {0x06F3, R"({\fontencoding{LFE}\selectfont 3})", T, "", "LFE", G},
    {0x06F4, R"({\fontencoding{LFE}\selectfont 4})", T, "", "LFE", G},
    {0x06F5, R"({\fontencoding{LFE}\selectfont 5})", T, "", "LFE", G},
    {0x06F6, R"({\fontencoding{LFE}\selectfont 6})", T, "", "LFE", G},
    {0x06F7, R"({\fontencoding{LFE}\selectfont 7})", T, "", "LFE", G},
    {0x06F8, R"({\fontencoding{LFE}\selectfont 8})", T, "", "LFE", G},
    {0x06F9, R"({\fontencoding{LFE}\selectfont 9})", T, "", "LFE", G},
    {0x1FBD, R"(\inkmorphkoronis{})", T, "", "", D},
    {0x1FFD, R"(\inkmorphoxia{})", T, "", "", D},
    {0x2010, R"(\inkmorphhyphen{})", T, "", "", D},
    {0x2015, R"(\inkmorphhorizontalbar{})", T, "", "", D},
    {0x2024, R"(\inkmorphonedotleader{})", T, "", "", D},
    {0x2025, R"(\inkmorphtwodotleader{})", T, "", "", D},
    {0x2032, R"({}^{\prime})", M, "", "", G},
    {0x2033, R"({}^{\prime\prime})", M, "", "", G},
    {0x2036, R"({}^{\backprime\backprime})", M, "", "", G},
    {0x203C, R"(\inkmorphdoubleexclamation{})", T, "", "", D},
    {0x20D6, R"(\overleftarrow{})", M, "", "", A},
    {0x20D7, R"(\vec{})", M, "", "", A},
    {0x20D8, R"(\inkmorphringoverlay{})", T, "", "", D},
    {0x20D9, R"(\inkmorphclockwiseringoverlay{})", T, "", "", D},
    {0x20DA, R"(\inkmorphanticlockwiseringoverlay{})", T, "", "", D},
    {0x20DD, R"(\inkmorphenclosingcircle{})", T, "", "", D},
    {0x2212, R"(\inkmorphminus )", M, "", "", D},
    {0x221A, R"(\surd)", M, "", "", A},
    {0x221B, R"(\sqrt[3]{})", M, "", "", A},
    {0x221C, R"(\sqrt[4]{})", M, "", "", A},
    {0x22A6, R"(\inkmorphassertion )", M, "", "", D},
    {0x22FF, R"(\inkmorphbagmembership )", M, "", "", D},
    {0x23DE, R"(\overbrace{})", M, "", "", A},
    {0x23DF, R"(\underbrace{})", M, "", "", A},
    {0x27EE, R"(\left\lgroup\vphantom{(}\right.)", M, "", "", G},
    {0x27EF, R"(\left.\vphantom{(}\right\rgroup)", M, "", "", G},
    {0x2A2F, R"(\inkmorphvectortimes )", M, "", "", D},
    {0x2E3A, R"(\inkmorphtwoemdash{})", T, "", "", D},
    {0x2E3B, R"(\inkmorphthreeemdash{})", T, "", "", D},
    {0x3008, R"(\textlangle{})", T, "", "", D},
    {0x3009, R"(\textrangle{})", T, "", "", D},
};
}  // namespace latex_default_data

using latex_default_data::latex_default_texts;

constexpr int LATEX_DEFAULT_TEXTS_SIZE =
    static_cast<int>(sizeof(latex_default_texts) / sizeof(latex_default_texts[0]));

namespace latex_default_detail {
constexpr bool ascending() { return keys_strictly_ascending(latex_default_texts, &LatexDefaultText::code); }
constexpr bool all_in_table() {
  for (int i = 0; i < LATEX_DEFAULT_TEXTS_SIZE; ++i) {
    if (find_latex(latex_default_texts[i].code) == LATEX_NOT_FOUND) return false;
  }
  return true;
}
// A text that differs from the table's: an override equal to its row would
// change nothing and hide a row that was meant to be mended.
constexpr bool same_text(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (*a != *b) return false;
    if (*a == '\0') return true;
  }
}
constexpr bool all_differ() {
  for (int i = 0; i < LATEX_DEFAULT_TEXTS_SIZE; ++i) {
    const int row = find_latex(latex_default_texts[i].code);
    if (row != LATEX_NOT_FOUND && same_text(latex_texts[row], latex_default_texts[i].text)) return false;
  }
  return true;
}
}  // namespace latex_default_detail

static_assert(latex_default_detail::ascending(),
              "latex_default_texts: keys must be unique and in ascending order");
static_assert(latex_default_detail::all_in_table(),
              "latex_default_texts: every key must be a key of the table");
static_assert(latex_default_detail::all_differ(),
              "latex_default_texts: every text must differ from its table row's");

// Whether a row of the table has a default text, by row index: the
// converter's fast path for single rows skips those rows.
inline constexpr std::array<bool, LATEX_TABLE_SIZE> LATEX_ROW_HAS_DEFAULT = [] {
  std::array<bool, LATEX_TABLE_SIZE> flags{};
  for (const LatexDefaultText& d : latex_default_texts) flags[find_latex(d.code)] = true;
  return flags;
}();

// Index of the default text for `code`, or LATEX_NOT_FOUND when the table's
// own text is the default.
constexpr int find_latex_default(std::uint32_t code) noexcept {
  return find_sorted_row(latex_default_texts, &LatexDefaultText::code, code);
}

#endif
