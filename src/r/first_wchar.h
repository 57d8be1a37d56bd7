// The code of the first character of one element of a character vector.
#ifndef INKMORPH_FIRST_WCHAR_H
#define INKMORPH_FIRST_WCHAR_H

#include <cstdint>

#define R_NO_REMAP
#include <Rinternals.h>

#include "core/utf8/first_char.h"

// Translates `element` (a CHARSXP) to the native encoding and decodes its
// first character into `scratch`. R's missing string reads as "NA", so it
// yields U+004E. The translation may allocate: protect what you hold.
std::uint32_t first_wchar(SEXP element, WcharScratch& scratch);

#endif
