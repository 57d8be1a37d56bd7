/*
 * Chooses per string between R's stored bytes and a translation, with the result of the locale
 * test passed in by the caller.
 */
#include "r/element_utf8.h"

#include <langinfo.h>

#include <cstring>

bool native_is_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  // The match is case-sensitive: "utf-8" would count as another encoding, and native strings would
  // then be translated.
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

const char* element_utf8(SEXP element, bool native_utf8, std::size_t* length) {
  const cetype_t encoding = Rf_getCharCE(element);
  if (encoding == CE_UTF8 || encoding == CE_BYTES || (encoding == CE_NATIVE && native_utf8)) {
    *length = static_cast<std::size_t>(LENGTH(element));
    return R_CHAR(element);
  }
  // Translation can change the length, so it is measured afterwards: latin1 "é", one byte E9,
  // becomes C3 A9.
  const char* text = Rf_translateCharUTF8(element);
  *length = std::strlen(text);
  return text;
}
