// What text converted for a Unicode engine (XeLaTeX, LuaLaTeX) needs in
// its preamble: fontspec and the fonts that print its characters (the
// main font, a font per other script or symbol range present), the
// switching between them (XeTeX's character classes; under LuaLaTeX
// babel's onchar for a script of a language and luaotfload's fallback for
// symbols), right-to-left handling where Hebrew or Arabic occur,
// unicode-math where a character goes to math, and the placeholder's
// definition where no font has a character. Nothing of pdfLaTeX's
// (fontenc, inputenc, inkmorph.sty). Plain C++17, no R.
#ifndef INKMORPH_UNICODE_PREAMBLE_H
#define INKMORPH_UNICODE_PREAMBLE_H

#include <cstddef>
#include <cstdint>

#include "core/requirements/text_needs.h"

// `codes`: the distinct code points of the text; `rules.engine` is XeLatex
// or LuaLatex and `rules.from` the input mode.
PreambleNeeds unicode_requirements(const std::uint32_t* codes, std::size_t count, ConversionRules rules);

#endif
