// The Unicode blocks of the table: name, number of rows, first and last key.
// latex_table.cpp checks every row against this list at compile time.
#ifndef INKMORPH_LATEX_BLOCKS_H
#define INKMORPH_LATEX_BLOCKS_H

#include <cstdint>

#include "core/table/latex_row.h"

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
    {Block::Latin1Supplement, "Latin-1 Supplement", 96, 0x00A0, 0x00FF},

    // Latin Extended-A
    {Block::LatinExtendedA, "Latin Extended-A", 123, 0x0100, 0x017E},

    // Latin Extended-B
    {Block::LatinExtendedB, "Latin Extended-B", 51, 0x0181, 0x0237},

    // IPA Extensions
    {Block::IpaExtensions, "IPA Extensions", 13, 0x0253, 0x02A7},

    // Spacing Modifier Letters
    {Block::SpacingModifierLetters, "Spacing Modifier Letters", 5, 0x02C6, 0x02DD},

    // Combining Diacritical Marks
    {Block::CombiningDiacriticalMarks, "Combining Diacritical Marks", 17, 0x0300, 0x0338},

    // Greek and Coptic
    {Block::GreekAndCoptic, "Greek and Coptic", 86, 0x0374, 0x03E1},

    // Cyrillic
    {Block::Cyrillic, "Cyrillic", 215, 0x0400, 0x04FF},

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
    {Block::GeneralPunctuation, "General Punctuation", 37, 0x2007, 0x2052},

    // Currency Symbols
    {Block::CurrencySymbols, "Currency Symbols", 8, 0x20A1, 0x20B1},

    // Combining Diacritical Marks for Symbols
    {Block::CombiningMarksForSymbols, "Combining Diacritical Marks for Symbols", 6, 0x20D6, 0x20DD},

    // Letterlike Symbols
    {Block::LetterlikeSymbols, "Letterlike Symbols", 22, 0x2103, 0x2135},

    // Arrows
    {Block::Arrows, "Arrows", 23, 0x2190, 0x21D5},

    // Mathematical Operators
    {Block::MathematicalOperators, "Mathematical Operators", 86, 0x2200, 0x22FF},

    // Miscellaneous Technical
    {Block::MiscellaneousTechnical, "Miscellaneous Technical", 10, 0x2308, 0x23DF},

    // Control Pictures
    {Block::ControlPictures, "Control Pictures", 2, 0x2422, 0x2423},

    // Geometric Shapes
    {Block::GeometricShapes, "Geometric Shapes", 6, 0x25B3, 0x25EF},

    // Miscellaneous Symbols
    {Block::MiscellaneousSymbols, "Miscellaneous Symbols", 10, 0x2660, 0x26AE},

    // Miscellaneous Mathematical Symbols-A
    {Block::MiscMathSymbolsA, "Miscellaneous Mathematical Symbols-A", 5, 0x27C2, 0x27EF},

    // Supplemental Arrows-A
    {Block::SupplementalArrowsA, "Supplemental Arrows-A", 7, 0x27F5, 0x27FC},

    // Supplemental Mathematical Operators
    {Block::SupplementalMathOperators, "Supplemental Mathematical Operators", 12, 0x2A00, 0x2AB0},

    // Georgian Supplement
    {Block::GeorgianSupplement, "Georgian Supplement", 39, 0x2D00, 0x2D26},

    // Supplemental Punctuation
    {Block::SupplementalPunctuation, "Supplemental Punctuation", 3, 0x2E18, 0x2E3B},

    // CJK Symbols and Punctuation
    {Block::CjkSymbolsAndPunctuation, "CJK Symbols and Punctuation", 2, 0x3008, 0x3009},

    // Private Use Area
    {Block::PrivateUseArea, "Private Use Area", 1, 0xF342, 0xF342},

    // Alphabetic Presentation Forms
    {Block::AlphabeticPresentationForms, "Alphabetic Presentation Forms", 42, 0xFB1D, 0xFB4F},

    // Ancient Greek Numbers
    {Block::AncientGreekNumbers, "Ancient Greek Numbers", 4, 0x10144, 0x10147},

    // Mathematical Alphanumeric Symbols
    {Block::MathAlphanumericSymbols, "Mathematical Alphanumeric Symbols", 164, 0x1D400, 0x1D5CA},

};

#endif
