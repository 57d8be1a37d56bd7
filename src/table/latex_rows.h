// The mapping table: one row per Unicode code point that has a LaTeX text.
// Columns: key, LaTeX text (raw string: every byte exactly as it is written
// out, a trailing space included), Unicode block, and whether the text is
// meant for text mode (T) or math mode (M).
//
// Rows stay in strictly ascending key order; the compiler checks that, and
// the rows of every block against latex_blocks.h, in latex_table.cpp. To add
// a row, insert it at its key's place and raise its block's count there.
#ifndef INKMORPH_LATEX_ROWS_H
#define INKMORPH_LATEX_ROWS_H

#include "table/latex_row.h"

namespace latex_data {
using B = Block;
constexpr Mode T = Mode::Text;
constexpr Mode M = Mode::Math;

inline constexpr LatexRow latex_rows[] = {
    // Basic Latin
    {0x0020, R"( )", B::BasicLatin, T},
    {0x0023, R"(\#)", B::BasicLatin, T},
    {0x0024, R"(\textdollar )", B::BasicLatin, T},
    {0x0025, R"(\%)", B::BasicLatin, T},
    {0x0026, R"(\&)", B::BasicLatin, T},
    {0x0027, R"(\textquotesingle )", B::BasicLatin, T},
    {0x0028, R"(()", B::BasicLatin, T},
    {0x0029, R"())", B::BasicLatin, T},
    {0x002A, R"(\textasteriskcentered )", B::BasicLatin, T},
    {0x002C, R"(,)", B::BasicLatin, T},
    {0x002F, R"(\textfractionsolidus )", B::BasicLatin, T},
    {0x003C, R"(\textless )", B::BasicLatin, T},
    {0x003E, R"(\textgreater )", B::BasicLatin, T},
    {0x0045, R"(E)", B::BasicLatin, T},
    {0x004F, R"(O)", B::BasicLatin, T},
    {0x005E, R"(\^{ })", B::BasicLatin, T},
    {0x005F, R"(\_)", B::BasicLatin, T},
    {0x0060, R"(\textasciigrave )", B::BasicLatin, T},
    {0x0065, R"(e)", B::BasicLatin, T},
    {0x0066, R"(f)", B::BasicLatin, T},
    {0x0069, R"(i)", B::BasicLatin, T},
    {0x006F, R"(o)", B::BasicLatin, T},
    {0x007B, R"(\{)", B::BasicLatin, T},
    {0x007C, R"(\vert )", B::BasicLatin, M},
    {0x007D, R"(\})", B::BasicLatin, T},
    {0x007E, R"(\texttildelow )", B::BasicLatin, T},

    // Latin-1 Supplement

    // Latin Extended-A

    // Latin Extended-B

    // IPA Extensions

    // Spacing Modifier Letters

    // Combining Diacritical Marks

    // Greek and Coptic

    // Cyrillic

    // Armenian

    // Hebrew

    // Arabic

    // Thai

    // Georgian

    // Latin Extended Additional

    // Greek Extended

    // General Punctuation

    // Currency Symbols

    // Combining Diacritical Marks for Symbols

    // Letterlike Symbols

    // Arrows

    // Mathematical Operators

    // Miscellaneous Technical

    // Control Pictures

    // Geometric Shapes

    // Miscellaneous Symbols

    // Miscellaneous Mathematical Symbols-A

    // Supplemental Arrows-A

    // Supplemental Mathematical Operators

    // Georgian Supplement

    // Supplemental Punctuation

    // CJK Symbols and Punctuation

    // Private Use Area

    // Alphabetic Presentation Forms

    // Ancient Greek Numbers

    // Mathematical Alphanumeric Symbols
};
}  // namespace latex_data

using latex_data::latex_rows;

#endif
