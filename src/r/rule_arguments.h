// The `from` and `fallback` arguments of the conversion entry points, as
// the integer codes the R functions hand over: from 1 text, 2 latex,
// 3 table, 4 bibtex (LaTeX input, each converted unit in braces);
// fallback 1 placeholder, 2 keep, 3 drop, 4 error.
#ifndef INKMORPH_RULE_ARGUMENTS_H
#define INKMORPH_RULE_ARGUMENTS_H

#define R_NO_REMAP
#include <Rinternals.h>

#include "core/convert/rendering.h"

InputMode input_mode_argument(SEXP from);
// Whether `from` asks for every converted unit in one brace group.
bool protects_units_argument(SEXP from);
Fallback fallback_argument(SEXP fallback);

// A single integer code between 1 and `last`; anything else is an
// internal error that names the argument.
int code_argument(SEXP x, const char* name, int last);

#endif
