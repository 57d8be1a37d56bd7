/*
 * Maps the R string to a MathStyle by exact, case-sensitive comparison once require_string() has
 * checked it; a name that matches none, such as "Dollar", ends in raise_error().
 */
#include "convert/math_argument.h"

#include <cstring>

#include "boundary/arguments.h"
#include "boundary/errors.h"

MathStyle math_style_argument(SEXP math) {
  require_string(math, "math");
  const char* name = R_CHAR(STRING_ELT(math, 0));
  if (std::strcmp(name, "bare") == 0) return MathStyle::Bare;
  if (std::strcmp(name, "ensuremath") == 0) return MathStyle::EnsureMath;
  if (std::strcmp(name, "dollar") == 0) return MathStyle::Dollar;
  raise_error("inkmorph_error_argument",
              "`math` must be one of \"bare\", \"ensuremath\" or \"dollar\"");
}
