// Which font of a Unicode engine's preamble prints a code point, from the
// coverage read off the font files (font_coverage.h). Plain C++17, no R.
#ifndef INKMORPH_FONT_CHOICE_H
#define INKMORPH_FONT_CHOICE_H

#include <cstddef>
#include <cstdint>

#include "core/requirements/font_coverage.h"

constexpr std::size_t COVERAGE_FONT_COUNT = sizeof COVERAGE_FONTS / sizeof COVERAGE_FONTS[0];

// The index in COVERAGE_FONTS of the font that prints `code` as text, or
// -1 when none does. ASCII is the main font's (0).
int text_font_of(std::uint32_t code) noexcept;

// Whether the math font of unicode-math has `code`.
bool math_font_covers(std::uint32_t code) noexcept;

// The covered range of text_font_of(code)'s font that holds `code`:
// first and last code point. False when no font covers it.
bool text_font_range(std::uint32_t code, std::uint32_t* first, std::uint32_t* last) noexcept;

#endif
