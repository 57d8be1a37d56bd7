// TextRequirements: what a text needs in a pdfLaTeX preamble, as the core
// decides it (core/requirements/text_needs.h), for latex_requirements() to
// format: list(code, latex, source, mode, needs, for_support,
// support_encoding, lines, support, placeholder). `codes` and `stacked`
// are what DistinctCodes or DistinctCodesFile read off the text.
//
// The answer is held in native memory while its R copy is made, so it is
// released under with_release().
#include <new>

#include "core/requirements/text_needs.h"
#include "r/conditions.h"
#include "r/entry.h"
#include "r/named_list.h"
#include "r/rule_arguments.h"

namespace {

// Has the void* signature that with_release() calls back, and pairs with the `new` in
// TextRequirements().
void release_answer(void* answer) { delete static_cast<PreambleNeeds*>(answer); }

// The result is not protected, so the caller must store it in a protected vector before allocating
// again. Only non-ASCII text gets the UTF-8 mark.
SEXP string_or_na(const std::string& text, bool present, bool non_ascii) {
  if (!present) return NA_STRING;
  return Rf_mkCharLenCE(text.data(), static_cast<int>(text.size()), non_ascii ? CE_UTF8 : CE_NATIVE);
}

// Builds the R list from the answer. Slots 0 to 6 are parallel columns with one row per character,
// slot 7 has a length of its own, and slots 8 and 9 are single logicals. The slot numbers below
// must follow the order of `names`.
SEXP answer_columns(const PreambleNeeds& answer) {
  const char* const names[] = {"code",  "latex",   "source",  "mode",    "needs",
                               "for_support", "support_encoding", "lines", "support", "placeholder"};
  constexpr int width = 10;
  const auto n = static_cast<R_xlen_t>(answer.characters.size());
  SEXP out = PROTECT(named_list(width, names));
  // SET_VECTOR_ELT() returns the value it stored, so each column is reachable from `out` as soon
  // as it exists, and the one PROTECT covers them all.
  SEXP codes = SET_VECTOR_ELT(out, 0, Rf_allocVector(INTSXP, n));
  SEXP latex = SET_VECTOR_ELT(out, 1, Rf_allocVector(STRSXP, n));
  SEXP sources = SET_VECTOR_ELT(out, 2, Rf_allocVector(STRSXP, n));
  SEXP modes = SET_VECTOR_ELT(out, 3, Rf_allocVector(STRSXP, n));
  SEXP needs = SET_VECTOR_ELT(out, 4, Rf_allocVector(STRSXP, n));
  SEXP for_support = SET_VECTOR_ELT(out, 5, Rf_allocVector(LGLSXP, n));
  SEXP support_encoding = SET_VECTOR_ELT(out, 6, Rf_allocVector(STRSXP, n));
  for (R_xlen_t i = 0; i < n; ++i) {
    const CharacterNeed& c = answer.characters[static_cast<std::size_t>(i)];
    INTEGER(codes)[i] = static_cast<int>(c.code);
    SET_STRING_ELT(latex, i, string_or_na(c.latex, true, c.non_ascii));
    SET_STRING_ELT(sources, i, Rf_mkChar(c.source));
    SET_STRING_ELT(modes, i, Rf_mkChar(c.math ? "math" : "text"));
    // A character without a first line gets NA here, which stays distinct from an empty string.
    SET_STRING_ELT(needs, i, string_or_na(c.first_line, c.has_first_line, false));
    LOGICAL(for_support)[i] = c.for_support ? TRUE : FALSE;
    SET_STRING_ELT(support_encoding, i, Rf_mkChar(c.support_encoding.c_str()));
  }
  SEXP lines = SET_VECTOR_ELT(out, 7, Rf_allocVector(STRSXP, static_cast<R_xlen_t>(answer.lines.size())));
  for (std::size_t i = 0; i < answer.lines.size(); ++i) {
    SET_STRING_ELT(lines, static_cast<R_xlen_t>(i), Rf_mkChar(answer.lines[i].c_str()));
  }
  SET_VECTOR_ELT(out, 8, Rf_ScalarLogical(answer.support ? TRUE : FALSE));
  SET_VECTOR_ELT(out, 9, Rf_ScalarLogical(answer.placeholder ? TRUE : FALSE));
  UNPROTECT(1);
  return out;
}

}  // namespace

SEXP TextRequirements(SEXP codes, SEXP stacked, SEXP from, SEXP math, SEXP engine) {
  if (TYPEOF(codes) != INTSXP) raise_argument_error("codes", "`codes` must be an integer vector");
  const ConversionRules rules = rules_argument(from, math, nullptr, nullptr, engine);
  const R_xlen_t n = Rf_xlength(codes);
  // R reclaims this memory when the call ends, so the error in the loop below needs no cleanup.
  // The extra slot keeps the request above zero bytes when `codes` is empty.
  auto* points = reinterpret_cast<std::uint32_t*>(R_alloc(static_cast<std::size_t>(n) + 1, sizeof(std::uint32_t)));
  for (R_xlen_t i = 0; i < n; ++i) {
    const int value = INTEGER(codes)[i];
    // Both ends are accepted: 0 and 0x10FFFF pass, while 0x110000 is refused.
    if (value == NA_INTEGER || value < 0 || value > 0x10FFFF) {
      raise_argument_error("codes", "`codes` must hold code points");
    }
    points[i] = static_cast<std::uint32_t>(value);
  }
  // Comparing with TRUE makes an NA count as false.
  const bool marks = Rf_asLogical(stacked) == TRUE;
  PreambleNeeds* answer = nullptr;
  try {
    // Allocated only after the argument checks above, since an error raised by them would leave
    // nobody to delete it.
    answer = new PreambleNeeds(text_requirements(points, static_cast<std::size_t>(n), marks, rules));
  } catch (const std::bad_alloc&) {
    answer = nullptr;
  }
  // Raised after the catch block has closed, so the exception object is already gone when control
  // leaves this function.
  if (answer == nullptr) raise_error("inkmorph_error_memory", "out of memory while finding what the text needs");
  auto body = [&] { return answer_columns(*answer); };
  return with_release(release_answer, answer, body);
}
