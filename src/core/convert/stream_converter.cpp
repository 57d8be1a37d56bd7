#include "core/convert/stream_converter.h"

#include <array>
#include <cstring>

#include "core/convert/actualtext.h"
#include "core/convert/byte_scan.h"
#include "core/convert/ligature_breaks.h"
#include "core/convert/rtl_runs.h"
#include "core/convert/unicode_rendering.h"
#include "core/table/latex_default_texts.h"
#include "core/table/fast_lookup.h"
#include "core/unicode/unicode_data.h"

namespace {

// The small steps of the inner loops, which the compiler would otherwise
// leave as calls in a loop it finds too large.
#if defined(__GNUC__) || defined(__clang__)
#define INKMORPH_INLINE inline __attribute__((always_inline))
#define INKMORPH_NOINLINE __attribute__((noinline))
#else
#define INKMORPH_INLINE inline
#define INKMORPH_NOINLINE
#endif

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

inline char* put_ligature_break(char* o, bool lua) {
  const char* text = ligature_break(lua);
  return put(o, text, std::strlen(text));
}

inline char* open_math(char* o, MathStyle style) {
  return style == MathStyle::Dollar ? put(o, DOLLAR, 1) : put(o, ENSUREMATH_OPEN, OPEN_MAX);
}

inline char* close_math(char* o, MathStyle style) {
  return put(o, style == MathStyle::Dollar ? DOLLAR : ENSUREMATH_CLOSE, 1);
}

// The text of a row by its packed entry, after the math delimiter its
// mode asks for when math runs are wrapped (`wrap`). Fixed-size moves: most
// texts fit in 16 bytes, taken from the short table; the longer ones are
// copied a whole padded stride. Returns the text's length; o is left
// before the text, so that the caller may still change its last byte.
INKMORPH_INLINE std::size_t copy_entry_text(bool& in_math_run, MathStyle style, char*& o, std::uint32_t entry,
                                            bool wrap) {
  const std::size_t row = (entry & LATEX_ENTRY_ROW_MASK) - 1;
  const bool math = (entry & LATEX_ENTRY_MATH) != 0;
  if (wrap) {
    if (math && !in_math_run) {
      o = open_math(o, style);
      in_math_run = true;
    } else if (!math && in_math_run) {
      o = close_math(o, style);
      in_math_run = false;
    }
  }
  const std::size_t text_length = (entry >> LATEX_ENTRY_LENGTH_SHIFT) & LATEX_ENTRY_LENGTH_MASK;
  if (text_length <= 16) {
    std::memcpy(o, LATEX_SHORT_TEXTS.bytes + row * 16, 16);
  } else {
    std::memcpy(o, LATEX_PADDED_TEXTS.bytes + row * LATEX_TEXT_STRIDE, LATEX_TEXT_STRIDE);
  }
  return text_length;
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
  // A rule, read once: the output is written through a char pointer,
  // which the compiler must otherwise assume may change the state.
  const MathStyle math_style = state.rules.math;
  const bool wrap = math_style != MathStyle::Bare;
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
        o = close_math(o, math_style);
        state.in_math_run = false;
      }
      // A run of bytes that go out as themselves, as far as room allows.
      std::size_t limit = static_cast<std::size_t>(end - p);
      const std::size_t space = static_cast<std::size_t>(out_end - o);
      if (space < limit) limit = space;
      const std::size_t run = copy_run<CopySet::Table>(p, o, limit);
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
        o = close_math(o, math_style);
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
      const bool math = (entry & LATEX_ENTRY_MATH) != 0;
      std::size_t text_length = copy_entry_text(state.in_math_run, math_style, o, entry, wrap);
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
      o = close_math(o, math_style);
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
// The span that carries a unit's character adds its opening and a closing
// brace, with the math closing before it.
constexpr std::size_t UNIT_ROOM = UNIT_TEXT_MAX + UNIT_MAX_PIECES * (OPEN_MAX + CLOSE_MAX) + 2 + 2 * (1 + CLOSE_MAX) +
                                  ACTUALTEXT_OPEN_MAX + 1 + CLOSE_MAX;

// No next byte: the input ends.
constexpr int AT_INPUT_END = -1;

inline bool space_or_end(int next) { return next == AT_INPUT_END || is_tex_space(static_cast<unsigned char>(next)); }

// Writes one text in `mode`, opening or closing the math run as needed.
// `last` tells that the unit ends with it, so that its control word sees
// what follows in the input (`next`).
template <bool KEEP_SPACES>
inline char* put_text(ConverterState& state, char* o, const char* text, std::size_t n, bool math, bool last,
                      int next) {
  if (state.rules.from == InputMode::Latex && state.latex.special()) {
    // After the input's control word, a text that starts with a letter
    // would lengthen its name.
    const bool letter = n != 0 && ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'));
    if (state.latex.word_length != 0 && letter) *o++ = ' ';
    // After a control symbol (an accent \' of the input), the text is its
    // argument: one group.
    const bool argument = state.latex.symbol;
    latex_input_note_char(state.latex);
    if (argument) {
      *o++ = '{';
      o = put_text<KEEP_SPACES>(state, o, text, n, math, last, next);
      *o++ = '}';
      return o;
    }
    if (state.latex.in_math) {
      // Inside the input's own math: a math text bare, a text-mode one in
      // a box of running text.
      if (!math) o = put(o, "\\mbox{", 6);
      o = put(o, text, n);
      if (!math) *o++ = '}';
      return o;
    }
  }
  const bool wrap = state.rules.math != MathStyle::Bare;
  if (wrap) {
    if (math && !state.in_math_run) {
      o = open_math(o, state.rules.math);
      state.in_math_run = true;
    } else if (!math && state.in_math_run) {
      o = close_math(o, state.rules.math);
      state.in_math_run = false;
    }
  }
  if (state.rules.protect_units) {
    // The closing brace of the group ends a control word by itself.
    if (last && ends_in_control_word_space(text, n)) --n;
    return put(o, text, n);
  }
  if (last && ends_in_ligature_glyph(text, n)) {
    o = put(o, text, n - 1);
    return put(o, "{}", 2);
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
    o = close_math(o, state.rules.math);
    state.in_math_run = false;
  }
  *o++ = '{';
  return o;
}

inline char* close_protection(ConverterState& state, char* o) {
  if (state.in_math_run) {
    o = close_math(o, state.rules.math);
    state.in_math_run = false;
  }
  *o++ = '}';
  return o;
}

// The packed entries of the rows that plain-text and LaTeX input write as
// the table's loop does when the row's character stands alone: every row
// but those with a default text of their own and the combining marks
// (which take a base, or stand alone with an empty one). 0 for the others.
struct UnitEntryTables {
  std::array<std::uint32_t, LATEX_DIRECT_CODES> direct{};
  std::array<std::uint32_t, fast_lookup_detail::entry_tables.paged.size()> paged{};
};

constexpr std::uint32_t unit_entry_of(std::uint32_t entry, std::uint32_t code) {
  if (entry == 0) return 0;
  const std::size_t row = (entry & LATEX_ENTRY_ROW_MASK) - 1;
  // A character drawn in a span, or whose text must end in "{}", takes the
  // unit path, which writes it.
  return LATEX_ROW_HAS_DEFAULT[row] || ucd::is_combining_mark(code) || !actualtext_plain(code) ||
                 ends_in_ligature_glyph(latex_texts[row], fast_lookup_detail::text_length(latex_texts[row]))
             ? 0
             : entry;
}

constexpr UnitEntryTables build_unit_entries() {
  using namespace fast_lookup_detail;
  UnitEntryTables tables{};
  for (std::uint32_t code = 0; code < LATEX_DIRECT_CODES; ++code) {
    tables.direct[code] = unit_entry_of(entry_tables.direct[code], code);
  }
  for (std::size_t i = 0; i < tables.paged.size(); ++i) {
    const int row = paged_table.rows[i];
    tables.paged[i] = row == LATEX_NOT_FOUND ? 0 : unit_entry_of(entry_tables.paged[i], latex_codes[row]);
  }
  return tables;
}

inline constexpr UnitEntryTables unit_entries = build_unit_entries();

inline std::uint32_t unit_fast_entry(std::uint32_t code) noexcept {
  using namespace fast_lookup_detail;
  if (code < LATEX_DIRECT_CODES) return unit_entries.direct[code];
  if (code >= 0x110000u) return 0;
  return unit_entries.paged[paged_table.page_of[code >> PAGE_BITS] * PAGE_SIZE + (code & (PAGE_SIZE - 1))];
}

static_assert(unit_entries.direct[0xE9] == fast_lookup_detail::entry_tables.direct[0xE9] && unit_entries.direct[0xE9] != 0,
              "a plain row keeps its entry");
static_assert(unit_entries.direct[0x0301] == 0, "a combining mark has no entry of its own");

// ---- what units become ---------------------------------------------------

// The units resolved last, by their codes: text of most units repeats
// (the same accented letters, the same punctuation), and resolving one
// walks the table, the extra rows and the Unicode data. A slot holds a
// unit of up to CACHED_CODES codes whose text fits in CACHED_TEXT bytes.
constexpr std::size_t CACHED_CODES = 4;
constexpr std::size_t CACHED_TEXT = 104;
constexpr std::size_t CACHED_PIECES = 4;
constexpr std::size_t CACHE_SLOTS = 512;

struct CachedUnit {
  std::uint32_t codes[CACHED_CODES];
  std::uint8_t count = 0;  // 0: an empty slot
  InputMode mode = InputMode::Text;
  Fallback fallback = Fallback::Placeholder;
  bool unicode = false;  // resolved for a Unicode engine
  bool non_ascii = false;
  std::uint8_t piece_count = 0;
  std::uint8_t length = 0;
  RenderPiece pieces[CACHED_PIECES];
  char text[CACHED_TEXT];
};

// One cache per thread, as resolve_unit()'s own scratch unit: a converter
// state may move between threads, a cache never holds anything of it.
// A single ASCII character whose text is one piece of at most 16 bytes,
// in the form the loop writes inline, as it writes a row.
struct AsciiText {
  bool known = false;
  InputMode mode = InputMode::Text;
  Fallback fallback = Fallback::Placeholder;
  bool math = false;
  bool ends_in_control_word = false;
  bool non_ascii = false;
  std::uint8_t length = 0;
  char text[16] = {};
};

struct UnitCache {
  CachedUnit slots[CACHE_SLOTS];
  CachedUnit ascii[0x80];        // single ASCII characters, by code
  AsciiText ascii_texts[0x80];   // those of one short piece, by code
  ResolvedUnit scratch;
};

UnitCache& unit_cache() {
  static thread_local UnitCache cache;
  return cache;
}

inline std::size_t cache_slot(const std::uint32_t* codes, std::size_t count) {
  std::uint32_t h = 0x811C9DC5u ^ static_cast<std::uint32_t>(count);
  for (std::size_t k = 0; k < count; ++k) h = (h ^ codes[k]) * 0x01000193u;
  return (h ^ (h >> 16)) & (CACHE_SLOTS - 1);
}

inline bool same_unit(const CachedUnit& slot, const std::uint32_t* codes, std::size_t count, InputMode mode,
                      Fallback fallback, bool unicode = false) {
  if (slot.count != count || slot.mode != mode || slot.fallback != fallback || slot.unicode != unicode) return false;
  for (std::size_t k = 0; k < count; ++k) {
    if (slot.codes[k] != codes[k]) return false;
  }
  return true;
}

// Keeps a resolved unit in a slot, when it fits.
void keep_unit(CachedUnit& slot, const std::uint32_t* codes, std::size_t count, InputMode mode, Fallback fallback,
               const ResolvedUnit& unit, bool unicode = false) {
  if (count > CACHED_CODES || unit.length > CACHED_TEXT || unit.piece_count > CACHED_PIECES) return;
  slot.count = static_cast<std::uint8_t>(count);
  slot.unicode = unicode;
  std::memcpy(slot.codes, codes, count * sizeof slot.codes[0]);
  slot.mode = mode;
  slot.fallback = fallback;
  slot.non_ascii = unit.non_ascii;
  slot.piece_count = static_cast<std::uint8_t>(unit.piece_count);
  slot.length = static_cast<std::uint8_t>(unit.length);
  std::memcpy(slot.pieces, unit.pieces, unit.piece_count * sizeof unit.pieces[0]);
  std::memcpy(slot.text, unit.text, unit.length);
}

// Whether plain text leaves the ASCII sign `code` to TeX's typography: a
// quote, hyphen or comma written as itself, free to form TeX's ligatures.
inline bool tex_typography(const ConverterState& state, std::uint32_t code) {
  return state.rules.tex_ligatures && (code == '\'' || code == '`' || code == '-' || code == ',');
}

// The span around a unit's text that carries its character (`code`), or
// 0: none under brace-protected units, whose groups BibTeX must read as
// one letter, none around the placeholder, which carries its own, and none
// around a character kept as its own bytes (fallback "keep"). None under a
// Unicode engine either: its text is the character itself, and its
// preamble loads nothing of the support package.
inline bool spans_on(const ConverterState& state) {
  return !state.rules.protect_units && state.rules.actualtext && state.rules.engine == Engine::PdfLatex;
}

inline std::uint32_t span_code(const ConverterState& state, const std::uint32_t* codes, std::size_t count,
                               const char* text, std::size_t length) {
  if (!spans_on(state) || length == 0) return 0;
  // An ASCII character written as its own byte (a control character kept
  // under fallback "keep") carries its text already.
  if (count == 1 && codes[0] < 0x80 && length == 1 && static_cast<unsigned char>(text[0]) == codes[0]) return 0;
  const std::uint32_t code = actualtext_code(codes, count);
  if (code == 0) return 0;
  static constexpr char PLACEHOLDER[] = "\\inkmorphunmapped{";
  constexpr std::size_t n = sizeof PLACEHOLDER - 1;
  for (std::size_t i = 0; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0x80) != 0) return 0;
    if (text[i] == '\\' && i + n <= length && std::memcmp(text + i, PLACEHOLDER, n) == 0) return 0;
  }
  return code;
}

