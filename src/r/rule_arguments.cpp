#include "r/rule_arguments.h"

#include "r/conditions.h"

int code_argument(SEXP x, const char* name, int last) {
  int value = NA_INTEGER;
  if (Rf_xlength(x) == 1) {
    if (TYPEOF(x) == INTSXP) {
      value = INTEGER(x)[0];
    } else if (TYPEOF(x) == REALSXP) {
      const double d = REAL(x)[0];
      if (d >= 1 && d <= last && d == static_cast<int>(d)) value = static_cast<int>(d);
    }
  }
  if (value == NA_INTEGER || value < 1 || value > last) {
    raise_errorf("inkmorph_error_argument", "`%s` must be a single code from 1 to %d", name, last);
  }
  return value;
}

InputMode input_mode_argument(SEXP from) {
  switch (code_argument(from, "from", 3)) {
    case 1: return InputMode::Text;
    case 2: return InputMode::Latex;
    default: return InputMode::Table;
  }
}

Fallback fallback_argument(SEXP fallback) {
  switch (code_argument(fallback, "fallback", 4)) {
    case 1: return Fallback::Placeholder;
    case 2: return Fallback::Keep;
    case 3: return Fallback::Drop;
    default: return Fallback::Error;
  }
}
