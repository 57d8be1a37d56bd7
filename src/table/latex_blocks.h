// The Unicode blocks of the table: name, number of rows, first and last key.
// latex_table.cpp checks every row against this list at compile time.
#ifndef INKMORPH_LATEX_BLOCKS_H
#define INKMORPH_LATEX_BLOCKS_H

#include <cstdint>

#include "table/latex_row.h"

struct BlockInfo {
  Block block;
  const char* name;
  int rows;
  std::uint32_t first_key;
  std::uint32_t last_key;
};

inline constexpr BlockInfo latex_blocks[] = {
    {Block::BasicLatin, "Basic Latin", 26, 0x0020, 0x007E},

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

#endif
