// LaTeX and BibTeX field text to NFC Unicode, read as TeX reads it:
// control words (the spaces after them skipped) and control symbols,
// groups, math in $...$, \(...\), \[...\] and \ensuremath{...}, comments
// to the end of the line, ~, the ligatures of adjacent characters (--,
// ---, ``, '', !`, ?`, <<, >>, ,,), the raw arguments of \url, \path,
// \href and \verb, formatting commands keeping their text, \\ and \par as
// line breaks. Every name means what the reverse table says.
//
// Streaming like the forward converter: input block in, output block out,
// the state a plain struct. A construct (a control sequence with its
// arguments, a ligature) that a block cuts is left unconsumed: the caller
// hands it again with more input. Plain C++17, no R.
#ifndef INKMORPH_LATEX_DECODER_H
#define INKMORPH_LATEX_DECODER_H

#include <cstddef>
#include <cstdint>

#include "core/latex/reverse_table.h"
#include "core/utf8/utf8.h"

// How math is read back: as Unicode (delimiters dropped, names decoded,
// everything else as written) or kept as written, delimiters included.
enum class MathReading : std::uint8_t { Unicode, Keep };

// What becomes of a control sequence the reverse table does not know:
// kept as written with its brace arguments, dropped (its arguments read
// as text), or an error.
enum class UnknownPolicy : std::uint8_t { Keep, Drop, Error };

struct DecodeRules {
  bool bibtex = false;  // a field: runs of white space read as one space, as BibTeX joins lines
  MathReading math = MathReading::Unicode;
  UnknownPolicy unknown = UnknownPolicy::Keep;
};

// Told of every control sequence that was kept or dropped, and of every
// brace that closes no group: its name (with the backslash), the input
// offset of its first byte, whether it was kept.
using UndecodedReport = void (*)(void* context, const char* name, std::size_t length, std::uint64_t offset,
                                 bool kept);

constexpr std::size_t DECODER_CLUSTER_MAX = 32;
constexpr std::size_t DECODER_GROUP_STACK = 256;
constexpr std::size_t DECODER_NAME_MAX = 64;
// The longest construct a block may cut; a longer one is read as if the
// input ended there.
constexpr std::size_t DECODER_CONSTRUCT_MAX = 2048;
// The room one step needs to make progress.
constexpr std::size_t DECODER_MIN_ROOM = 4 * (DECODER_CONSTRUCT_MAX + DECODER_CLUSTER_MAX * 4 + 64);

// What closes with a group: nothing, or the math that \ensuremath opened.
enum class GroupKind : std::uint8_t { Plain, EnsureMath };

struct DecoderState {
  DecodeRules rules;
  const ReverseTable* table = nullptr;  // null: reverse_table()
  bool use_patterns = true;
  UndecodedReport report = nullptr;
  void* report_context = nullptr;

  // The character held for composition with the marks that may follow.
  std::uint32_t cluster[DECODER_CLUSTER_MAX];
  std::uint8_t cluster_count = 0;
  // Groups open, and what closes with each (beyond the stack: Plain).
  GroupKind groups[DECODER_GROUP_STACK];
  std::uint32_t depth = 0;
  // Raw copying (\url, kept arguments, verbatim math): the depth at which
  // it ends, whether its braces are written, whether anything is.
  bool raw = false;
  std::uint32_t raw_depth = 0;
  bool raw_braces = false;
  bool raw_output = true;
  bool more_kept_arguments = false;  // after a kept argument: another may follow
  char verb_delimiter = 0;           // inside \verb
  bool in_comment = false;
  bool in_math = false;
  char math_close = 0;     // '$' (and "$$" when math_double), ')' or ']'; 0 under \ensuremath
  bool math_double = false;
  bool math_raw = false;   // math kept as written
  bool last_space = false; // bibtex: the last byte written was white space
  std::uint64_t offset = 0;
  // Error: the control sequence at fault.
  char name[DECODER_NAME_MAX + 2];
  std::size_t name_length = 0;

  DecoderState() = default;
  explicit DecoderState(const DecodeRules& start) noexcept : rules(start) {}
};

enum class LatexStepStatus : std::uint8_t { Done, OutputFull, NeedInput, Invalid, Unknown };

struct DecodeStep {
  LatexStepStatus status;
  std::size_t consumed;
  std::size_t produced;
  Utf8Error error;
  std::uint64_t error_offset;  // Invalid, Unknown: 0-based input offset
};

// Decodes `in` (n bytes) into `out` (room bytes, at least DECODER_MIN_ROOM
// for progress). `at_end`: no input follows; the held character is
// written and open groups and math are closed.
DecodeStep decode_step(DecoderState& state, const unsigned char* in, std::size_t n, char* out, std::size_t room,
                       bool at_end) noexcept;

#endif