// Opens and closes that span; the math run closes before each brace, so
// that the span holds the unit's math delimiters whole.
inline char* open_span(ConverterState& state, char* o, std::uint32_t code) {
  // The span's own control word ends the input's control word before it,
  // so the text inside needs no space to part it from that name.
  if (state.rules.from == InputMode::Latex && state.latex.word_length != 0 && !state.latex.symbol) {
    latex_input_note_char(state.latex);
  }
  if (state.in_math_run) {
    o = close_math(o, state.rules.math);
    state.in_math_run = false;
  }
  return o + actualtext_open(code, o);
}

inline char* close_span(ConverterState& state, char* o) { return close_protection(state, o); }

// Writes a unit's pieces, in the span of `span` unless it is 0; `next` is
// the input byte after the unit.
template <bool KEEP_SPACES>
inline char* put_pieces(ConverterState& state, char* o, const char* text, const RenderPiece* pieces,
                        std::size_t piece_count, std::size_t length, int next, std::uint32_t span) {
  // A dropped unit writes nothing, not even the braces.
  const bool protect = state.rules.protect_units && length != 0;
  if (protect) o = open_protection(state, o);
  if (span != 0) o = open_span(state, o, span);
  for (std::size_t k = 0; k < piece_count; ++k) {
    const RenderPiece& piece = pieces[k];
    o = put_text<KEEP_SPACES>(state, o, text + piece.start, piece.length, piece.mode == Mode::Math,
                              k + 1 == piece_count, next);
  }
  if (span != 0) o = close_span(state, o);
  if (protect) o = close_protection(state, o);
  return o;
}

