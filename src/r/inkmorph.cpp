// Inkmorph: the LaTeX text of the first character of x[1], or x itself.
#include "r/arguments.h"
#include "r/entry.h"
#include "r/first_wchar.h"
#include "core/table/latex_table.h"

SEXP Inkmorph(SEXP x) {
  require_character_element(x, "x");
  WcharScratch scratch{};
  const int row = find_latex(first_wchar(STRING_ELT(x, 0), scratch));
  if (row == LATEX_NOT_FOUND) return x;
  // Returned at once, so it needs no protection. The texts are ASCII.
  return Rf_mkString(latex_texts[row]);
}
