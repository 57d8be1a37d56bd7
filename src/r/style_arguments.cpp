#include "r/style_arguments.h"

#include "r/conditions.h"

namespace {

// The index of a checked choice, or 0 when `code` is not one integer
// between 1 and `count`.
int choice_index(SEXP code, int count) {
  if (TYPEOF(code) != INTSXP || Rf_xlength(code) != 1) return 0;
  const int index = INTEGER(code)[0];
  return index >= 1 && index <= count ? index : 0;
}

}  // namespace

MathStyle math_style_argument(SEXP math) {
  switch (choice_index(math, 3)) {
    case 1: return MathStyle::Bare;
    case 2: return MathStyle::EnsureMath;
    case 3: return MathStyle::Dollar;
    default: break;
  }
  raise_error("inkmorph_error_internal", "`math` must reach the native code as a choice index from 1 to 3");
}

SpaceStyle space_style_argument(SEXP spaces) {
  switch (choice_index(spaces, 2)) {
    case 1: return SpaceStyle::Bare;
    case 2: return SpaceStyle::Keep;
    default: break;
  }
  raise_error("inkmorph_error_internal", "`spaces` must reach the native code as a choice index, 1 or 2");
}
