// A list with names, the shape of every multi-column answer that an entry
// point hands to R (R code turns it into a data frame or reads it by name).
#ifndef INKMORPH_NAMED_LIST_H
#define INKMORPH_NAMED_LIST_H

#define R_NO_REMAP
#include <Rinternals.h>

// A new list of `width` elements (all NULL) named `labels`, unprotected.
inline SEXP named_list(int width, const char* const* labels) {
  SEXP out = PROTECT(Rf_allocVector(VECSXP, width));
  SEXP names = PROTECT(Rf_allocVector(STRSXP, width));
  for (int k = 0; k < width; ++k) SET_STRING_ELT(names, k, Rf_mkChar(labels[k]));
  Rf_setAttrib(out, R_NamesSymbol, names);
  UNPROTECT(2);
  return out;
}

#endif
