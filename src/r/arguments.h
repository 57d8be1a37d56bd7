// Checks of the arguments that R code hands to the entry points. A broken
// precondition is an R error of class "inkmorph_error_argument" that names
// the argument, never a crash.
#ifndef INKMORPH_ARGUMENTS_H
#define INKMORPH_ARGUMENTS_H

#define R_NO_REMAP
#include <Rinternals.h>

// `x` must be a character vector (of any length).
void require_character(SEXP x, const char* name);

// `x` must be a character vector with at least one element.
void require_character_element(SEXP x, const char* name);

// `x` must be a character vector whose first element is a non-NA string.
void require_string(SEXP x, const char* name);

// `x` must be TRUE or FALSE; its value.
bool require_flag(SEXP x, const char* name);

#endif
