/*
 * Checks the type of an argument first, then its length, then its value, and raises an R error at
 * the first failure. The raising calls do not return, so code after a check may rely on it.
 */
#include "r/arguments.h"

#include "r/conditions.h"

void require_character(SEXP x, const char* name) {
  if (TYPEOF(x) != STRSXP) {
    raise_argument_errorf(name, "`%s` must be a character vector, not %s", name, describe_type(x));
  }
}

void require_character_element(SEXP x, const char* name) {
  if (TYPEOF(x) != STRSXP || Rf_xlength(x) == 0) {
    raise_argument_errorf(name, "`%s` must be a character vector with at least one element, not %s",
                          name, describe_type(x));
  }
}

void require_string(SEXP x, const char* name) {
  // Has to come first: STRING_ELT(x, 0) needs a character vector that has an element.
  require_character_element(x, name);
  if (STRING_ELT(x, 0) == NA_STRING) {
    raise_argument_errorf(name, "`%s` must be a string, not NA", name);
  }
}

bool require_flag(SEXP x, const char* name) {
  if (TYPEOF(x) != LGLSXP || XLENGTH(x) != 1 || LOGICAL(x)[0] == NA_LOGICAL) {
    raise_argument_errorf(name, "`%s` must be TRUE or FALSE", name);
  }
  return LOGICAL(x)[0] != 0;
}
