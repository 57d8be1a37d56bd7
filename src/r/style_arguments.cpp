#include "r/style_arguments.h"

#include <cstring>

#include "r/arguments.h"
#include "r/conditions.h"

MathStyle math_style_argument(SEXP math) {
  require_string(math, "math");
  const char* name = R_CHAR(STRING_ELT(math, 0));
  if (std::strcmp(name, "bare") == 0) return MathStyle::Bare;
  if (std::strcmp(name, "ensuremath") == 0) return MathStyle::EnsureMath;
  if (std::strcmp(name, "dollar") == 0) return MathStyle::Dollar;
  raise_error("inkmorph_error_argument",
              "`math` must be one of \"bare\", \"ensuremath\" or \"dollar\"");
}

SpaceStyle space_style_argument(SEXP spaces) {
  require_string(spaces, "spaces");
  const char* name = R_CHAR(STRING_ELT(spaces, 0));
  if (std::strcmp(name, "bare") == 0) return SpaceStyle::Bare;
  if (std::strcmp(name, "keep") == 0) return SpaceStyle::Keep;
  raise_error("inkmorph_error_argument", "`spaces` must be one of \"bare\" or \"keep\"");
}
