/*
 * Turns the raw arguments of an entry point into one ConversionRules value, and gives R the named
 * choices that those arguments index. Each argument is first reduced to an int in which 0 stands
 * for the default, and rules_of_choices() then turns the set into rules. The check and the list
 * handed to R both take their size from rule_choice_count(), so the two agree on the valid range.
 */
#include "r/rule_arguments.h"

#include "r/conditions.h"
#include "r/entry.h"

namespace {

// The choice index of one argument: 0 (its default) for NA or an argument
// the entry point does not take.
int choice_argument(SEXP x, RuleArgument argument) {
  if (x == nullptr) return 0;
  const int last = static_cast<int>(rule_choice_count(argument));
  // A double such as 2.0 is not converted: it goes to the error below, as do 0 and last + 1.
  if (TYPEOF(x) == INTSXP && Rf_xlength(x) == 1) {
    const int value = INTEGER(x)[0];
    if (value == NA_INTEGER) return 0;
    if (value >= 1 && value <= last) return value;
  }
  raise_errorf("inkmorph_error_internal",
               "`%s` must reach the native code as a choice index from 1 to %d, or NA",
               rule_argument_name(argument), last);
}

}  // namespace

ConversionRules rules_argument(SEXP from, SEXP math, SEXP spaces, SEXP fallback, SEXP engine, SEXP ligatures) {
  RuleChoices choices;
  choices[RuleArgument::From] = choice_argument(from, RuleArgument::From);
  choices[RuleArgument::Math] = choice_argument(math, RuleArgument::Math);
  choices[RuleArgument::Spaces] = choice_argument(spaces, RuleArgument::Spaces);
  choices[RuleArgument::Fallback] = choice_argument(fallback, RuleArgument::Fallback);
  choices[RuleArgument::Engine] = choice_argument(engine, RuleArgument::Engine);
  choices[RuleArgument::Ligatures] = choice_argument(ligatures, RuleArgument::Ligatures);
  ConversionRules rules;
  RuleArgument bad;
  // `bad` is read only after a false return, to name the argument that was refused.
  if (!rules_of_choices(choices, &rules, &bad)) {
    raise_errorf("inkmorph_error_internal", "`%s` is not a choice index", rule_argument_name(bad));
  }
  return rules;
}

InputMode input_mode_argument(SEXP from) { return rules_argument(from, nullptr, nullptr, nullptr).from; }

SEXP ConversionChoices() {
  SEXP out = PROTECT(Rf_allocVector(VECSXP, static_cast<R_xlen_t>(RULE_ARGUMENT_COUNT)));
  SEXP names = PROTECT(Rf_allocVector(STRSXP, static_cast<R_xlen_t>(RULE_ARGUMENT_COUNT)));
  for (std::size_t i = 0; i < RULE_ARGUMENT_COUNT; ++i) {
    const auto argument = static_cast<RuleArgument>(i);
    const std::size_t count = rule_choice_count(argument);
    SEXP choices = Rf_allocVector(STRSXP, static_cast<R_xlen_t>(count));
    // Stored in the protected `out` before the Rf_mkChar() calls, whose allocations could
    // otherwise collect it. Name k lands at R index k + 1, the number choice_argument() accepts.
    SET_VECTOR_ELT(out, static_cast<R_xlen_t>(i), choices);
    for (std::size_t k = 0; k < count; ++k) {
      SET_STRING_ELT(choices, static_cast<R_xlen_t>(k), Rf_mkChar(rule_choice_name(argument, k)));
    }
    SET_STRING_ELT(names, static_cast<R_xlen_t>(i), Rf_mkChar(rule_argument_name(argument)));
  }
  Rf_setAttrib(out, R_NamesSymbol, names);
  UNPROTECT(2);
  return out;
}
