// Texts in the encoding of the current character-type locale: the one
// place where the C library's multibyte decoding (mbstowcs, mbrtowc) is
// used. Where the locale is UTF-8 the strict decoder gives the same codes
// and is used instead; the C library decides only in other locales.
// Plain C++17, no R; the name of the locale's encoding is the
// platform's answer (posix/, windows/).
#ifndef INKMORPH_LOCALE_TEXT_H
#define INKMORPH_LOCALE_TEXT_H

#include <cstdint>
#include <cwchar>
#include <type_traits>

#include "core/utf8/utf8.h"

// What the locale is like, read once per call by loops over many texts.
struct TextLocale {
  // The multibyte encoding is UTF-8 (decoded by the strict decoder, never
  // the C library, so the width of wchar_t does not matter).
  bool utf8;
  // Every character is one byte: the first byte alone is the first character.
  bool single_byte;
};

TextLocale current_text_locale() noexcept;

// Whether the multibyte encoding is UTF-8, whatever the width of wchar_t.
bool locale_codeset_is_utf8() noexcept;

// The name of the character-type locale's encoding ("UTF-8", "ISO-8859-1";
// on Windows the code page, "utf8" or "1252"), or nullptr where none can
// be read.
const char* locale_codeset_name() noexcept;

// Wide characters that one decoding may store.
constexpr int WCHAR_SCRATCH_SIZE = 7;

// The decoding scratch of one call. `WcharScratch scratch{};` zero-fills it;
// it lives in automatic storage, so it ends with the call however it ends.
struct WcharScratch {
  wchar_t units[WCHAR_SCRATCH_SIZE];
};

// A wide character's value, read as unsigned and zero-extended to 32 bits.
constexpr std::uint32_t wchar_code(wchar_t wc) noexcept {
  return static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(wc));
}

// Code of the first character of the NUL-terminated multibyte `text`, as
// the C library decodes it: 0 for an empty text, REPLACEMENT_CODE when the
// first character does not decode.
std::uint32_t decode_first_char(const char* text, WcharScratch& scratch) noexcept;

// The same answer, by the strict decoder where the locale is UTF-8.
inline std::uint32_t first_char_code(const char* text, const TextLocale& locale,
                                     WcharScratch& scratch) noexcept {
  if (!locale.utf8) return decode_first_char(text, scratch);
  std::uint32_t code = REPLACEMENT_CODE;
  utf8_first_code(text, code);
  return code;
}

#endif
