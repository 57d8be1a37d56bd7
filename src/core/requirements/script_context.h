// What a row's text needs of its script under pdfLaTeX: the script
// context in which it typesets (the font encodings that fontenc loads
// after T1, the one current for the text last; the babel language that is
// the main one, English beside it; a package the context loads), read off
// the row's block and the commands of its text. The compile check
// typesets every row in its context, so the fixture it records vouches
// for these rules row by row. Plain C++17, no R.
#ifndef INKMORPH_SCRIPT_CONTEXT_H
#define INKMORPH_SCRIPT_CONTEXT_H

#include <cstddef>

struct ScriptContext {
  const char* name;
  const char* fontenc;  // comma separated, the current one last
  const char* babel;    // nullptr for none
  const char* package;  // "" for none
};

extern const ScriptContext script_contexts[];
extern const std::size_t script_context_count;

// The index in script_contexts of the context of a text in the block
// `block` (a Unicode block name; "" or any other name reads as Latin).
//
// Blocks of one script take its context. A Latin text takes T5's when it
// uses a command only T5 has (the Vietnamese letters, the hook above), T4's
// for the African letters, babel's Hebrew for its commands and arabi's
// Farsi for the commands only LFE has (so does an Arabic one); a Cyrillic
// text the encoding that holds its letters (X2 beyond T2A, a few of T2B
// and T2C only, fita only in OT2).
std::size_t script_context_of(const char* block, const char* text) noexcept;

// The context of a text that is not a row of the table (what the
// conversion writes for a character beyond it): a text with a Cyrillic
// command (\CYRSCHWA) is read as the Cyrillic block's, any other as
// Latin text.
std::size_t rendering_context_of(const char* text) noexcept;

// The package of a math alphabet that the LaTeX kernel lacks, which a text
// uses: amssymb for \mathbb{} and \mathfrak{}, amsmath for
// \boldsymbol{}; "" for none.
const char* math_alphabet_package(const char* text) noexcept;

#endif
