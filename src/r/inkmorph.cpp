// Inkmorph: the LaTeX text of the first character of x[1], or x itself.
#include "core/table/latex_table.h"
#include "r/arguments.h"
#include "r/entry.h"
#include "r/strings.h"

SEXP Inkmorph(SEXP x) {
  require_character_element(x, "x");
  WcharScratch scratch{};
  // A first character that does not decode reads as U+FFFD, which has no
  // row: x comes back as it is.
  const int row = find_latex(element_first_code(STRING_ELT(x, 0), current_text_locale(), scratch));
  if (row == LATEX_NOT_FOUND) return x;
  // Returned at once, so it needs no protection. The texts are ASCII.
  return Rf_mkString(latex_texts[row]);
}