// Writes the held unit at o, which the byte `next` (or the end) follows,
// and empties it; returns the output's new end. Null under fallback Error
// when some code of it has no text: nothing is written then, and result
// says which.
template <bool KEEP_SPACES, InputMode MODE>
INKMORPH_NOINLINE char* flush_unit(ConverterState& state, char* o, int next, StepResult& result) {
  const std::size_t count = state.held;
  const std::uint32_t code = state.held_codes[0];
  state.held = 0;
  if (MODE == InputMode::Latex && code >= 0x80 && (state.latex.raw() || state.latex.backslash)) {
    // A comment, a raw argument or a control symbol: TeX reads the bytes
    // as they are, and so they stay.
    if (state.in_math_run) {
      o = close_math(o, state.rules.math);
      state.in_math_run = false;
    }
    for (std::size_t k = 0; k < count; ++k) o += utf8_encode(state.held_codes[k], o);
    latex_input_note_char(state.latex);
    state.wrote_non_ascii = true;
    return o;
  }
  if (count == 1) {
    if (code < 0x80) {
      constexpr const std::array<bool, 256>& COPY = copy_set<MODE == InputMode::Text ? CopySet::Text : CopySet::Latex>();
      if (COPY[code]) {
        if (state.in_math_run) {
          o = close_math(o, state.rules.math);
          state.in_math_run = false;
        }
        if (MODE == InputMode::Text && code == '"' && state.rules.engine != Engine::PdfLatex) {
          const char* quote = unicode_ascii_text(code);
          return put(o, quote, std::strlen(quote));
        }
        // As the loop's run copy writes it: a byte that goes out as itself
        // breaks no ligature, whether or not it ended the last block.
        *o++ = static_cast<char>(code);
        return o;
      }
      if (MODE == InputMode::Text && tex_typography(state, code)) {
        if (state.in_math_run) {
          o = close_math(o, state.rules.math);
          state.in_math_run = false;
        }
        *o++ = static_cast<char>(code);
        return o;
      }
    } else if (code < 0x0300 || !ucd::is_combining_mark(code)) {
      // A row of the table: written as the table writes it, unless the row
      // has a default text of its own (resolved below).
      const int row = latex_fast_find(code);
      if (row != LATEX_NOT_FOUND && !LATEX_ROW_HAS_DEFAULT[row] && state.rules.engine == Engine::PdfLatex) {
        const std::uint32_t span = span_code(state, &code, 1, latex_texts[row], LATEX_TEXT_LENGTHS[row]);
        if (state.rules.protect_units) o = open_protection(state, o);
        if (span != 0) o = open_span(state, o, span);
        o = put_text<KEEP_SPACES>(state, o, latex_texts[row], LATEX_TEXT_LENGTHS[row],
                                  latex_rows[row].mode == Mode::Math, true, next);
        if (span != 0) o = close_span(state, o);
        if (state.rules.protect_units) o = close_protection(state, o);
        if (LATEX_TEXT_NON_ASCII[row]) state.wrote_non_ascii = true;
        return o;
      }
    }
  }
  UnitCache& cache = unit_cache();
  CachedUnit& slot = cache.slots[cache_slot(state.held_codes, count)];
  const char* text;
  const RenderPiece* pieces;
  std::size_t piece_count, length;
  bool non_ascii;
  const bool unicode = state.rules.engine != Engine::PdfLatex;
  if (same_unit(slot, state.held_codes, count, MODE, state.rules.fallback, unicode)) {
    text = slot.text;
    pieces = slot.pieces;
    piece_count = slot.piece_count;
    length = slot.length;
    non_ascii = slot.non_ascii;
  } else {
    ResolvedUnit& unit = cache.scratch;
    if (unicode) {
      resolve_unicode_unit(state.held_codes, count, MODE, state.rules.fallback, unit);
    } else {
      resolve_unit(state.held_codes, count, MODE, state.rules.fallback, unit);
    }
    if (unit.unmapped) {
      state.held = static_cast<std::uint8_t>(count);  // left as it was
      result.status = StepStatus::Unmapped;
      result.unmapped_code = state.held_codes[unit.unmapped_index];
      result.error_offset = state.held_offsets[unit.unmapped_index];
      return nullptr;
    }
    text = unit.text;
    pieces = unit.pieces;
    piece_count = unit.piece_count;
    length = unit.length;
    non_ascii = unit.non_ascii;
    keep_unit(slot, state.held_codes, count, MODE, state.rules.fallback, unit, unicode);
  }
  const std::uint32_t span = span_code(state, state.held_codes, count, text, length);
  o = put_pieces<KEEP_SPACES>(state, o, text, pieces, piece_count, length, next, span);
  if (MODE == InputMode::Text && count == 1 && code < 0x80 && next >= 0 && length == 1 &&
      static_cast<unsigned char>(text[0]) == code &&
      !state.rules.tex_ligatures &&
          breaks_ligature(static_cast<unsigned char>(code), static_cast<unsigned char>(next))) {
    o = put_ligature_break(o, state.rules.engine == Engine::LuaLatex);
  }
  if (non_ascii) state.wrote_non_ascii = true;
  return o;
}

