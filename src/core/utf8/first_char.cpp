#include "core/utf8/first_char.h"

#include <climits>
#include <cstdlib>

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
