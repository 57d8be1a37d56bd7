// What a unit (a base character and the combining marks after it) becomes
// for a Unicode engine (XeLaTeX, LuaLaTeX): ASCII as under pdfLaTeX (TeX's
// specials escaped for plain text), invisible format characters dropped,
// and every other character written as itself when a font of the Unicode
// preamble prints it: in math, from unicode-math's font, when its table
// row is a math-mode one; else as text, from the first text font that has
// it. A character that no font of that preamble covers takes the fallback.
// Plain C++17, no R.
#ifndef INKMORPH_UNICODE_RENDERING_H
#define INKMORPH_UNICODE_RENDERING_H

#include <cstddef>
#include <cstdint>

#include "core/convert/rendering.h"

// fontspec's TeX ligatures (on by default) turn a straight double quote
// into a closing one; plain text for a Unicode engine writes it as the
// command of the straight quote instead.
constexpr char UNICODE_TEXT_QUOTE[] = R"(\textquotedbl{})";
constexpr std::size_t UNICODE_TEXT_QUOTE_LENGTH = sizeof UNICODE_TEXT_QUOTE - 1;

// As resolve_unit(), for a Unicode engine.
void resolve_unicode_unit(const std::uint32_t* codes, std::size_t count, InputMode mode, Fallback fallback,
                          ResolvedUnit& unit) noexcept;

// Whether a Unicode engine prints `code` (above U+007F) from a font of the
// preamble, and in which mode.
enum class UnicodePrint : std::uint8_t { None, Text, Math };
UnicodePrint unicode_print_of(std::uint32_t code) noexcept;

#endif
