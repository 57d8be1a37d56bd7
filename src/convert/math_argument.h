// The `math` argument of the conversion entry points, on the R side.
#ifndef INKMORPH_MATH_ARGUMENT_H
#define INKMORPH_MATH_ARGUMENT_H

#define R_NO_REMAP
#include <Rinternals.h>

#include "convert/stream_converter.h"

// "bare", "ensuremath" or "dollar"; anything else is an argument error.
MathStyle math_style_argument(SEXP math);

#endif
