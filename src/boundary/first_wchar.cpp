/*
 * Gets the first character's code by translating the R string to the native encoding, then
 * decoding it.
 */
#include "boundary/first_wchar.h"

std::uint32_t first_wchar(SEXP element, WcharScratch& scratch) {
  return decode_first_char(Rf_translateChar(element), scratch);
}