inline void hold(ConverterState& state, std::uint32_t code, std::uint64_t offset) {
  state.held_codes[state.held] = code;
  state.held_offsets[state.held] = offset;
  ++state.held;
}

// What follows a character in the input: a combining mark, which joins
// its unit; anything else (or the end of the input), so that the unit is
// complete; or not known yet, since the block ends before or inside it.
enum class Follower : std::uint8_t { Other, Mark, Unknown };

inline Follower follower(const unsigned char* q, const unsigned char* end, bool at_end) {
  if (q == end) return at_end ? Follower::Other : Follower::Unknown;
  // Below 0xCC: every character before U+0300, where the marks begin, and
  // bytes that start no character at all.
  if (*q < 0xCC) return Follower::Other;
  Utf8Error ignored;
  const Utf8Char c = utf8_decode(q, static_cast<std::size_t>(end - q), at_end, &ignored);
  if (c.status == DecodeStatus::NeedMore) return Follower::Unknown;
  return c.status == DecodeStatus::Ok && ucd::is_combining_mark(c.code) ? Follower::Mark : Follower::Other;
}

// The converter state that the unit loop reads or changes for nearly every
// character, kept in the loop's own variables: the output is written
// through a char pointer, which the compiler must otherwise assume may
// change the state behind it after every text. Stored back before any
// call that works on the state itself, and read again after it.
struct LoopState {
  MathStyle math;
  Fallback fallback;
  bool protect_units;
  bool unicode;  // a Unicode engine: rows are not written as pdfLaTeX's texts
  bool lua;      // LuaLaTeX
  bool in_math_run;
  bool wrote_non_ascii;
  explicit LoopState(const ConverterState& state)
      : math(state.rules.math), fallback(state.rules.fallback), protect_units(state.rules.protect_units),
        unicode(state.rules.engine != Engine::PdfLatex), lua(state.rules.engine == Engine::LuaLatex), in_math_run(state.in_math_run), wrote_non_ascii(state.wrote_non_ascii) {}
  void store(ConverterState& state) const {
    state.in_math_run = in_math_run;
    state.wrote_non_ascii = wrote_non_ascii;
  }
  void load(const ConverterState& state) {
    in_math_run = state.in_math_run;
    wrote_non_ascii = state.wrote_non_ascii;
  }
};

