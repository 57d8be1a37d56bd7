// Raising R conditions, and keeping native resources safe across them.
// Only the R layer raises, and only once every C++ object of the call is
// gone: an R error or interrupt unwinds with a longjmp, which would skip
// destructors. Native memory that must live across code that may raise is
// handed to with_release(), the one clean-up idiom; everything else a call
// holds is R-owned.
#ifndef INKMORPH_CONDITIONS_H
#define INKMORPH_CONDITIONS_H

#include <cstdint>

#define R_NO_REMAP
#include <Rinternals.h>

#include "core/files/file_jobs.h"
#include "core/utf8/utf8.h"

// Signals an R error of class c(cls, "inkmorph_error", "error",
// "condition") with the given message (taken as text, never as a format).
[[noreturn]] void raise_error(const char* cls, const char* message);

// The same, with the message formatted printf-style first.
[[noreturn]] void raise_errorf(const char* cls, const char* format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// An error of class "inkmorph_error_argument" whose field `argument` names
// the argument at fault, as the R functions' own argument errors have it.
[[noreturn]] void raise_argument_error(const char* argument, const char* message);

// The same, with the message formatted printf-style first.
[[noreturn]] void raise_argument_errorf(const char* argument, const char* format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// "invalid UTF-8 in element <index + 1> of `x` at byte <offset + 1>: ...",
// class "inkmorph_error_encoding" with the fields element, byte, line (of
// the fault within the element's `text`) and path (NA).
[[noreturn]] void raise_element_encoding_error(R_xlen_t index, const unsigned char* text,
                                               std::uint64_t offset, const Utf8Error& error);

// "element <index + 1> of `x` is not valid in the native encoding of the
// session (<codeset>) at byte <offset + 1>", class "inkmorph_error_encoding"
// with the same fields as an invalid UTF-8 element.
[[noreturn]] void raise_native_encoding_error(R_xlen_t index, const unsigned char* text,
                                              std::uint64_t offset);

// "no LaTeX text for U+0679 in element 2 of `x` at byte 5": class
// "inkmorph_error_unmapped" with the fields element, code, byte, line (of
// `offset` within the element's `text`) and path (NA).
[[noreturn]] void raise_element_unmapped_error(R_xlen_t index, const unsigned char* text, std::uint64_t offset,
                                               std::uint32_t code);

// An unknown control sequence under unknown = "error": class
// "inkmorph_error_undecoded" with the fields element, command, position
// (of its backslash, in characters from 1), byte, line and path (NA).
[[noreturn]] void raise_element_undecoded_error(R_xlen_t index, const unsigned char* text, std::uint64_t offset,
                                                const char* command);

// The conversion of element <index + 1> is too long for an R string: class
// "inkmorph_error_size" with the field element.
[[noreturn]] void raise_size_error(R_xlen_t index);

// The condition that a failed file job calls for: the interrupt, or an
// error with its fields (a file error: class c("inkmorph_error_<ERRNO>",
// "inkmorph_error_file") with path and errno; an encoding error: element
// NA, byte, line, path). Only for an outcome other than Done.
[[noreturn]] void raise_file_outcome(const FileJobResult& result);

// True when the user asked to stop, or R raised an error while it looked
// (a time limit set by setTimeLimit(), an error in an event handler).
// R_CheckUserInterrupt() runs under an exiting handler for both, so the
// call always returns; the caller cleans up and then calls
// signal_interrupt(). Fits InterruptCheck (the argument is unused).
bool interrupt_requested(void* unused);

// Signals what the last interrupt_requested() that returned true caught:
// R's error again, as itself, or the interrupt as R signals one for
// Ctrl-C (an "interrupt" condition to the handlers, then back to the top
// level). Does not return.
[[noreturn]] void signal_interrupt();

// Describes the type of an R object for messages: "an integer vector".
const char* describe_type(SEXP x);

// Runs `body()` (which returns a SEXP) and then `release(resource)`, also
// when an R error or interrupt unwinds out of the body. The body's own
// frames must hold no object with a destructor.
template <class Body>
SEXP with_release(void (*release)(void*), void* resource, Body& body) {
  struct Release {
    void (*release)(void*);
    void* resource;
  } cleanup{release, resource};
  SEXP token = PROTECT(R_MakeUnwindCont());
  SEXP result = R_UnwindProtect(
      [](void* data) -> SEXP { return (*static_cast<Body*>(data))(); }, &body,
      [](void* data, Rboolean) {
        const auto* c = static_cast<const Release*>(data);
        c->release(c->resource);
      },
      &cleanup, token);
  UNPROTECT(1);
  return result;
}

#endif
