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

// The ASCII characters of plain text that a Unicode engine prints by
// another text than pdfLaTeX: fontspec's TeX ligatures (on by default)
// turn a straight double quote into a closing one, and TU's
// \texttildelow is U+02F7, not the tilde. Null for the others.
const char* unicode_ascii_text(std::uint32_t code) noexcept;

// What parts two ASCII characters that the font would join (breaks_ligature()):
// an empty group under XeTeX, but LuaTeX's ligatures pass over an empty
// group, so a kern there.
inline const char* ligature_break(bool lua) noexcept { return lua ? R"(\kern0pt)" : "{}"; }

// As resolve_unit(), for a Unicode engine.
void resolve_unicode_unit(const std::uint32_t* codes, std::size_t count, InputMode mode, Fallback fallback,
                          ResolvedUnit& unit) noexcept;

// Whether a Unicode engine prints `code` (above U+007F) from a font of the
// preamble, and in which mode.
enum class UnicodePrint : std::uint8_t { None, Text, Math };
UnicodePrint unicode_print_of(std::uint32_t code) noexcept;

#endif
