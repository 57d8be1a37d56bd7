// Text-mode accent commands for combining marks, for a base letter that has
// no composed row: a converter writes the command with the base's text as
// its argument, innermost mark first, so that e + U+0304 + U+0301 becomes
// \'{\={e}} and t + U+0323 becomes \d{t}.
//
// Columns: the combining mark, the accent command (it takes one argument),
// where the mark sits, the package that defines the command ("" for T1 and
// the LaTeX kernel), and the font encoding it needs besides T1 ("" for none).
//
// `place` decides the base: under a mark Above, i and j lose their dot
// (\i, \j), as in \v{\i}; a mark Below keeps it (\d{i}).
//
// Stacking: an accent stacks over an inner accented letter only where the
// inner pair is one glyph of the font (\'{\"{\i}} prints a single letter,
// ï being a T1 glyph). Over an inner pair that TeX builds with \accent
// (\={e}: T1 has no e with macron) TeX sets the outer accent beside the
// letter, not above it, so \'{\={e}} compiles but prints a free acute and
// ē. For the frequent pairs tipa has one accent for both marks
// (\textacutemacron{e} for e + U+0304 + U+0301, \textgravemacron,
// \textcircumacute, \textgravedot, \textdotacute, ...).
//
// A mark without a base takes an empty argument, \'{}: the accent then
// prints alone at its own width, and every command here compiles so.
//
// Marks left out on purpose: U+0361 and the other double marks span two
// bases, which one accent on one base cannot show; U+031B (horn) and
// U+0313/U+0314 (Greek breathings) exist only precomposed with their
// letters in T5 and LGR; U+032E (breve below) has no text accent in T1 or
// tipa.
#ifndef INKMORPH_LATEX_ACCENTS_H
#define INKMORPH_LATEX_ACCENTS_H

#include <cstdint>

#include "core/table/latex_row.h"

enum class AccentPlace : std::uint8_t { Above, Below, Overlay };

struct LatexAccent {
  std::uint32_t mark;
  const char* command;
  AccentPlace place;
  const char* package;
  const char* encoding;
};

namespace latex_accent_data {
constexpr AccentPlace Above = AccentPlace::Above;
constexpr AccentPlace Below = AccentPlace::Below;
constexpr AccentPlace Overlay = AccentPlace::Overlay;

inline constexpr LatexAccent latex_accents[] = {
    {0x0300, R"(\`)", Above, "", ""},
    {0x0301, R"(\')", Above, "", ""},
    {0x0302, R"(\^)", Above, "", ""},
    {0x0303, R"(\~)", Above, "", ""},
    {0x0304, R"(\=)", Above, "", ""},
    {0x0306, R"(\u)", Above, "", ""},
    {0x0307, R"(\.)", Above, "", ""},
    {0x0308, R"(\")", Above, "", ""},
    {0x0309, R"(\h)", Above, "", "T5"},
    {0x030A, R"(\r)", Above, "", ""},
    {0x030B, R"(\H)", Above, "", ""},
    {0x030C, R"(\v)", Above, "", ""},
    {0x030D, R"(\textvbaraccent)", Above, "tipa", ""},
    {0x030E, R"(\textdoublevbaraccent)", Above, "tipa", ""},
    {0x030F, R"(\textdoublegrave)", Above, "tipa", ""},
    {0x0310, R"(\textdotbreve)", Above, "tipa", ""},
    {0x0311, R"(\textroundcap)", Above, "tipa", ""},
    {0x0312, R"(\textcommaabove)", Above, "", ""},
    {0x0316, R"(\textsubgrave)", Below, "tipa", ""},
    {0x0317, R"(\textsubacute)", Below, "tipa", ""},
    {0x031C, R"(\textsublhalfring)", Below, "tipa", ""},
    {0x031D, R"(\textraising)", Below, "tipa", ""},
    {0x031E, R"(\textlowering)", Below, "tipa", ""},
    {0x031F, R"(\textsubplus)", Below, "tipa", ""},
    {0x0320, R"(\textsubbar)", Below, "tipa", ""},
    {0x0323, R"(\d)", Below, "", ""},
    {0x0324, R"(\textsubumlaut)", Below, "tipa", ""},
    {0x0325, R"(\textsubring)", Below, "tipa", ""},
    {0x0326, R"(\textcommabelow)", Below, "", ""},
    {0x0327, R"(\c)", Below, "", ""},
    {0x0328, R"(\k)", Below, "", ""},
    {0x0329, R"(\textsyllabic)", Below, "tipa", ""},
    {0x032A, R"(\textsubbridge)", Below, "tipa", ""},
    {0x032C, R"(\textsubwedge)", Below, "tipa", ""},
    {0x032D, R"(\textsubcircum)", Below, "tipa", ""},
    {0x032F, R"(\textsubarch)", Below, "tipa", ""},
    {0x0330, R"(\textsubtilde)", Below, "tipa", ""},
    {0x0331, R"(\b)", Below, "", ""},
    {0x0334, R"(\textsuperimposetilde)", Overlay, "tipa", ""},
    {0x0339, R"(\textsubrhalfring)", Below, "tipa", ""},
    {0x033A, R"(\textinvsubbridge)", Below, "tipa", ""},
    {0x033B, R"(\textsubsquare)", Below, "tipa", ""},
    {0x033C, R"(\textseagull)", Below, "tipa", ""},
    {0x033D, R"(\textovercross)", Above, "tipa", ""},
};
}  // namespace latex_accent_data

using latex_accent_data::latex_accents;

constexpr int LATEX_ACCENT_COUNT =
    static_cast<int>(sizeof(latex_accents) / sizeof(latex_accents[0]));

namespace latex_accent_detail {
constexpr bool strictly_ascending() { return keys_strictly_ascending(latex_accents, &LatexAccent::mark); }
// Every key is a combining mark of the blocks the list draws from.
constexpr bool combining_marks() {
  for (int i = 0; i < LATEX_ACCENT_COUNT; ++i) {
    if (latex_accents[i].mark < 0x0300 || latex_accents[i].mark > 0x036F) return false;
  }
  return true;
}
}  // namespace latex_accent_detail

static_assert(latex_accent_detail::strictly_ascending(),
              "accents must be in strictly ascending mark order");
static_assert(latex_accent_detail::combining_marks(),
              "an accent key is not a combining diacritical mark");

// Index of the accent for combining mark `mark`, or -1 when it has none.
constexpr int find_latex_accent(std::uint32_t mark) noexcept {
  return find_sorted_row(latex_accents, &LatexAccent::mark, mark);
}

#endif
