// The rule arguments of the conversion entry points (`from`, `math`,
// `spaces`, `fallback`, `engine`), as the R functions hand them over: each one
// integer, the 1-based index of a choice among that argument's choices in
// core/convert/conversion_rules.h (which ConversionChoices gives to R), or
// NA for an argument left at its default. Anything else is a broken
// promise of the R functions, not a user's mistake: an internal error that
// names the argument.
#ifndef INKMORPH_RULE_ARGUMENTS_H
#define INKMORPH_RULE_ARGUMENTS_H

#define R_NO_REMAP
#include <Rinternals.h>

#include "core/convert/conversion_rules.h"

// The rules of a conversion, built once from its arguments. An entry point
// passes nullptr for an argument it does not take: that rule is left at
// its default.
ConversionRules rules_argument(SEXP from, SEXP math, SEXP spaces, SEXP fallback, SEXP engine = nullptr,
                               SEXP ligatures = nullptr);

// The input mode of `from`, for the entry points that read nothing else.
InputMode input_mode_argument(SEXP from);

#endif
