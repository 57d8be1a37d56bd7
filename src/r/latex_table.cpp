// LatexTable: the whole table handed to R as four parallel columns, for
// latex_table() to turn into a data frame. The table itself stays compiled
// into the library; this only copies it out.
#include "r/entry.h"
#include "core/table/latex_table.h"

SEXP LatexTable() {
  const R_xlen_t n = LATEX_TABLE_SIZE;
  SEXP out = Rf_protect(Rf_allocVector(VECSXP, 4));
  SEXP codes = Rf_allocVector(INTSXP, n);
  SET_VECTOR_ELT(out, 0, codes);
  SEXP texts = Rf_allocVector(STRSXP, n);
  SET_VECTOR_ELT(out, 1, texts);
  SEXP blocks = Rf_allocVector(STRSXP, n);
  SET_VECTOR_ELT(out, 2, blocks);
  SEXP math = Rf_allocVector(LGLSXP, n);
  SET_VECTOR_ELT(out, 3, math);

  // The columns are reachable from `out`, so they stay protected while the
  // strings below are allocated. Texts and block names are ASCII.
  int* code_cells = INTEGER(codes);
  int* math_cells = LOGICAL(math);
  for (int i = 0; i < LATEX_TABLE_SIZE; ++i) {
    code_cells[i] = static_cast<int>(latex_codes[i]);
    math_cells[i] = latex_is_math(i) ? 1 : 0;
    SET_STRING_ELT(texts, i, Rf_mkChar(latex_texts[i]));
    SET_STRING_ELT(blocks, i, Rf_mkChar(latex_block_name(i)));
  }

  SEXP names = Rf_protect(Rf_allocVector(STRSXP, 4));
  SET_STRING_ELT(names, 0, Rf_mkChar("code"));
  SET_STRING_ELT(names, 1, Rf_mkChar("latex"));
  SET_STRING_ELT(names, 2, Rf_mkChar("block"));
  SET_STRING_ELT(names, 3, Rf_mkChar("math"));
  Rf_setAttrib(out, R_NamesSymbol, names);
  Rf_unprotect(2);
  return out;
}
