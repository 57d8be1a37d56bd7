// LatexTable: the whole table handed to R as four parallel columns, for
// latex_table() to turn into a data frame. The table itself stays compiled
// into the library; this only copies it out.
#include "r/entry.h"
#include "r/named_list.h"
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

// LatexRendering: for each code point, the text that the conversion writes
// for that character alone (under `from` and `math`, spaces bare, fallback
// the placeholder), where the text came from, its mode, the packages and
// font encodings its resolution names, the rows it is built from, and what
// it needs beyond the base preamble (`needs`, as the core decides it). The
// text is the converter's own output; source, mode and needs come from the
// same resolution the converter runs.
//
// The core's answer is held in native memory while its R copy is made, so
// it is released under with_release().
#include <new>

#include "core/requirements/text_needs.h"
#include "core/requirements/local_vector.h"
#include "r/conditions.h"
#include "r/rule_arguments.h"

namespace {

struct Renderings {
  LocalVector<Rendering> shown;
  LocalVector<RenderingNeeds> needs;
  LocalVector<bool> valid;
};

void release_renderings(void* renderings) { delete static_cast<Renderings*>(renderings); }

SEXP rendering_columns(const Renderings& all) {
  const auto n = static_cast<R_xlen_t>(all.shown.size());
  const char* const column_names[] = {"code", "text", "source", "mode", "package", "encoding", "rows", "needs"};
  SEXP out = PROTECT(named_list(8, column_names));
  SEXP codes = SET_VECTOR_ELT(out, 0, Rf_allocVector(INTSXP, n));
  SEXP texts = SET_VECTOR_ELT(out, 1, Rf_allocVector(STRSXP, n));
  SEXP sources = SET_VECTOR_ELT(out, 2, Rf_allocVector(STRSXP, n));
  SEXP modes = SET_VECTOR_ELT(out, 3, Rf_allocVector(STRSXP, n));
  SEXP packages = SET_VECTOR_ELT(out, 4, Rf_allocVector(STRSXP, n));
  SEXP encodings = SET_VECTOR_ELT(out, 5, Rf_allocVector(STRSXP, n));
  SEXP row_lists = SET_VECTOR_ELT(out, 6, Rf_allocVector(VECSXP, n));
  SEXP needs = SET_VECTOR_ELT(out, 7, Rf_allocVector(STRSXP, n));
  for (R_xlen_t i = 0; i < n; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const Rendering& r = all.shown[at];
    INTEGER(codes)[i] = static_cast<int>(r.code);
    if (!all.valid[at]) {
      SET_STRING_ELT(texts, i, NA_STRING);
      SET_STRING_ELT(sources, i, NA_STRING);
      SET_STRING_ELT(modes, i, NA_STRING);
      SET_STRING_ELT(packages, i, NA_STRING);
      SET_STRING_ELT(encodings, i, NA_STRING);
      SET_STRING_ELT(needs, i, NA_STRING);
      SET_VECTOR_ELT(row_lists, i, Rf_allocVector(INTSXP, 0));
      continue;
    }
    SET_STRING_ELT(texts, i, Rf_mkCharLenCE(r.text.data(), static_cast<int>(r.text.size()),
                                             r.non_ascii ? CE_UTF8 : CE_NATIVE));
    SET_STRING_ELT(sources, i, Rf_mkChar(r.source));
    SET_STRING_ELT(modes, i, Rf_mkChar(r.math ? "math" : "text"));
    SET_STRING_ELT(packages, i, Rf_mkChar(r.packages.c_str()));
    SET_STRING_ELT(encodings, i, Rf_mkChar(r.encodings.c_str()));
    SET_STRING_ELT(needs, i, Rf_mkChar(all.needs[at].needs.c_str()));
    SEXP used = SET_VECTOR_ELT(row_lists, i, Rf_allocVector(INTSXP, static_cast<R_xlen_t>(r.rows.size())));
    for (std::size_t k = 0; k < r.rows.size(); ++k) INTEGER(used)[k] = static_cast<int>(r.rows[k]);
  }
  UNPROTECT(1);
  return out;
}

}  // namespace

SEXP LatexRendering(SEXP codes, SEXP from, SEXP math) {
  if (TYPEOF(codes) != INTSXP) {
    raise_argument_errorf("codes", "`codes` must be an integer vector, not %s", describe_type(codes));
  }
  const ConversionRules rules = rules_argument(from, math, nullptr, nullptr);
  const R_xlen_t n = Rf_xlength(codes);
  const int* values = INTEGER(codes);
  Renderings* all = nullptr;
  bool converted = true;
  try {
    all = new Renderings;
    all->shown.resize(static_cast<std::size_t>(n));
    all->needs.resize(static_cast<std::size_t>(n));
    all->valid.resize(static_cast<std::size_t>(n));
    for (R_xlen_t i = 0; i < n; ++i) {
      const int value = values[i];
      const auto at = static_cast<std::size_t>(i);
      Rendering& r = all->shown[at];
      r.code = static_cast<std::uint32_t>(value);
      if (value == NA_INTEGER || value < 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) continue;
      all->valid[at] = true;
      r = render_alone(static_cast<std::uint32_t>(value), rules);
      converted = converted && r.converted;
      all->needs[at] = rendering_needs(r.text.c_str(), r.packages.c_str(), r.encodings.c_str(), r.rows);
    }
  } catch (const std::bad_alloc&) {
    delete all;
    all = nullptr;
  }
  if (all == nullptr) raise_error("inkmorph_error_memory", "out of memory while rendering the characters");
  if (!converted) {
    delete all;
    raise_error("inkmorph_error_internal", "a single character did not convert");
  }
  auto body = [&] { return rendering_columns(*all); };
  return with_release(release_renderings, all, body);
}