// A single non-ASCII character with a row that the defaults write as the
// table does, written straight from its packed unit entry as the table's
// loop writes it, with the byte after it (`next`) in view. False, writing
// nothing, for every other character (entry 0) and for protected units.
template <bool KEEP_SPACES>
INKMORPH_INLINE bool put_row_entry(LoopState& loop, char*& o, std::uint32_t entry, int next) {
  if (entry == 0 || loop.protect_units || loop.unicode) return false;
  const bool math = (entry & LATEX_ENTRY_MATH) != 0;
  const bool wrap = loop.math != MathStyle::Bare;
  std::size_t text_length = copy_entry_text(loop.in_math_run, loop.math, o, entry, wrap);
  if (KEEP_SPACES && (entry & LATEX_ENTRY_ENDS_CONTROL_WORD) != 0 && !(wrap && math) && space_or_end(next)) {
    o[text_length - 1] = '{';
    o[text_length++] = '}';
  }
  o += text_length;
  if ((entry & LATEX_ENTRY_NON_ASCII) != 0) loop.wrote_non_ascii = true;
  return true;
}

// The span of a printable ASCII sign whose text prints another glyph
// (\^{ } reads back as a spacing circumflex), or 0.
inline std::uint32_t ascii_span(const ConverterState& state, std::uint32_t code, const CachedUnit& slot) {
  if (code < 0x21 || code > 0x7E) return 0;
  return span_code(state, &code, 1, slot.text, slot.length);
}

