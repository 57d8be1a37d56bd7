#include "core/convert/stream_converter.h"

#include <cstring>

#include "core/convert/byte_scan.h"
#include "core/table/fast_lookup.h"

namespace {

constexpr char ENSUREMATH_OPEN[] = "\\ensuremath{";
constexpr char ENSUREMATH_CLOSE[] = "}";
constexpr char DOLLAR[] = "$";

constexpr std::size_t OPEN_MAX = sizeof ENSUREMATH_OPEN - 1;
constexpr std::size_t CLOSE_MAX = 1;
// Room for the largest piece that one character can add: a closing and
// an opening math delimiter and a whole padded text stride (row texts are
// copied a stride at a time).
constexpr std::size_t ROOM = CLOSE_MAX + OPEN_MAX + LATEX_TEXT_STRIDE;
// "{}" in place of a text's last byte must fit in the stride as well.
static_assert(LATEX_LONGEST_TEXT + 1 <= LATEX_TEXT_STRIDE, "a text and one more byte fit in a stride");

// The input bytes that TeX would skip after a control word. The end of
// the input counts as whitespace too: a converted string is pasted into a
// document, often before a line end or a space (writeLines(), paste()).
inline bool is_tex_space(unsigned char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

inline char* put(char* o, const char* text, std::size_t n) {
  std::memcpy(o, text, n);
  return o + n;
}

inline char* open_math(char* o, MathStyle style) {
  return style == MathStyle::Dollar ? put(o, DOLLAR, 1) : put(o, ENSUREMATH_OPEN, OPEN_MAX);
}

inline char* close_math(char* o, MathStyle style) {
  return put(o, style == MathStyle::Dollar ? DOLLAR : ENSUREMATH_CLOSE, 1);
}

// The conversion loop; KEEP_SPACES is the "keep" space style, a template
// parameter so that the default loop carries no test for it.
template <bool KEEP_SPACES>
StepResult convert(ConverterState& state, const unsigned char* in, std::size_t n, char* out,
                   std::size_t room, bool at_end) noexcept {
  const unsigned char* p = in;
  const unsigned char* const end = in + n;
  char* o = out;
  char* const out_end = out + room;
  const bool wrap = state.math != MathStyle::Bare;
  StepResult result{StepStatus::Done, 0, 0, {}, 0};

  if (KEEP_SPACES && state.owes_space) {
    if (p == end && !at_end) return result;  // still nothing to decide by
    if (room < 2) {
      result.status = StepStatus::OutputFull;
      return result;
    }
    o = p == end || is_tex_space(*p) ? put(o, "{}", 2) : put(o, " ", 1);
    state.owes_space = false;
  }

  while (p < end) {
    if (static_cast<std::size_t>(out_end - o) < ROOM) {
      result.status = StepStatus::OutputFull;
      break;
    }
    const unsigned char lead = *p;

    if (LATEX_ASCII_COPY[lead]) {
      if (state.in_math_run) {
        o = close_math(o, state.math);
        state.in_math_run = false;
      }
      // A run of bytes that go out as themselves, as far as room allows.
      std::size_t limit = static_cast<std::size_t>(end - p);
      const std::size_t space = static_cast<std::size_t>(out_end - o);
      if (space < limit) limit = space;
      const std::size_t run = copy_run(p, o, limit);
      o += run;
      p += run;
      continue;
    }

    const Utf8Char decoded = utf8_decode(p, static_cast<std::size_t>(end - p), at_end, &result.error);
    if (decoded.status == DecodeStatus::NeedMore) {
      result.status = StepStatus::NeedInput;
      break;
    }
    if (decoded.status == DecodeStatus::Invalid) {
      result.status = StepStatus::Invalid;
      result.error_offset = state.offset + static_cast<std::uint64_t>(p - in);
      break;
    }
    const std::uint32_t code = decoded.code;
    const std::size_t length = decoded.length;

    const std::uint32_t entry = latex_fast_entry(code);
    if (entry == 0) {
      if (state.in_math_run) {
        o = close_math(o, state.math);
        state.in_math_run = false;
      }
      if (end - p >= 4) {
        std::memcpy(o, p, 4);  // a fixed-size move; only `length` bytes count
        o += length;
      } else {
        o = put(o, reinterpret_cast<const char*>(p), length);
      }
      if (lead >= 0x80) state.wrote_non_ascii = true;
    } else {
      const std::size_t row = (entry & LATEX_ENTRY_ROW_MASK) - 1;
      const bool math = (entry & LATEX_ENTRY_MATH) != 0;
      if (wrap) {
        if (math && !state.in_math_run) {
          o = open_math(o, state.math);
          state.in_math_run = true;
        } else if (!math && state.in_math_run) {
          o = close_math(o, state.math);
          state.in_math_run = false;
        }
      }
      std::size_t text_length = (entry >> LATEX_ENTRY_LENGTH_SHIFT) & LATEX_ENTRY_LENGTH_MASK;
      // Fixed-size moves: most texts fit in 16 bytes, taken from the short
      // table; the longer ones are copied a whole padded stride.
      if (text_length <= 16) {
        std::memcpy(o, LATEX_SHORT_TEXTS.bytes + row * 16, 16);
      } else {
        std::memcpy(o, LATEX_PADDED_TEXTS.bytes + row * LATEX_TEXT_STRIDE, LATEX_TEXT_STRIDE);
      }
      // Inside a math run the closing "}" or "$" that comes before any
      // whitespace already ends the control word.
      if (KEEP_SPACES && (entry & LATEX_ENTRY_ENDS_CONTROL_WORD) != 0 && !(wrap && math)) {
        if (p + length == end && !at_end) {
          --text_length;  // the next block's first byte decides
          state.owes_space = true;
        } else if (p + length == end || is_tex_space(p[length])) {
          o[text_length - 1] = '{';
          o[text_length++] = '}';
        }
      }
      o += text_length;
      if ((entry & LATEX_ENTRY_NON_ASCII) != 0) state.wrote_non_ascii = true;
    }
    p += length;
  }

  if (result.status == StepStatus::Done && at_end && state.in_math_run) {
    if (static_cast<std::size_t>(out_end - o) < CLOSE_MAX) {
      result.status = StepStatus::OutputFull;
    } else {
      o = close_math(o, state.math);
      state.in_math_run = false;
    }
  }

  result.consumed = static_cast<std::size_t>(p - in);
  result.produced = static_cast<std::size_t>(o - out);
  state.offset += result.consumed;
  return result;
}

}  // namespace

const std::size_t CONVERTER_MIN_ROOM = ROOM;

StepResult convert_step(ConverterState& state, const unsigned char* in, std::size_t n, char* out,
                        std::size_t room, bool at_end) noexcept {
  return state.spaces == SpaceStyle::Keep ? convert<true>(state, in, n, out, room, at_end)
                                          : convert<false>(state, in, n, out, room, at_end);
}
