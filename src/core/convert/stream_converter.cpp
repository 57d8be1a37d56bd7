#include "core/convert/stream_converter.h"

#include <array>
#include <cstring>

#include "core/convert/byte_scan.h"
#include "core/table/latex_default_texts.h"
#include "core/table/fast_lookup.h"
#include "core/unicode/unicode_data.h"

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

// The ASCII bytes that are not copied, as ranges of consecutive values,
// for the vectorised scan: computed for any copy table.
template <const std::array<bool, 256>& COPY>
constexpr int stop_range_count() {
  int ranges = 0;
  for (int b = 0; b < 0x80; ++b) {
    if (!COPY[b] && (b == 0 || COPY[b - 1])) ++ranges;
  }
  return ranges;
}

template <const std::array<bool, 256>& COPY>
constexpr std::array<fast_lookup_detail::ByteRange, stop_range_count<COPY>()> stop_ranges() {
  std::array<fast_lookup_detail::ByteRange, stop_range_count<COPY>()> ranges{};
  int n = 0;
  for (int b = 0; b < 0x80; ++b) {
    if (COPY[b]) continue;
    if (b == 0 || COPY[b - 1]) ranges[n++].first = static_cast<unsigned char>(b);
    ranges[n - 1].last = static_cast<unsigned char>(b);
  }
  return ranges;
}

// LaTeX input: every ASCII byte is copied.
constexpr std::array<bool, 256> build_latex_copy() {
  std::array<bool, 256> copy{};
  for (int b = 0; b < 0x80; ++b) copy[b] = true;
  return copy;
}

// Plain text: the bytes the table copies, except the backslash, the
// control characters other than tab, LF and CR, and the bytes that may
// close a ligature of the fonts ("--", ",,"), which wait for a look at
// their neighbour.
constexpr std::array<bool, 256> build_text_copy() {
  std::array<bool, 256> copy = LATEX_ASCII_COPY;
  for (int b = 0; b < 0x20; ++b) copy[b] = copy[b] && (b == '\t' || b == '\n' || b == '\r');
  copy[0x7F] = false;
  copy['\\'] = false;
  copy['-'] = false;
  copy[','] = false;
  return copy;
}

inline constexpr std::array<bool, 256> LATEX_INPUT_COPY = build_latex_copy();
inline constexpr std::array<bool, 256> TEXT_INPUT_COPY = build_text_copy();

static_assert(stop_ranges<LATEX_ASCII_COPY>().size() == LATEX_STOP_RANGES.size(),
              "the generic stop ranges agree with the table's");

#if defined(__SSE2__)
// 0xFF in each lane whose byte lies in stop range I. Unrolled over the
// ranges at compile time, so the range bounds are constants.
template <const std::array<bool, 256>& COPY, std::size_t I>
inline __m128i in_stop_range(__m128i v) {
  constexpr auto range = stop_ranges<COPY>()[I];
  if constexpr (range.first == range.last) {
    return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(range.first)));
  } else {
    // v - first, taken mod 256, is at most last - first exactly in the range.
    const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(range.first)));
    const __m128i width = _mm_set1_epi8(static_cast<char>(range.last - range.first));
    return _mm_cmpeq_epi8(_mm_min_epu8(shifted, width), shifted);
  }
}

template <const std::array<bool, 256>& COPY, std::size_t... I>
inline int stop_mask(__m128i v, std::index_sequence<I...>) {
  __m128i stop = v;  // the top bit of every non-ASCII byte
  ((stop = _mm_or_si128(stop, in_stop_range<COPY, I>(v))), ...);
  return _mm_movemask_epi8(stop);
}
#endif

// Copies the run of bytes from p (at most limit) that go out as
// themselves under the copy table of an input mode, COPY, to o and
// returns its length (the table's own rule uses copy_run() of
// byte_scan.h). Sixteen bytes at a
// time where SSE2 is there: each block is stored whole before it is
// checked, and only the bytes up to the first one that stops the run (not
// ASCII, or not copied) count; the rest is overwritten later. Stores stay
// within o + limit.
template <const std::array<bool, 256>& COPY>
inline std::size_t copy_mode_run(const unsigned char* p, char* o, std::size_t limit) {
  std::size_t i = 0;
#if defined(__SSE2__)
  constexpr std::size_t RANGES = static_cast<std::size_t>(stop_range_count<COPY>());
  if constexpr (RANGES <= 32) {
    for (; i + 16 <= limit; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), v);
      const int mask = stop_mask<COPY>(v, std::make_index_sequence<RANGES>{});
      if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
  }
#endif
  for (; i < limit && COPY[p[i]]; ++i) o[i] = static_cast<char>(p[i]);
  return i;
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
  StepResult result{StepStatus::Done, 0, 0, {}, 0, 0};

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

// ---- plain-text and LaTeX input ----------------------------------------------

