#include "r/strings.h"

#include <R_ext/Memory.h>

#include <cstring>

const char* element_utf8(SEXP element, bool native_utf8, std::size_t* length) {
  const cetype_t encoding = Rf_getCharCE(element);
  if (encoding == CE_UTF8 || encoding == CE_BYTES || (encoding == CE_NATIVE && native_utf8)) {
    *length = static_cast<std::size_t>(LENGTH(element));
    return R_CHAR(element);
  }
  const char* text = Rf_translateCharUTF8(element);
  *length = std::strlen(text);
  return text;
}

std::uint32_t element_first_code(SEXP element, const TextLocale& locale, WcharScratch& scratch) {
  if (Rf_getCharCE(element) == CE_BYTES) {
    // R refuses to translate "bytes"; they are read as UTF-8 instead.
    std::uint32_t code = REPLACEMENT_CODE;
    utf8_first_code(R_CHAR(element), code);
    return code;
  }
  // A translation is allocated on R's transient stack, which lives until
  // the .Call ends; release it at once, so that a loop over many elements
  // does not pile them up.
  const void* transient = vmaxget();
  const std::uint32_t code = first_char_code(Rf_translateChar(element), locale, scratch);
  vmaxset(transient);
  return code;
}