// A single ASCII character by its resolution, kept per code, out of the
// loop's line. Returns the output's new end, or null (nothing written)
// for a character without a text under fallback Error.
template <bool KEEP_SPACES, InputMode MODE>
INKMORPH_NOINLINE char* put_resolved_ascii(ConverterState& state, char* o, std::uint32_t code, int next) {
  UnitCache& cache = unit_cache();
  CachedUnit& slot = cache.ascii[code];
  if (!same_unit(slot, &code, 1, MODE, state.rules.fallback)) {
    ResolvedUnit& unit = cache.scratch;
    resolve_unit(&code, 1, MODE, state.rules.fallback, unit);
    if (unit.unmapped || unit.length > CACHED_TEXT || unit.piece_count > CACHED_PIECES) return nullptr;
    keep_unit(slot, &code, 1, MODE, state.rules.fallback, unit);
    // A sign drawn in a span is written here every time. The cache is
    // shared by every conversion of the thread, so it is filled only where
    // spans are on: a sign without one there has none anywhere.
    if (slot.piece_count == 1 && slot.length <= 16 && spans_on(state) && ascii_span(state, code, slot) == 0 &&
        !ends_in_ligature_glyph(slot.text, slot.length)) {
      AsciiText& t = cache.ascii_texts[code];
      t.known = true;
      t.mode = MODE;
      t.fallback = state.rules.fallback;
      t.math = slot.pieces[0].mode == Mode::Math;
      t.ends_in_control_word = ends_in_control_word_space(slot.text, slot.length);
      t.non_ascii = slot.non_ascii;
      t.length = slot.length;
      std::memcpy(t.text, slot.text, slot.length);
    }
  }
  o = put_pieces<KEEP_SPACES>(state, o, slot.text, slot.pieces, slot.piece_count, slot.length, next,
                              ascii_span(state, code, slot));
  if (MODE == InputMode::Text && next >= 0 && slot.length == 1 && static_cast<unsigned char>(slot.text[0]) == code &&
      !state.rules.tex_ligatures &&
          breaks_ligature(static_cast<unsigned char>(code), static_cast<unsigned char>(next))) {
    o = put_ligature_break(o, state.rules.engine == Engine::LuaLatex);
  }
  if (slot.non_ascii) state.wrote_non_ascii = true;
  return o;
}

// A single ASCII character that is not copied, with the byte after it
// (`next`) in view: a hyphen or comma of plain text as itself, parted
// from a second one by "{}"; any other by its resolution, kept per code.
// False, writing nothing, for a protected unit and for a character
// without a text under fallback Error: the held path handles those.
template <bool KEEP_SPACES, InputMode MODE>
INKMORPH_INLINE bool put_ascii_unit(ConverterState& state, LoopState& loop, const UnitCache& cache, char*& o,
                                    std::uint32_t code, int next) {
  if (loop.protect_units) return false;
  if (MODE == InputMode::Text && loop.unicode && unicode_ascii_text(code) != nullptr) {
    if (loop.in_math_run) {
      o = close_math(o, loop.math);
      loop.in_math_run = false;
    }
    const char* text = unicode_ascii_text(code);
    o = put(o, text, std::strlen(text));
    return true;
  }
  if (MODE == InputMode::Text && (code == ',' || code == '-' || tex_typography(state, code))) {
    if (loop.in_math_run) {
      o = close_math(o, loop.math);
      loop.in_math_run = false;
    }
    *o++ = static_cast<char>(code);
    if (next == static_cast<int>(code) && !state.rules.tex_ligatures) o = put_ligature_break(o, loop.lua);
    return true;
  }
  const AsciiText& t = cache.ascii_texts[code];
  if (t.known && t.mode == MODE && t.fallback == loop.fallback) {
    // As put_text() writes the one piece, without a call.
    const bool wrap = loop.math != MathStyle::Bare;
    if (wrap) {
      if (t.math && !loop.in_math_run) {
        o = open_math(o, loop.math);
        loop.in_math_run = true;
      } else if (!t.math && loop.in_math_run) {
        o = close_math(o, loop.math);
        loop.in_math_run = false;
      }
    }
    std::memcpy(o, t.text, 16);
    std::size_t length = t.length;
    if (KEEP_SPACES && t.ends_in_control_word && !(wrap && t.math) && space_or_end(next)) {
      o[length - 1] = '{';
      o[length++] = '}';
    }
    o += length;
    if (MODE == InputMode::Text && next >= 0 && t.length == 1 && static_cast<unsigned char>(t.text[0]) == code &&
        !state.rules.tex_ligatures &&
            breaks_ligature(static_cast<unsigned char>(code), static_cast<unsigned char>(next))) {
      o = put_ligature_break(o, loop.lua);
    }
    if (t.non_ascii) loop.wrote_non_ascii = true;
    return true;
  }
  loop.store(state);
  char* const written = put_resolved_ascii<KEEP_SPACES, MODE>(state, o, code, next);
  loop.load(state);
  if (written == nullptr) return false;
  o = written;
  return true;
}

