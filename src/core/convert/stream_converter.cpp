#include "core/convert/stream_converter.h"

#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The stop ranges hold exactly the ASCII bytes that are not copied.
constexpr bool stop_ranges_match_copy_table() {
  for (int b = 0; b < 0x80; ++b) {
    bool in_range = false;
    for (const auto& range : LATEX_STOP_RANGES) in_range = in_range || (b >= range.first && b <= range.last);
    if (in_range == LATEX_ASCII_COPY[b]) return false;
  }
  return true;
}
static_assert(stop_ranges_match_copy_table(), "stop ranges must be the bytes that are not copied");

#if defined(__SSE2__)
// 0xFF in each lane whose byte lies in stop range I. Unrolled over the
// ranges at compile time, so the range bounds are constants.
template <std::size_t I>
inline __m128i in_stop_range(__m128i v) {
  constexpr auto range = LATEX_STOP_RANGES[I];
  if constexpr (range.first == range.last) {
    return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(range.first)));
  } else {
    // v - first, taken mod 256, is at most last - first exactly in the range.
    const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(range.first)));
    const __m128i width = _mm_set1_epi8(static_cast<char>(range.last - range.first));
    return _mm_cmpeq_epi8(_mm_min_epu8(shifted, width), shifted);
  }
}

template <std::size_t... I>
inline int stop_mask(__m128i v, std::index_sequence<I...>) {
  __m128i stop = v;  // the top bit of every non-ASCII byte
  ((stop = _mm_or_si128(stop, in_stop_range<I>(v))), ...);
  return _mm_movemask_epi8(stop);
}
#endif

// Copies the run of bytes from p (at most limit) that go out as
// themselves to o and returns its length. Sixteen bytes at a time where
// SSE2 is there: each block is stored whole before it is checked, and
// only the bytes up to the first one that stops the run (not ASCII, or in
// a range of ASCII bytes that have their own text) count; the rest is
// overwritten later. Stores stay within o + limit.
inline std::size_t copy_run(const unsigned char* p, char* o, std::size_t limit) {
  std::size_t i = 0;
#if defined(__SSE2__)
  if constexpr (LATEX_STOP_RANGE_COUNT <= 32) {
    for (; i + 16 <= limit; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), v);
      const int mask = stop_mask(v, std::make_index_sequence<LATEX_STOP_RANGE_COUNT>{});
      if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
  }
#endif
  for (; i < limit && LATEX_ASCII_COPY[p[i]]; ++i) o[i] = static_cast<char>(p[i]);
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

    const int row = latex_fast_find(code);
    if (row == LATEX_NOT_FOUND) {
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
      const bool math = latex_rows[row].mode == Mode::Math;
      if (wrap) {
        if (math && !state.in_math_run) {
          o = open_math(o, state.math);
          state.in_math_run = true;
        } else if (!math && state.in_math_run) {
          o = close_math(o, state.math);
          state.in_math_run = false;
        }
      }
      std::memcpy(o, LATEX_PADDED_TEXTS.bytes + static_cast<std::size_t>(row) * LATEX_TEXT_STRIDE,
                  LATEX_TEXT_STRIDE);
      std::size_t text_length = LATEX_TEXT_LENGTHS[row];
      // Inside a math run the closing "}" or "$" that comes before any
      // whitespace already ends the control word.
      if (KEEP_SPACES && LATEX_ENDS_CONTROL_WORD[row] && !(wrap && math)) {
        if (p + length == end && !at_end) {
          --text_length;  // the next block's first byte decides
          state.owes_space = true;
        } else if (p + length == end || is_tex_space(p[length])) {
          o[text_length - 1] = '{';
          o[text_length++] = '}';
        }
      }
      o += text_length;
      if (LATEX_TEXT_NON_ASCII[row]) state.wrote_non_ascii = true;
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
