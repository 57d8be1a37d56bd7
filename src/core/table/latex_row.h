// The shape of one table row. Kept apart from the data so that the data
// file reads as a list of rows and nothing else.
#ifndef INKMORPH_LATEX_ROW_H
#define INKMORPH_LATEX_ROW_H

#include <cstdint>

// The Unicode blocks that hold rows, in code point order.
enum class Block : std::uint8_t {
  BasicLatin,
  Latin1Supplement,
  LatinExtendedA,
  LatinExtendedB,
  IpaExtensions,
  SpacingModifierLetters,
  CombiningDiacriticalMarks,
  GreekAndCoptic,
  Cyrillic,
  Armenian,
  Hebrew,
  Arabic,
  Thai,
  Georgian,
  LatinExtendedAdditional,
  GreekExtended,
  GeneralPunctuation,
  CurrencySymbols,
  CombiningMarksForSymbols,
  LetterlikeSymbols,
  Arrows,
  MathematicalOperators,
  MiscellaneousTechnical,
  ControlPictures,
  GeometricShapes,
  MiscellaneousSymbols,
  MiscMathSymbolsA,
  SupplementalArrowsA,
  SupplementalMathOperators,
  GeorgianSupplement,
  SupplementalPunctuation,
  CjkSymbolsAndPunctuation,
  PrivateUseArea,
  AlphabeticPresentationForms,
  AncientGreekNumbers,
  MathAlphanumericSymbols,
};

// Text rows typeset in running text; math rows need math mode.
enum class Mode : std::uint8_t { Text, Math };

struct LatexRow {
  std::uint32_t code;
  const char* text;
  Block block;
  Mode mode;
};

#endif
