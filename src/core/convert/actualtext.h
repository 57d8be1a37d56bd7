// Which converted characters are drawn inside a span that carries their
// text, and the span's opening: \inkmorphchar{HEX}{...}, which inkmorph.sty
// turns into a PDF /ActualText span, so that what a reader copies, searches
// or hears is the character and not the glyphs that draw it (an accent
// built from parts, a math symbol, a letter whose glyph name is another
// character's). The characters that need none are a measured list
// (actualtext_codes.h). Plain C++17, no R.
#ifndef INKMORPH_ACTUALTEXT_H
#define INKMORPH_ACTUALTEXT_H

#include <cstddef>
#include <cstdint>

#include "core/convert/actualtext_codes.h"

// Whether the converter's text for `code` alone reads back as the
// character itself, so that no span is needed.
constexpr bool actualtext_plain(std::uint32_t code) noexcept {
  std::size_t lo = 0, hi = sizeof ACTUALTEXT_PLAIN_CODES / sizeof ACTUALTEXT_PLAIN_CODES[0];
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (ACTUALTEXT_PLAIN_CODES[mid] < code) lo = mid + 1; else hi = mid;
  }
  return lo < sizeof ACTUALTEXT_PLAIN_CODES / sizeof ACTUALTEXT_PLAIN_CODES[0] && ACTUALTEXT_PLAIN_CODES[lo] == code;
}

// The character a unit's span carries (a base and the marks after it,
// composed canonically), or 0 when the unit needs no span: its text reads
// back as it is, it is the placeholder (which carries its own), or its
// codes do not compose into one character.
std::uint32_t actualtext_code(const std::uint32_t* codes, std::size_t count) noexcept;

// The longest opening: "\inkmorphchar{10FFFF}{".
constexpr std::size_t ACTUALTEXT_OPEN_MAX = 22;

// Writes "\inkmorphchar{HEX}{" (HEX upper case, at least four digits) and
// returns its length.
std::size_t actualtext_open(std::uint32_t code, char* out) noexcept;

#endif
