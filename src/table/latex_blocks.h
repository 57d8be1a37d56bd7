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
    {Block::Armenian, "Armenian", 83, 0x0531, 0x058A},

    // Hebrew
    {Block::Hebrew, "Hebrew", 83, 0x0591, 0x05F4},

    // Arabic
    {Block::Arabic, "Arabic", 76, 0x060C, 0x06F9},

    // Thai
    {Block::Thai, "Thai", 87, 0x0E01, 0x0E5B},

    // Georgian
    {Block::Georgian, "Georgian", 83, 0x10A0, 0x10FD},

    // Latin Extended Additional
    {Block::LatinExtendedAdditional, "Latin Extended Additional", 142, 0x1E02, 0x1EF9},

    // Greek Extended
    {Block::GreekExtended, "Greek Extended", 233, 0x1F00, 0x1FFE},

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
