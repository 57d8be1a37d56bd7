// LatexRowNeeds, RowContexts and SupportFacts: what rows need of their
// script and of packages, as the core reads it (core/requirements), for the
// compile check and the table's tests: the packages column of the table,
// the script context of any block and text, and the commands that the core
// knows inkmorph.sty to define.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/requirements/script_context.h"
#include "core/requirements/local_vector.h"
#include "core/requirements/support_commands.h"
#include "core/requirements/support_encodings.h"
#include "core/requirements/text_needs.h"
#include "core/table/latex_table.h"
#include "r/conditions.h"
#include "r/entry.h"
#include "r/named_list.h"

namespace {

const char* utf8_or_empty(SEXP s) { return s == NA_STRING ? "" : Rf_translateCharUTF8(s); }

}  // namespace

SEXP LatexRowNeeds() {
  const char* const labels[] = {"packages"};
  SEXP out = PROTECT(named_list(1, labels));
  SEXP packages = SET_VECTOR_ELT(out, 0, Rf_allocVector(STRSXP, LATEX_TABLE_SIZE));
  for (int i = 0; i < LATEX_TABLE_SIZE; ++i) SET_STRING_ELT(packages, i, Rf_mkChar(latex_rows[i].packages));
  UNPROTECT(1);
  return out;
}

// The context of each row given by block and text, with the packages that
// it names (a list of character vectors): list(context, fontenc, encoding,
// babel, packages).
SEXP RowContexts(SEXP block, SEXP text, SEXP packages) {
  if (TYPEOF(block) != STRSXP || TYPEOF(text) != STRSXP || TYPEOF(packages) != VECSXP ||
      Rf_xlength(block) != Rf_xlength(text) || Rf_xlength(text) != Rf_xlength(packages)) {
    raise_argument_error("text",
                "`block` and `text` must be character vectors and `packages` a list, all of one length");
  }
  const R_xlen_t n = Rf_xlength(text);
  const char* const labels[] = {"context", "fontenc", "encoding", "babel", "packages"};
  SEXP out = PROTECT(named_list(5, labels));
  for (int k = 0; k < 4; ++k) SET_VECTOR_ELT(out, k, Rf_allocVector(STRSXP, n));
  SEXP lists = SET_VECTOR_ELT(out, 4, Rf_allocVector(VECSXP, n));
  for (R_xlen_t i = 0; i < n; ++i) {
    const SEXP named = VECTOR_ELT(packages, i);
    if (TYPEOF(named) != STRSXP && named != R_NilValue) {
      raise_argument_error("packages", "`packages` must hold character vectors");
    }
    // R's strings are read, and the room for the answer allocated, before
    // the core runs: no R call may raise while a C++ object is alive.
    const R_xlen_t given_count = named == R_NilValue ? 0 : Rf_xlength(named);
    auto** given_names = reinterpret_cast<const char**>(R_alloc(static_cast<std::size_t>(given_count) + 1, sizeof(char*)));
    std::size_t room = 64;
    for (R_xlen_t k = 0; k < given_count; ++k) {
      given_names[k] = utf8_or_empty(STRING_ELT(named, k));
      room += std::strlen(given_names[k]) + 1;
    }
    const char* block_name = utf8_or_empty(STRING_ELT(block, i));
    const char* row_text = utf8_or_empty(STRING_ELT(text, i));
    char* answer = R_alloc(room, 1);  // the packages, each ended by '\0'
    char encoding[16] = "";
    std::size_t count = 0;
    std::size_t context = 0;
    bool fits = true;
    try {
      LocalVector<std::string> given(given_names, given_names + given_count);
      const RowContext row = row_context(block_name, row_text, given);
      context = row.context;
      std::snprintf(encoding, sizeof encoding, "%s", row.encoding.c_str());
      std::size_t used = 0;
      for (const std::string& name : row.packages) {
        if (used + name.size() + 1 > room) {
          fits = false;
          break;
        }
        std::memcpy(answer + used, name.c_str(), name.size() + 1);
        used += name.size() + 1;
        ++count;
      }
    } catch (const std::bad_alloc&) {
      fits = false;
    }
    if (!fits) raise_error("inkmorph_error_memory", "out of memory while reading the rows' contexts");
    const ScriptContext& c = script_contexts[context];
    SET_STRING_ELT(VECTOR_ELT(out, 0), i, Rf_mkChar(c.name));
    SET_STRING_ELT(VECTOR_ELT(out, 1), i, Rf_mkChar(c.fontenc));
    SET_STRING_ELT(VECTOR_ELT(out, 2), i, Rf_mkChar(encoding));
    SET_STRING_ELT(VECTOR_ELT(out, 3), i, c.babel == nullptr ? NA_STRING : Rf_mkChar(c.babel));
    SEXP own = SET_VECTOR_ELT(lists, i, Rf_allocVector(STRSXP, static_cast<R_xlen_t>(count)));
    const char* name = answer;
    for (std::size_t k = 0; k < count; ++k, name += std::strlen(name) + 1) {
      SET_STRING_ELT(own, static_cast<R_xlen_t>(k), Rf_mkCharCE(name, CE_UTF8));
    }
  }
  UNPROTECT(1);
  return out;
}

namespace {

SEXP string_vector(const char* const* names, std::size_t n) {
  SEXP out = PROTECT(Rf_allocVector(STRSXP, static_cast<R_xlen_t>(n)));
  for (std::size_t i = 0; i < n; ++i) SET_STRING_ELT(out, static_cast<R_xlen_t>(i), Rf_mkChar(names[i]));
  UNPROTECT(1);
  return out;
}

}  // namespace

SEXP SupportFacts() {
  const char* const labels[] = {"commands", "encodings", "placeholder_contexts"};
  SEXP out = PROTECT(named_list(3, labels));
  SET_VECTOR_ELT(out, 0, string_vector(support_commands, sizeof support_commands / sizeof support_commands[0]));
  SET_VECTOR_ELT(out, 1, string_vector(support_encodings, sizeof support_encodings / sizeof support_encodings[0]));
  SET_VECTOR_ELT(out, 2, string_vector(placeholder_contexts,
                                       sizeof placeholder_contexts / sizeof placeholder_contexts[0]));
  UNPROTECT(1);
  return out;
}