// The conversion loop of plain-text and LaTeX input. A character with a
// text of its own is written at once, as a unit by itself; should a
// combining mark follow it after all, the text is taken back (the output
// still holds it: this call has not returned it) and the character is held
// with the mark. Any other character is held until the characters after it
// show where its unit ends; so is the last character of a block, which the
// next block may give a mark.
template <bool KEEP_SPACES, InputMode MODE>
StepResult convert_units(ConverterState& state, const unsigned char* in, std::size_t n, char* out,
                         std::size_t room, bool at_end) noexcept {
  constexpr CopySet SET = MODE == InputMode::Text ? CopySet::Text : CopySet::Latex;
  constexpr const std::array<bool, 256>& COPY = copy_set<SET>();
  const unsigned char* p = in;
  const unsigned char* const end = in + n;
  char* o = out;
  char* const out_end = out + room;
  StepResult result{StepStatus::Done, 0, 0, {}, 0, 0};
  const auto room_for_unit = [&] { return static_cast<std::size_t>(out_end - o) >= UNIT_ROOM; };
  const std::uint64_t start_offset = state.offset;
  const auto offset_of = [&](const unsigned char* at) { return start_offset + static_cast<std::uint64_t>(at - in); };
  LoopState loop(state);
  const UnitCache& cache = unit_cache();
  // Writes the held unit; false when it stopped the conversion.
  const auto flush = [&](int next) {
    loop.store(state);
    char* const written = flush_unit<KEEP_SPACES, MODE>(state, o, next, result);
    loop.load(state);
    if (written == nullptr) return false;
    o = written;
    return true;
  };

  // The character written last, while a mark may still join it: where its
  // text starts (null: nothing to take back), the math run and non-ASCII
  // flag before it, its code and where it starts in the input.
  char* undo_at = nullptr;
  bool undo_in_math = false;
  bool undo_non_ascii = false;
  std::uint32_t undo_code = 0;
  const unsigned char* undo_from = nullptr;
  const auto remember = [&](char* at, bool in_math, bool non_ascii, std::uint32_t code, const unsigned char* from) {
    undo_at = at;
    undo_in_math = in_math;
    undo_non_ascii = non_ascii;
    undo_code = code;
    undo_from = from;
  };
  const auto take_back = [&] {
    o = undo_at;
    loop.in_math_run = undo_in_math;
    loop.wrote_non_ascii = undo_non_ascii;
    hold(state, undo_code, offset_of(undo_from));
    undo_at = nullptr;
  };

  while (p < end) {
    if (!room_for_unit()) {
      // What a mark may still join stays with the converter.
      if (undo_at != nullptr) take_back();
      result.status = StepStatus::OutputFull;
      break;
    }
    const unsigned char lead = *p;
    if (COPY[lead]) {
      undo_at = nullptr;
      if (state.held != 0) {
        if (!flush(lead)) break;
        if (!room_for_unit()) continue;
      }
      if (loop.in_math_run) {
        o = close_math(o, loop.math);
        loop.in_math_run = false;
      }
      if (MODE == InputMode::Text && loop.unicode && lead == '"') {
        const char* quote = unicode_ascii_text(lead);
        o = put(o, quote, std::strlen(quote));
        ++p;
        continue;
      }
      std::size_t limit = static_cast<std::size_t>(end - p);
      const std::size_t space = static_cast<std::size_t>(out_end - o);
      if (space < limit) limit = space;
      std::size_t run = copy_run<SET>(p, o, limit);
      if (MODE == InputMode::Text && loop.unicode) {
        // The run stops before a double quote, written above.
        const void* quote = std::memchr(p, '"', run);
        if (quote != nullptr) run = static_cast<std::size_t>(static_cast<const unsigned char*>(quote) - p);
      }
      if (MODE == InputMode::Latex) latex_input_scan(state.latex, p, run);
      const unsigned char* const after = p + run;
      if (after == end && !at_end) {
        o += run - 1;
        hold(state, p[run - 1], offset_of(after - 1));
      } else {
        o += run;
        remember(o - 1, false, loop.wrote_non_ascii, p[run - 1], after - 1);
      }
      p = after;
      continue;
    }

    std::uint32_t code = lead;
    std::size_t length = 1;
    if (lead >= 0x80) {
      const Utf8Char decoded = utf8_decode(p, static_cast<std::size_t>(end - p), at_end, &result.error);
      if (decoded.status == DecodeStatus::NeedMore) {
        // The rest of the character may be a mark.
        if (undo_at != nullptr) take_back();
        result.status = StepStatus::NeedInput;
        break;
      }
      if (decoded.status == DecodeStatus::Invalid) {
        // No mark can follow the held unit: it is complete, and under
        // fallback Error it may have to stop the conversion first.
        if (state.held != 0 && !flush(lead)) break;
        result.status = StepStatus::Invalid;
        result.error_offset = offset_of(p);
        break;
      }
      code = decoded.code;
      length = decoded.length;
    }
    // A character with a unit entry is no mark.
    const std::uint32_t entry = lead >= 0x80 ? unit_fast_entry(code) : 0;
    const bool mark = entry == 0 && code >= 0x0300 && ucd::is_combining_mark(code);
    if (state.held != 0) {
      if (mark && state.held < UNIT_MAX_CODES) {
        hold(state, code, offset_of(p));
        p += length;
        continue;
      }
      if (!flush(lead)) break;
      if (!room_for_unit()) {
        hold(state, code, offset_of(p));
        p += length;
        continue;
      }
    } else if (mark && undo_at != nullptr) {
      take_back();
      hold(state, code, offset_of(p));
      p += length;
      continue;
    }
    undo_at = nullptr;
    const unsigned char* const after = p + length;
    if (after == end && !at_end) {
      hold(state, code, offset_of(p));
      p = after;
      continue;
    }
    const int next = after < end ? *after : AT_INPUT_END;
    char* const before = o;
    const bool in_math = loop.in_math_run;
    const bool non_ascii = loop.wrote_non_ascii;
    // LaTeX input's own math, raw text and control words take the held path.
    const bool plain_place = MODE != InputMode::Latex || !state.latex.special();
    const bool written = lead >= 0x80 ? plain_place && put_row_entry<KEEP_SPACES>(loop, o, entry, next)
                                      : put_ascii_unit<KEEP_SPACES, MODE>(state, loop, cache, o, code, next);
    if (written) {
      remember(before, in_math, non_ascii, code, p);
      p = after;
      continue;
    }
    // Held; written now unless a mark follows.
    hold(state, code, offset_of(p));
    p = after;
    if (follower(after, end, at_end) == Follower::Other && !flush(next)) {
      break;
    }
  }

  if (result.status == StepStatus::Done && at_end) {
    if (!room_for_unit()) {
      result.status = StepStatus::OutputFull;
    } else if (state.held == 0 || flush(AT_INPUT_END)) {
      if (loop.in_math_run) {
        o = close_math(o, loop.math);
        loop.in_math_run = false;
      }
    }
  }
  loop.store(state);

  result.consumed = static_cast<std::size_t>(p - in);
  result.produced = static_cast<std::size_t>(o - out);
  state.offset += result.consumed;
  return result;
}

}  // namespace

// A mark of a right-to-left run comes after what the converter held.
const std::size_t CONVERTER_MIN_ROOM = (ROOM > UNIT_ROOM ? ROOM : UNIT_ROOM) + RTL_MARK_ROOM;

StepResult convert_step(ConverterState& state, const unsigned char* in, std::size_t n, char* out,
                        std::size_t room, bool at_end) noexcept {
  // Right-to-left runs are marked for pdfLaTeX only: a Unicode engine's
  // preamble sets them itself and defines none of the package's commands.
  if (state.rules.from == InputMode::Table || state.rules.engine != Engine::PdfLatex) {
    return convert_step_direct(state, in, n, out, room, at_end);
  }
  return convert_marking_rtl_runs(state, in, n, out, room, at_end);
}

StepResult convert_step_direct(ConverterState& state, const unsigned char* in, std::size_t n, char* out,
                               std::size_t room, bool at_end) noexcept {
  const bool keep = state.rules.spaces == SpaceStyle::Keep;
  switch (state.rules.from) {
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
