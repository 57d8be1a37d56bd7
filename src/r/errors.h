// Raising R errors. Only the R-facing layer calls these, and only once every
// C++ object of the call has been destroyed: the R error unwinds with a
// longjmp, which would skip destructors.
#ifndef INKMORPH_ERRORS_H
#define INKMORPH_ERRORS_H

#define R_NO_REMAP
#include <Rinternals.h>

// Signals an R error of class c(cls, "inkmorph_error", "error",
// "condition") with the given message (taken as text, never as a format).
[[noreturn]] void raise_error(const char* cls, const char* message);

// The same, with the message formatted printf-style first.
[[noreturn]] void raise_errorf(const char* cls, const char* format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Describes the type of an R object for messages: "an integer vector".
const char* describe_type(SEXP x);

#endif