// Room for the largest piece one unit can add: its whole text, a closing
// and an opening math delimiter around each of its pieces, "{}", and the
// protecting brace pair with the math closings before each brace.
constexpr std::size_t UNIT_ROOM = UNIT_TEXT_MAX + UNIT_MAX_PIECES * (OPEN_MAX + CLOSE_MAX) + 2 + 2 * (1 + CLOSE_MAX);

// No next byte: the input ends.
constexpr int AT_INPUT_END = -1;

inline bool space_or_end(int next) { return next == AT_INPUT_END || is_tex_space(static_cast<unsigned char>(next)); }

// Writes one text in `mode`, opening or closing the math run as needed.
// `last` tells that the unit ends with it, so that its control word sees
// what follows in the input (`next`).
template <bool KEEP_SPACES>
inline char* put_text(ConverterState& state, char* o, const char* text, std::size_t n, bool math, bool last,
                      int next) {
  const bool wrap = state.math != MathStyle::Bare;
  if (wrap) {
    if (math && !state.in_math_run) {
      o = open_math(o, state.math);
      state.in_math_run = true;
    } else if (!math && state.in_math_run) {
      o = close_math(o, state.math);
      state.in_math_run = false;
    }
  }
  if (state.protect_units) {
    // The closing brace of the group ends a control word by itself.
    if (last && ends_in_control_word_space(text, n)) --n;
    return put(o, text, n);
  }
  o = put(o, text, n);
  if (KEEP_SPACES && last && !(wrap && math) && space_or_end(next) && ends_in_control_word_space(text, n)) {
    o[-1] = '{';
    *o++ = '}';
  }
  return o;
}

// The braces of a protected unit: the math run closes before each, so that
// the group holds the unit's math delimiters whole.
inline char* open_protection(ConverterState& state, char* o) {
  if (state.in_math_run) {
    o = close_math(o, state.math);
    state.in_math_run = false;
  }
  *o++ = '{';
  return o;
}

inline char* close_protection(ConverterState& state, char* o) {
  if (state.in_math_run) {
    o = close_math(o, state.math);
    state.in_math_run = false;
  }
  *o++ = '}';
  return o;
}

// Writes the held unit, which the byte `next` (or the end) follows, and
// empties it. False under fallback Error when some code of it has no
// text: nothing is written then, and result says which.
template <bool KEEP_SPACES, InputMode MODE>
bool flush_unit(ConverterState& state, char*& o, int next, StepResult& result) {
  const std::size_t count = state.held;
  const std::uint32_t code = state.held_codes[0];
  state.held = 0;
  if (count == 1) {
    if (code < 0x80) {
      constexpr const std::array<bool, 256>& COPY = MODE == InputMode::Text ? TEXT_INPUT_COPY : LATEX_INPUT_COPY;
      if (COPY[code]) {
        if (state.in_math_run) {
          o = close_math(o, state.math);
          state.in_math_run = false;
        }
        *o++ = static_cast<char>(code);
        if (MODE == InputMode::Text && next >= 0 &&
            breaks_ligature(static_cast<unsigned char>(code), static_cast<unsigned char>(next))) {
          o = put(o, "{}", 2);
        }
        return true;
      }
    } else if (code < 0x0300 || !ucd::is_combining_mark(code)) {
      // A row of the table: written as the table writes it, unless the row
      // has a default text of its own (resolved below).
      const int row = latex_fast_find(code);
      if (row != LATEX_NOT_FOUND && !LATEX_ROW_HAS_DEFAULT[row]) {
        if (state.protect_units) o = open_protection(state, o);
        o = put_text<KEEP_SPACES>(state, o, latex_texts[row], LATEX_TEXT_LENGTHS[row],
                                  latex_rows[row].mode == Mode::Math, true, next);
        if (state.protect_units) o = close_protection(state, o);
        if (LATEX_TEXT_NON_ASCII[row]) state.wrote_non_ascii = true;
        return true;
      }
    }
  }
  // Kept off the stack of the caller's loop; a unit is resolved at a time.
  static thread_local ResolvedUnit unit;
  resolve_unit(state.held_codes, count, MODE, state.fallback, unit);
  if (unit.unmapped) {
    state.held = static_cast<std::uint8_t>(count);  // left as it was
    result.status = StepStatus::Unmapped;
    result.unmapped_code = state.held_codes[unit.unmapped_index];
    result.error_offset = state.held_offsets[unit.unmapped_index];
    return false;
  }
  // A dropped unit writes nothing, not even the braces.
  const bool protect = state.protect_units && unit.length != 0;
  if (protect) o = open_protection(state, o);
  for (std::size_t k = 0; k < unit.piece_count; ++k) {
    const RenderPiece& piece = unit.pieces[k];
    o = put_text<KEEP_SPACES>(state, o, unit.text + piece.start, piece.length, piece.mode == Mode::Math,
                              k + 1 == unit.piece_count, next);
  }
  if (protect) o = close_protection(state, o);
  if (MODE == InputMode::Text && count == 1 && code < 0x80 && next >= 0 && unit.length == 1 &&
      static_cast<unsigned char>(unit.text[0]) == code &&
      breaks_ligature(static_cast<unsigned char>(code), static_cast<unsigned char>(next))) {
    o = put(o, "{}", 2);
  }
  if (unit.non_ascii) state.wrote_non_ascii = true;
  return true;
}

