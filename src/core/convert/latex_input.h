// Where LaTeX input stands, for the converter's LaTeX and BibTeX input
// modes: inside the input's own math, in a comment or a raw argument
// (\url, \path, \href's url, \verb), or just after a control word's
// letters. The converter copies the input's ASCII as it is and feeds it
// here; a character it converts is then written as the place asks: bare
// in math (a text-mode text in \mbox{}), as its own bytes where TeX reads
// raw, parted by a space from a control word it would otherwise extend.
// Plain C++17, no R.
#ifndef INKMORPH_LATEX_INPUT_H
#define INKMORPH_LATEX_INPUT_H

#include <cstddef>
#include <cstdint>

struct LatexInputState {
  bool in_math = false;
  char math_close = 0;  // '$', ')', ']', or '}' for \ensuremath{...}
  bool math_double = false;
  bool dollar_opened = false;  // a '$' opened math: a second makes it "$$"
  bool dollar_closing = false; // "$$" math closed by one '$': the second follows
  std::uint32_t math_depth = 0;
  bool comment = false;
  bool verbatim = false;
  std::uint32_t verbatim_depth = 0;
  char verb = 0;  // inside \verb: its delimiter
  bool backslash = false;
  bool symbol = false;  // a control symbol (\', \\) was the last thing read
  std::uint8_t word_length = 0;  // letters of the control word being read
  char word[12] = {};
  std::uint8_t pending = 0;  // what the control word just read waits for
  std::uint32_t depth = 0;

  // Whether a converted character is written other than as in running text.
  bool special() const noexcept {
    return in_math || comment || verbatim || verb != 0 || word_length != 0 || pending != 0 || dollar_opened ||
           dollar_closing || backslash || symbol;
  }
  bool raw() const noexcept { return comment || verbatim || verb != 0; }
};

// Reads n ASCII bytes of the input, as they are copied.
void latex_input_scan(LatexInputState& state, const unsigned char* p, std::size_t n) noexcept;

// A character other than ASCII was written: it ends a control word.
void latex_input_note_char(LatexInputState& state) noexcept;

#endif
