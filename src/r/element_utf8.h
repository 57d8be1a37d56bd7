// The UTF-8 bytes of an element of a character vector, for the doors that
// read whole strings (to_latex(), unmapped()).
#ifndef INKMORPH_ELEMENT_UTF8_H
#define INKMORPH_ELEMENT_UTF8_H

#include <cstddef>

#define R_NO_REMAP
#include <Rinternals.h>

// Whether strings in the native encoding are UTF-8 (R's native encoding
// follows the character-type locale).
bool native_is_utf8();

// Element text as UTF-8 bytes. Text that is UTF-8 already (marked so, or
// native in a UTF-8 session, or "bytes") is taken as it is stored, so that
// bytes which are not UTF-8 reach the decoder instead of R's "<xx>"
// substitutes; latin1 and other native text is translated (on R's
// transient stack: release it with vmaxset()).
const char* element_utf8(SEXP element, bool native_utf8, std::size_t* length);

#endif
