#include "core/utf8/locale_text.h"

#include <climits>
#include <cstdlib>
#include <cstring>

bool locale_codeset_is_utf8() noexcept {
  const char* codeset = locale_codeset_name();
  if (codeset == nullptr) return false;
  // "UTF-8" from glibc, "utf8" from others and Windows' "English_United States.utf8".
  const char* const names[] = {"UTF-8", "utf8", "UTF8", "utf-8"};
  for (const char* name : names) {
    if (std::strcmp(codeset, name) == 0) return true;
  }
  return false;
}

TextLocale current_text_locale() noexcept {
  TextLocale locale;
  // UTF-8 is decoded by the strict decoder, whatever the width of wchar_t.
  locale.utf8 = locale_codeset_is_utf8();
  locale.single_byte = MB_CUR_MAX == 1;
  return locale;
}

std::uint32_t decode_first_char(const char* text, WcharScratch& scratch) noexcept {
  // At most WCHAR_SCRATCH_SIZE wide characters are stored, so the
  // conversion never writes past the scratch; only the first is read.
  const std::size_t stored = std::mbstowcs(scratch.units, text, WCHAR_SCRATCH_SIZE);
  if (stored != static_cast<std::size_t>(-1)) {
    const std::uint32_t first = wchar_code(scratch.units[0]);
    // A 16-bit wchar_t (Windows) holds a character beyond the BMP as a
    // surrogate pair.
    if (sizeof(wchar_t) == 2 && stored >= 2 && first >= 0xD800 && first <= 0xDBFF) {
      const std::uint32_t second = wchar_code(scratch.units[1]);
      if (second >= 0xDC00 && second <= 0xDFFF) return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    }
    return first;
  }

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
