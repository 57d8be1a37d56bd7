// LatexRowNeeds, TextContexts and RenderingContexts: what rows, and the
// texts written for characters beyond the table, need of their script and
// of packages, as the core reads it (core/requirements/script_context.h
// and the packages column of the table), for row_requirements() and
// rendering_needs() to put together: list(context, fontenc, babel,
// context_package[, packages or alphabet]).
#include "core/requirements/script_context.h"
#include "core/table/latex_table.h"
#include "r/conditions.h"
#include "r/entry.h"

namespace {

constexpr int CONTEXT_COLUMNS = 4;

// The context columns, and a last one named `extra` when it is not null.
SEXP context_columns(R_xlen_t n, const char* extra) {
  const int width = CONTEXT_COLUMNS + (extra != nullptr ? 1 : 0);
  SEXP out = PROTECT(Rf_allocVector(VECSXP, width));
  SEXP names = PROTECT(Rf_allocVector(STRSXP, width));
  const char* labels[] = {"context", "fontenc", "babel", "context_package", extra};
  for (int k = 0; k < width; ++k) {
    SET_VECTOR_ELT(out, k, Rf_allocVector(STRSXP, n));
    SET_STRING_ELT(names, k, Rf_mkChar(labels[k]));
  }
  Rf_setAttrib(out, R_NamesSymbol, names);
  UNPROTECT(2);
  return out;
}

void set_context(SEXP out, R_xlen_t i, std::size_t context) {
  const ScriptContext& c = script_contexts[context];
  SET_STRING_ELT(VECTOR_ELT(out, 0), i, Rf_mkChar(c.name));
  SET_STRING_ELT(VECTOR_ELT(out, 1), i, Rf_mkChar(c.fontenc));
  SET_STRING_ELT(VECTOR_ELT(out, 2), i, c.babel == nullptr ? NA_STRING : Rf_mkChar(c.babel));
  SET_STRING_ELT(VECTOR_ELT(out, 3), i, Rf_mkChar(c.package));
}

}  // namespace

SEXP LatexRowNeeds() {
  SEXP out = PROTECT(context_columns(LATEX_TABLE_SIZE, "packages"));
  for (int i = 0; i < LATEX_TABLE_SIZE; ++i) {
    set_context(out, i, script_context_of(latex_block_name(i), latex_texts[i]));
    SET_STRING_ELT(VECTOR_ELT(out, CONTEXT_COLUMNS), i, Rf_mkChar(latex_rows[i].packages));
  }
  UNPROTECT(1);
  return out;
}

SEXP TextContexts(SEXP block, SEXP text) {
  if (TYPEOF(block) != STRSXP || TYPEOF(text) != STRSXP || Rf_xlength(block) != Rf_xlength(text)) {
    raise_error("inkmorph_error_argument", "`block` and `text` must be character vectors of one length");
  }
  const R_xlen_t n = Rf_xlength(text);
  SEXP out = PROTECT(context_columns(n, nullptr));
  for (R_xlen_t i = 0; i < n; ++i) {
    const SEXP b = STRING_ELT(block, i);
    const SEXP t = STRING_ELT(text, i);
    set_context(out, i, script_context_of(b == NA_STRING ? "" : Rf_translateCharUTF8(b),
                                          t == NA_STRING ? "" : Rf_translateCharUTF8(t)));
  }
  UNPROTECT(1);
  return out;
}

SEXP RenderingContexts(SEXP text) {
  if (TYPEOF(text) != STRSXP) raise_error("inkmorph_error_argument", "`text` must be a character vector");
  const R_xlen_t n = Rf_xlength(text);
  SEXP out = PROTECT(context_columns(n, "alphabet"));
  for (R_xlen_t i = 0; i < n; ++i) {
    const SEXP t = STRING_ELT(text, i);
    const char* utf8 = t == NA_STRING ? "" : Rf_translateCharUTF8(t);
    set_context(out, i, rendering_context_of(utf8));
    SET_STRING_ELT(VECTOR_ELT(out, CONTEXT_COLUMNS), i, Rf_mkChar(math_alphabet_package(utf8)));
  }
  UNPROTECT(1);
  return out;
}
