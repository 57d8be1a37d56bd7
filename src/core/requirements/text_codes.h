// The distinct characters of a text, in order of first appearance, read in
// one pass with the one decoder: what latex_requirements(),
// latex_rendering() and the knitr hook look up, from strings or from a
// file read in blocks. Besides the characters, whether two combining marks
// of U+0300 to U+036F ever follow each other (a letter with two marks
// above and no composed row takes one of tipa's paired accents). NUL is
// no character of the text: it is skipped and breaks no run of marks.
// Plain C++17, no R.
//
// The set owns its memory through malloc(), inside a trivially
// destructible struct, so that the R layer can free it on every path, also
// when an R error unwinds past it. Allocation failure is reported, never
// thrown.
#ifndef INKMORPH_TEXT_CODES_H
#define INKMORPH_TEXT_CODES_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/utf8/utf8.h"

constexpr std::uint32_t TEXT_CODES_WORDS = 0x110000u / 64u;

struct TextCodes {
  std::uint32_t* codes;  // in order of first appearance
  std::size_t size;
  std::size_t capacity;
  std::uint64_t* seen;  // one bit per code point, allocated on first use
  bool stacked_marks;   // two marks of U+0300 to U+036F in a row somewhere
  bool after_mark;      // the last character read was such a mark
};

static_assert(std::is_trivially_destructible<TextCodes>::value, "the set must not need a destructor");

// An empty set that owns nothing.
void text_codes_init(TextCodes* set) noexcept;

// Frees what the set owns and leaves it empty.
void text_codes_release(TextCodes* set) noexcept;

// Ends one text: the marks at the start of the next one follow nothing.
inline void text_codes_end_text(TextCodes* set) noexcept { set->after_mark = false; }

// Where the reading of one text stands: bytes and line feeds consumed.
struct TextCodesCursor {
  std::uint64_t offset = 0;
  std::uint64_t line_feeds = 0;
};

enum class TextCodesStatus : std::uint8_t {
  Done,         // all input consumed
  NeedInput,    // the input ends inside a character: call again with more
  Invalid,      // not UTF-8; `error`, `error_offset` and `error_line` say where
  OutOfMemory,  // the set could not grow
};

struct TextCodesStep {
  TextCodesStatus status;
  std::size_t consumed;
  Utf8Error error;
  std::uint64_t error_offset;  // 0-based offset of the faulty sequence
  std::uint64_t error_line;    // 1-based line of that offset
};

// Reads n bytes at `in` into the set. `at_end` tells that no input
// follows; without it, a character cut by the end of the block is left
// unconsumed.
TextCodesStep text_codes_step(TextCodes* set, TextCodesCursor& cursor, const unsigned char* in, std::size_t n,
                              bool at_end) noexcept;

// Whether the n bytes at `in` are UTF-8 throughout.
bool text_is_utf8(const unsigned char* in, std::size_t n) noexcept;

#endif
