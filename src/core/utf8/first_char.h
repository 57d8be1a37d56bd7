// Decoding the first character of a text under the current character-type
// locale. Plain C++17, no R headers.
#ifndef INKMORPH_FIRST_CHAR_H
#define INKMORPH_FIRST_CHAR_H

#include <cstdint>
#include <cwchar>
#include <type_traits>

// Wide characters that one decoding may store.
constexpr int WCHAR_SCRATCH_SIZE = 7;

// What an undecodable first character yields: U+FFFD REPLACEMENT CHARACTER.
constexpr std::uint32_t REPLACEMENT_CODE = 0xFFFD;

// The decoding scratch of one call. `WcharScratch scratch{};` zero-fills it;
// it lives in automatic storage, so it ends with the call however it ends.
struct WcharScratch {
  wchar_t units[WCHAR_SCRATCH_SIZE];
};

// A wide character's value, read as unsigned and zero-extended to 32 bits.
constexpr std::uint32_t wchar_code(wchar_t wc) noexcept {
  return static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(wc));
}

// Code of the first character of the NUL-terminated multibyte `text`: 0 for
// an empty text, REPLACEMENT_CODE when the first character does not decode.
std::uint32_t decode_first_char(const char* text, WcharScratch& scratch) noexcept;

#endif
