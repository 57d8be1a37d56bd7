// Texts whose last glyph starts a ligature of the T1 and OT1 fonts: >> and
// << make guillemets, '' and `` curly double quotes, a dash and a hyphen a
// longer dash. The converter ends such a text with "{}" instead of its
// control word's space, so that it never joins with whatever text comes
// next (the next character, the next block, the next string pasted after
// it). A character written as its own ASCII byte is parted from a second
// one by breaks_ligature() instead. Plain C++17, no R.
#ifndef INKMORPH_LIGATURE_BREAKS_H
#define INKMORPH_LIGATURE_BREAKS_H

#include <cstddef>

namespace ligature_detail {

constexpr const char* LIGATURE_COMMANDS[] = {
    "\\textgreater ", "\\textless ", "\\textquoteright ", "\\textquoteleft ", "\\textendash ",
};

constexpr std::size_t length_of(const char* s) {
  std::size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

}  // namespace ligature_detail

// Whether the n bytes of `text` end in one of those commands and its space.
constexpr bool ends_in_ligature_glyph(const char* text, std::size_t n) {
  for (const char* command : ligature_detail::LIGATURE_COMMANDS) {
    const std::size_t m = ligature_detail::length_of(command);
    if (m > n) continue;
    bool same = true;
    for (std::size_t i = 0; i < m && same; ++i) same = text[n - m + i] == command[i];
    if (same) return true;
  }
  return false;
}

static_assert(ends_in_ligature_glyph("\\textgreater ", 13) && !ends_in_ligature_glyph("\\textgreater{}", 14),
              "a command's space ends it; a text already broken needs nothing");

#endif
