/*
 * Reads the C library's current locale afresh on each call, through the codeset name and
 * MB_CUR_MAX, so a later setlocale can change the answers.
 */
#include "core/utf8/ctype_locale.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#ifndef _WIN32
#include <langinfo.h>
#endif

bool ctype_decodes_utf8_to_code_points() noexcept {
#ifdef _WIN32
  return false;  // 16-bit wide characters: supplementary characters split
#else
  if (sizeof(wchar_t) < 4) return false;
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
#endif
}

bool ctype_is_single_byte() noexcept {
  return MB_CUR_MAX == 1;
}
