// The `math` and `spaces` arguments of the conversion entry points, on the
// R side.
#ifndef INKMORPH_STYLE_ARGUMENTS_H
#define INKMORPH_STYLE_ARGUMENTS_H

#define R_NO_REMAP
#include <Rinternals.h>

#include "core/convert/stream_converter.h"

// "bare", "ensuremath" or "dollar"; anything else is an argument error.
MathStyle math_style_argument(SEXP math);

// "bare" or "keep"; anything else is an argument error.
SpaceStyle space_style_argument(SEXP spaces);

#endif
