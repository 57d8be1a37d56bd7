/*
 * Follows LaTeX source one byte at a time and records where it stands: in math, in a comment, in
 * raw text or within a command. Everything it remembers is in the LatexInputState, so a text may
 * be fed in pieces cut anywhere. The order of the tests in read_byte() matters: comments and raw
 * text come first, since a backslash, dollar or percent sign means nothing special there. A
 * finished control word leaves a note in `pending`, which a later byte acts on or clears.
 */
#include "core/convert/latex_input.h"

#include <cstring>

namespace {

enum Pending : std::uint8_t { NONE = 0, RAW_ARGUMENT = 1, VERB_DELIMITER = 2, ENSUREMATH = 3 };

inline bool is_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The length is compared first, and it keeps counting when the word outgrows the buffer, so a long
// word neither matches by its first letters nor makes memcmp() read past the end.
bool word_is(const LatexInputState& s, const char* name) {
  const std::size_t n = std::strlen(name);
  return s.word_length == n && std::memcmp(s.word, name, n) == 0;
}

// The control word read so far has ended.
void finish_word(LatexInputState& s) {
  if (s.word_length == 0) return;
  if (word_is(s, "url") || word_is(s, "path") || word_is(s, "href") || word_is(s, "nolinkurl")) {
    s.pending = RAW_ARGUMENT;
  } else if (word_is(s, "verb")) {
    s.pending = VERB_DELIMITER;
  } else if (word_is(s, "ensuremath")) {
    s.pending = ENSUREMATH;
  }
  s.word_length = 0;
}

// Math inside math changes nothing, so the outer closer stays in force.
void open_math(LatexInputState& s, char close) {
  if (s.in_math) return;
  s.in_math = true;
  s.math_close = close;
  s.math_double = false;
}

void read_byte(LatexInputState& s, unsigned char c) {
  s.symbol = false;
  if (s.comment) {
    if (c == '\n') s.comment = false;
    return;
  }
  if (s.verb != 0) {
    if (c == static_cast<unsigned char>(s.verb)) s.verb = 0;
    return;
  }
  if (s.verbatim) {
    if (c == '{') ++s.verbatim_depth;
    if (c == '}' && --s.verbatim_depth == 0) s.verbatim = false;
    return;
  }
  if (s.word_length != 0) {
    if (is_letter(c)) {
      if (s.word_length < sizeof s.word) s.word[s.word_length] = static_cast<char>(c);
      // Stops at 255, because a wrap to 0 would read as no word at all.
      if (s.word_length < 255) ++s.word_length;
      return;
    }
    finish_word(s);
  }
  if (s.backslash) {
    s.backslash = false;
    if (is_letter(c)) {
      s.word[0] = static_cast<char>(c);
      s.word_length = 1;
      return;
    }
    // Only an accent's control symbol takes the next character as its
    // argument; the others (\\, \%, a control space or line end) stand
    // alone, so that no state crosses the end of a line.
    s.symbol = c == '\'' || c == '`' || c == '^' || c == '"' || c == '~' || c == '=' || c == '.';
    if (c == '(' || c == '[') open_math(s, c == '(' ? ')' : ']');
    if ((c == ')' || c == ']') && s.in_math && s.math_close == static_cast<char>(c)) s.in_math = false;
    return;
  }
  if (s.dollar_opened) {
    s.dollar_opened = false;
    if (c == '$') {
      s.math_double = true;
      return;
    }
  }
  if (s.dollar_closing) {
    s.dollar_closing = false;
    // In "$$x$$" the third dollar closes the math; the fourth is swallowed here, or it would open
    // math again.
    if (c == '$') return;
  }
  // Comes before the switch, so that a character such as % or $ can serve as the delimiter. The
  // star of \verb* is passed over and the wait goes on.
  if (s.pending == VERB_DELIMITER) {
    s.pending = NONE;
    if (c != '*') s.verb = static_cast<char>(c);
    else s.pending = VERB_DELIMITER;
    return;
  }
  switch (c) {
    case '\\': s.backslash = true; return;
    case '%': s.comment = true; return;
    case '{':
      ++s.depth;
      if (s.pending == RAW_ARGUMENT) {
        s.verbatim = true;
        s.verbatim_depth = 1;
      } else if (s.pending == ENSUREMATH && !s.in_math) {
        open_math(s, '}');
        s.math_depth = s.depth;
      }
      s.pending = NONE;
      return;
    case '}':
      // Compared before the depth drops. In "\ensuremath{a_{b}}" math opens at depth 1, the inner
      // brace closes at depth 2 and is ignored, and the last one closes at 1 and ends the math.
      if (s.in_math && s.math_close == '}' && s.depth == s.math_depth) s.in_math = false;
      if (s.depth > 0) --s.depth;
      s.pending = NONE;
      return;
    case '$':
      s.pending = NONE;
      if (s.in_math && s.math_close == '$') {
        s.in_math = false;
        s.dollar_closing = s.math_double;
      } else if (!s.in_math) {
        open_math(s, '$');
        s.dollar_opened = true;
      }
      return;
    case ' ':
    case '\t':
    case '\n':
    case '\r': return;  // a command's argument may follow its spaces
    default: s.pending = NONE; return;
  }
}

}  // namespace

void latex_input_scan(LatexInputState& state, const unsigned char* p, std::size_t n) noexcept {
  for (std::size_t k = 0; k < n; ++k) read_byte(state, p[k]);
}

void latex_input_note_char(LatexInputState& state) noexcept {
  // Has to run first: it may set `pending`, which the last line then clears unless it is
  // ENSUREMATH.
  finish_word(state);
  state.backslash = false;
  state.symbol = false;
  state.dollar_opened = false;
  state.dollar_closing = false;
  if (state.pending != ENSUREMATH) state.pending = NONE;
}
