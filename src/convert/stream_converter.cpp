/*
 * Converts UTF-8 to LaTeX text in resumable steps, and counts line feeds. Each character with a
 * table row is replaced by that row's text, others are copied, and neighbouring math rows share
 * one wrapper. ConverterState carries the open math run and the input offset from call to call, so
 * blocks must arrive in order, each starting at the first byte not yet consumed.
 */
#include "convert/stream_converter.h"

#include <cstring>

#include "convert/fast_lookup.h"

namespace {

constexpr char ENSUREMATH_OPEN[] = "\\ensuremath{";
constexpr char ENSUREMATH_CLOSE[] = "}";
constexpr char DOLLAR[] = "$";

constexpr std::size_t OPEN_MAX = sizeof ENSUREMATH_OPEN - 1;
constexpr std::size_t CLOSE_MAX = 1;
// Upper bound on what one mapped or unmapped character can write: a closing byte, the 12-byte
// opening, and the longest row text or a 4-byte UTF-8 sequence.
constexpr std::size_t ROOM = CLOSE_MAX + OPEN_MAX + (LATEX_LONGEST_TEXT > 4 ? LATEX_LONGEST_TEXT : 4);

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

}  // namespace

const std::size_t CONVERTER_MIN_ROOM = ROOM;

StepResult convert_step(ConverterState& state, const unsigned char* in, std::size_t n, char* out,
                        std::size_t room, bool at_end) noexcept {
  const unsigned char* p = in;
  const unsigned char* const end = in + n;
  char* o = out;
  char* const out_end = out + room;
  const bool wrap = state.math != MathStyle::Bare;
  StepResult result{StepStatus::Done, 0, 0, {}, 0};

  while (p < end) {
    // Checked before each character, so none is ever half written; the caller empties the buffer
    // and resumes at this same character.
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
      // Measured after the closing byte is written; the ROOM check leaves at least one byte, so
      // starting the run at 1 is in bounds.
      const std::size_t space = static_cast<std::size_t>(out_end - o);
      if (space < limit) limit = space;
      std::size_t run = 1;
      while (run < limit && LATEX_ASCII_COPY[p[run]]) ++run;
      std::memcpy(o, p, run);
      o += run;
      p += run;
      continue;
    }

    std::uint32_t code = lead;
    std::size_t length = 1;
    if (lead >= 0x80) {
      const DecodeStatus decoded = decode_utf8_sequence(p, static_cast<std::size_t>(end - p), at_end,
                                                        &code, &length, &result.error);
      if (decoded == DecodeStatus::NeedMore) {
        // The cut-off sequence stays unconsumed and must be presented again, followed by more
        // bytes.
        result.status = StepStatus::NeedInput;
        break;
      }
      if (decoded == DecodeStatus::Invalid) {
        result.status = StepStatus::Invalid;
        // state.offset still excludes this call: 1000 earlier bytes plus 24 here give 1024.
        result.error_offset = state.offset + static_cast<std::uint64_t>(p - in);
        break;
      }
    }

    const int row = latex_fast_find(code);
    if (row == LATEX_NOT_FOUND) {
      if (state.in_math_run) {
        o = close_math(o, state.math);
        state.in_math_run = false;
      }
      o = put(o, reinterpret_cast<const char*>(p), length);
      if (lead >= 0x80) state.wrote_non_ascii = true;
    } else {
      if (wrap) {
        // Only a change of mode writes a delimiter, so two math rows a and b become
        // \ensuremath{ab}.
        const bool math = latex_rows[row].mode == Mode::Math;
        if (math && !state.in_math_run) {
          o = open_math(o, state.math);
          state.in_math_run = true;
        } else if (!math && state.in_math_run) {
          o = close_math(o, state.math);
          state.in_math_run = false;
        }
      }
      o = put(o, latex_texts[row], LATEX_TEXT_LENGTHS[row]);
      if (LATEX_TEXT_NON_ASCII[row]) state.wrote_non_ascii = true;
    }
    p += length;
  }

  // Between blocks the run stays open, so it can continue in the next one.
  if (result.status == StepStatus::Done && at_end && state.in_math_run) {
    if (static_cast<std::size_t>(out_end - o) < CLOSE_MAX) {
      // All input may already be consumed here; another call with n = 0 and at_end still writes
      // the closing byte.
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

std::uint64_t count_line_feeds(const unsigned char* p, std::size_t n) noexcept {
  // Eight bytes at a time: a byte of x ^ LF is zero exactly where a line
  // feed is, and the usual zero-byte mask marks each such byte exactly.
  constexpr std::uint64_t ONES = 0x0101010101010101ull;
  constexpr std::uint64_t LOW7 = 0x7F7F7F7F7F7F7F7Full;
  std::uint64_t count = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    const std::uint64_t x = word ^ (ONES * '\n');
    // Masking to seven bits keeps each sum within its byte. A line feed gives x = 0 and leaves
    // 0x80; 'a' gives 0x6B and leaves 0.
    const std::uint64_t zero_high = ~(((x & LOW7) + LOW7) | x | LOW7);
    count += static_cast<std::uint64_t>(__builtin_popcountll(zero_high));
  }
  for (; i < n; ++i) count += p[i] == '\n';
  return count;
}
