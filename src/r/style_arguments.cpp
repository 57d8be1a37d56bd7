/*
 * Reads `math` and `spaces` in either of two forms: a number, taken as a 1-based code, or a
 * string, compared with the choice names. The type test comes first and decides which form
 * applies.
 */
#include "r/style_arguments.h"

#include <cstring>

#include "r/arguments.h"
#include "r/conditions.h"
#include "r/rule_arguments.h"

MathStyle math_style_argument(SEXP math) {
  if (TYPEOF(math) == INTSXP || TYPEOF(math) == REALSXP) {
    // Codes: 1 bare, 2 ensuremath, 3 dollar.
    const int code = code_argument(math, "math", 3);
    // Dollar is what remains after 1 and 2, so the limit of 3 passed to code_argument() must match
    // the number of styles here.
    return code == 1 ? MathStyle::Bare : code == 2 ? MathStyle::EnsureMath : MathStyle::Dollar;
  }
  require_string(math, "math");
  const char* name = R_CHAR(STRING_ELT(math, 0));
  if (std::strcmp(name, "bare") == 0) return MathStyle::Bare;
  if (std::strcmp(name, "ensuremath") == 0) return MathStyle::EnsureMath;
  if (std::strcmp(name, "dollar") == 0) return MathStyle::Dollar;
  // The comparison is exact and case-sensitive, so "Dollar" ends here too.
  raise_error("inkmorph_error_argument",
              "`math` must be one of \"bare\", \"ensuremath\" or \"dollar\"");
}

SpaceStyle space_style_argument(SEXP spaces) {
  if (TYPEOF(spaces) == INTSXP || TYPEOF(spaces) == REALSXP) {
    // Codes: 1 bare, 2 keep.
    return code_argument(spaces, "spaces", 2) == 1 ? SpaceStyle::Bare : SpaceStyle::Keep;
  }
  require_string(spaces, "spaces");
  const char* name = R_CHAR(STRING_ELT(spaces, 0));
  if (std::strcmp(name, "bare") == 0) return SpaceStyle::Bare;
  if (std::strcmp(name, "keep") == 0) return SpaceStyle::Keep;
  raise_error("inkmorph_error_argument", "`spaces` must be one of \"bare\" or \"keep\"");
}