inline void hold(ConverterState& state, std::uint32_t code, std::uint64_t offset) {
  state.held_codes[state.held] = code;
  state.held_offsets[state.held] = offset;
  ++state.held;
}

// The conversion loop of plain-text and LaTeX input. Every character but
// the runs of copied ASCII bytes is held as a unit until the next
// character shows that no combining mark follows; the last byte of a run
// is held too when a non-ASCII character, or the end of the block, follows.
template <bool KEEP_SPACES, InputMode MODE>
StepResult convert_units(ConverterState& state, const unsigned char* in, std::size_t n, char* out,
                         std::size_t room, bool at_end) noexcept {
  constexpr const std::array<bool, 256>& COPY = MODE == InputMode::Text ? TEXT_INPUT_COPY : LATEX_INPUT_COPY;
  const unsigned char* p = in;
  const unsigned char* const end = in + n;
  char* o = out;
  char* const out_end = out + room;
  StepResult result{StepStatus::Done, 0, 0, {}, 0, 0};

  while (p < end) {
    if (static_cast<std::size_t>(out_end - o) < UNIT_ROOM) {
      result.status = StepStatus::OutputFull;
      break;
    }
    const unsigned char lead = *p;
    if (COPY[lead]) {
      if (state.held != 0 && !flush_unit<KEEP_SPACES, MODE>(state, o, lead, result)) break;
      if (state.in_math_run) {
        o = close_math(o, state.math);
        state.in_math_run = false;
      }
      std::size_t limit = static_cast<std::size_t>(end - p);
      const std::size_t space = static_cast<std::size_t>(out_end - o);
      if (space < limit) limit = space;
      const std::size_t run = copy_mode_run<COPY>(p, o, limit);
      // A mark may sit on the run's last byte, or a ligature may need it.
      const bool held_back = p + run == end ? !at_end : p[run] >= 0x80;
      if (held_back) {
        o += run - 1;
        hold(state, p[run - 1], state.offset + static_cast<std::uint64_t>(p + run - 1 - in));
      } else {
        o += run;
      }
      p += run;
      continue;
    }

    std::uint32_t code = lead;
    std::size_t length = 1;
    if (lead >= 0x80) {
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
      code = decoded.code;
      length = decoded.length;
    }
    const std::uint64_t offset = state.offset + static_cast<std::uint64_t>(p - in);
    if (state.held != 0 && state.held < UNIT_MAX_CODES && code >= 0x0300 && ucd::is_combining_mark(code)) {
      hold(state, code, offset);
      p += length;
      continue;
    }
    if (state.held != 0 && !flush_unit<KEEP_SPACES, MODE>(state, o, lead, result)) break;
    hold(state, code, offset);
    p += length;
  }

  if (result.status == StepStatus::Done && at_end) {
    if (static_cast<std::size_t>(out_end - o) < UNIT_ROOM) {
      result.status = StepStatus::OutputFull;
    } else if (state.held == 0 || flush_unit<KEEP_SPACES, MODE>(state, o, AT_INPUT_END, result)) {
      if (state.in_math_run) {
        o = close_math(o, state.math);
        state.in_math_run = false;
      }
    }
  }

  result.consumed = static_cast<std::size_t>(p - in);
  result.produced = static_cast<std::size_t>(o - out);
  state.offset += result.consumed;
  return result;
}

}  // namespace

const std::size_t CONVERTER_MIN_ROOM = ROOM > UNIT_ROOM ? ROOM : UNIT_ROOM;

StepResult convert_step(ConverterState& state, const unsigned char* in, std::size_t n, char* out,
                        std::size_t room, bool at_end) noexcept {
  const bool keep = state.spaces == SpaceStyle::Keep;
  switch (state.from) {
    case InputMode::Text:
      return keep ? convert_units<true, InputMode::Text>(state, in, n, out, room, at_end)
                  : convert_units<false, InputMode::Text>(state, in, n, out, room, at_end);
    case InputMode::Latex:
      return keep ? convert_units<true, InputMode::Latex>(state, in, n, out, room, at_end)
                  : convert_units<false, InputMode::Latex>(state, in, n, out, room, at_end);
    case InputMode::Table: break;
  }
  return keep ? convert<true>(state, in, n, out, room, at_end) : convert<false>(state, in, n, out, room, at_end);
}
