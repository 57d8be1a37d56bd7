#include "r/first_wchar.h"

#include <R_ext/Memory.h>

std::uint32_t first_wchar(SEXP element, WcharScratch& scratch) {
  // A translation is allocated on R's transient stack, which lives until
  // the .Call ends; release it at once, so that a loop over many elements
  // does not pile them up.
  const void* transient = vmaxget();
  const std::uint32_t code = decode_first_char(Rf_translateChar(element), scratch);
  vmaxset(transient);
  return code;
}
