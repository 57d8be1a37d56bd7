#include "core/utf8/locale_text.h"

#include <langinfo.h>

#include <climits>
#include <cstdlib>
#include <cstring>

bool locale_codeset_is_utf8() noexcept {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

TextLocale current_text_locale() noexcept {
  TextLocale locale;
  locale.utf8 = sizeof(wchar_t) >= 4 && locale_codeset_is_utf8();
  locale.single_byte = MB_CUR_MAX == 1;
  return locale;
}

std::uint32_t decode_first_char(const char* text, WcharScratch& scratch) noexcept {
  // At most WCHAR_SCRATCH_SIZE wide characters are stored, so the
  // conversion never writes past the scratch; only the first is read.
  const std::size_t stored = std::mbstowcs(scratch.units, text, WCHAR_SCRATCH_SIZE);
  if (stored != static_cast<std::size_t>(-1)) return wchar_code(scratch.units[0]);

  // The conversion failed somewhere. Whether the scratch then holds the
  // first character is up to the C library, and it may still hold the
  // previous element's: decode the first character alone instead.
  std::mbstate_t state{};
  wchar_t first = 0;
  const std::size_t used = std::mbrtowc(&first, text, MB_LEN_MAX, &state);
  if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
    return REPLACEMENT_CODE;
  }
  return wchar_code(first);
}
