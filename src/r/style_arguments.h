// The `math` and `spaces` arguments of the conversion entry points. The R
// functions check them against their choices and pass the index of the
// choice (1-based, as R counts); the order of the enumerators below is the
// order of the choices in R/arguments.R.
#ifndef INKMORPH_STYLE_ARGUMENTS_H
#define INKMORPH_STYLE_ARGUMENTS_H

#define R_NO_REMAP
#include <Rinternals.h>

#include "core/convert/stream_converter.h"

// 1 "bare", 2 "ensuremath", 3 "dollar". Anything else did not come from
// the R functions and is an internal error.
MathStyle math_style_argument(SEXP math);

// 1 "bare", 2 "keep"; anything else is an internal error.
SpaceStyle space_style_argument(SEXP spaces);

#endif
