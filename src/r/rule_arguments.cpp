#include "r/rule_arguments.h"

#include "r/conditions.h"

int code_argument(SEXP x, const char* name, int last) {
  // The R functions hand over one integer; anything else is a broken
  // promise of theirs, not a user's mistake.
  if (TYPEOF(x) == INTSXP && Rf_xlength(x) == 1) {
    const int value = INTEGER(x)[0];
    if (value != NA_INTEGER && value >= 1 && value <= last) return value;
  }
  raise_errorf("inkmorph_error_internal", "`%s` must reach the native code as a choice index from 1 to %d",
               name, last);
}

InputMode input_mode_argument(SEXP from) {
  switch (code_argument(from, "from", 4)) {
    case 1: return InputMode::Text;
    case 2:
    case 4: return InputMode::Latex;
    default: return InputMode::Table;
  }
}

bool protects_units_argument(SEXP from) { return code_argument(from, "from", 4) == 4; }

Fallback fallback_argument(SEXP fallback) {
  switch (code_argument(fallback, "fallback", 4)) {
    case 1: return Fallback::Placeholder;
    case 2: return Fallback::Keep;
    case 3: return Fallback::Drop;
    default: return Fallback::Error;
  }
}
