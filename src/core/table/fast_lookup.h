// Compile-time indexes over the table for the converter's inner loop. They
// are derived from find_latex() when the library is compiled, so they hold
// the same rows; LookupAgreement (lookup_check_entry.cpp) proves it for
// every code point from 0 to U+10FFFF.
//
// - latex_fast_find(): a two-level table (256 code points per page; pages
//   without rows share one empty page) that answers with one or two loads
//   instead of a binary search.
// - LATEX_ASCII_COPY: the ASCII bytes that go out as themselves, because
//   they have no row or their row's text is the byte itself in text mode.
//   The converter copies runs of them with one memcpy.
// - LATEX_ENDS_CONTROL_WORD: the rows whose text ends in a control word
//   and the one space that terminates it (\textnu and a space). TeX skips
//   every space after a control word, so a word space or line end that
//   follows such a text in the input would vanish; the converter can write
//   "{}" in place of the terminating space.
#ifndef INKMORPH_FAST_LOOKUP_H
#define INKMORPH_FAST_LOOKUP_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/table/latex_table.h"

namespace fast_lookup_detail {

constexpr std::uint32_t PAGE_BITS = 8;
constexpr std::uint32_t PAGE_SIZE = 1u << PAGE_BITS;
constexpr std::uint32_t PAGE_COUNT = 0x110000u >> PAGE_BITS;

static_assert(LATEX_TABLE_SIZE < 0x7FFF, "row indexes must fit in 16 bits");

// Pages that hold at least one key; the keys are ascending, so a new page
// starts wherever the page number changes.
constexpr int pages_with_rows() {
  int pages = 0;
  for (int i = 0; i < LATEX_TABLE_SIZE; ++i) {
    if (i == 0 || (latex_codes[i] >> PAGE_BITS) != (latex_codes[i - 1] >> PAGE_BITS)) ++pages;
  }
  return pages;
}

constexpr int USED_PAGES = pages_with_rows();

struct PagedTable {
  std::array<std::uint16_t, PAGE_COUNT> page_of{};  // 0: the empty page
  std::array<std::int16_t, (USED_PAGES + 1) * PAGE_SIZE> rows{};
};

// One walk over the rows: each key's row goes to its slot of its page, so
// every slot that no key claims keeps LATEX_NOT_FOUND, as find_latex()
// answers for it.
constexpr PagedTable build_paged_table() {
  PagedTable table{};
  for (auto& row : table.rows) row = LATEX_NOT_FOUND;
  std::uint16_t next = 0;
  for (int i = 0; i < LATEX_TABLE_SIZE; ++i) {
    const std::uint32_t page = latex_codes[i] >> PAGE_BITS;
    if (table.page_of[page] == 0) table.page_of[page] = ++next;
    table.rows[table.page_of[page] * PAGE_SIZE + (latex_codes[i] & (PAGE_SIZE - 1))] =
        static_cast<std::int16_t>(i);
  }
  return table;
}

inline constexpr PagedTable paged_table = build_paged_table();

constexpr std::size_t text_length(const char* text) {
  std::size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

constexpr std::array<bool, 256> build_ascii_copy() {
  std::array<bool, 256> copy{};
  for (int byte = 0; byte < 0x80; ++byte) {
    const int row = find_latex(static_cast<std::uint32_t>(byte));
    copy[byte] = row == LATEX_NOT_FOUND ||
                 (latex_rows[row].mode == Mode::Text && text_length(latex_texts[row]) == 1 &&
                  static_cast<unsigned char>(latex_texts[row][0]) == byte);
  }
  return copy;
}

constexpr std::array<std::uint16_t, LATEX_TABLE_SIZE> build_text_lengths() {
  std::array<std::uint16_t, LATEX_TABLE_SIZE> lengths{};
  for (int i = 0; i < LATEX_TABLE_SIZE; ++i) {
    lengths[i] = static_cast<std::uint16_t>(text_length(latex_texts[i]));
  }
  return lengths;
}

constexpr std::array<bool, LATEX_TABLE_SIZE> build_text_non_ascii() {
  std::array<bool, LATEX_TABLE_SIZE> flags{};
  for (int i = 0; i < LATEX_TABLE_SIZE; ++i) {
    for (const char* p = latex_texts[i]; *p != '\0'; ++p) {
      if (static_cast<unsigned char>(*p) >= 0x80) flags[i] = true;
    }
  }
  return flags;
}

constexpr std::size_t build_longest_text() {
  std::size_t longest = 0;
  for (int i = 0; i < LATEX_TABLE_SIZE; ++i) {
    const std::size_t n = text_length(latex_texts[i]);
    if (n > longest) longest = n;
  }
  return longest;
}

}  // namespace fast_lookup_detail

// Whether a text ends in a control word (a backslash and one or more ASCII
// letters) followed by exactly the one space that terminates it. The
// backslash must not itself be escaped: after the control symbol made of
// two backslashes, letters and a space are plain text and a real space.
constexpr bool ends_in_control_word_space(const char* text, std::size_t n) {
  if (n < 3 || text[n - 1] != ' ') return false;
  std::size_t i = n - 1;  // index of the space
  std::size_t letters = 0;
  while (i > 0 && ((text[i - 1] >= 'A' && text[i - 1] <= 'Z') || (text[i - 1] >= 'a' && text[i - 1] <= 'z'))) {
    --i;
    ++letters;
  }
  if (letters == 0) return false;
  std::size_t backslashes = 0;
  while (i > 0 && text[i - 1] == '\\') {
    --i;
    ++backslashes;
  }
  return backslashes % 2 == 1;
}

constexpr bool ends_in_control_word_space(const char* text) {
  return ends_in_control_word_space(text, fast_lookup_detail::text_length(text));
}

static_assert(ends_in_control_word_space("\\textnu "));
static_assert(ends_in_control_word_space("\\cyrsftsn "));
static_assert(ends_in_control_word_space("a\\b "));
static_assert(ends_in_control_word_space("\\\\\\x "));
static_assert(!ends_in_control_word_space(" "));
static_assert(!ends_in_control_word_space("\\'e"));
static_assert(!ends_in_control_word_space("\\ "));          // a control space
static_assert(!ends_in_control_word_space("\\^{ }"));
static_assert(!ends_in_control_word_space("\\textnu{}"));
static_assert(!ends_in_control_word_space("\\'{e} "));
static_assert(!ends_in_control_word_space("\\\\abc "));   // letters after a control symbol
static_assert(!ends_in_control_word_space("\\textnu  "));   // the second space is a real one
static_assert(!ends_in_control_word_space("\\1 "));

namespace fast_lookup_detail {
constexpr std::array<bool, LATEX_TABLE_SIZE> build_ends_control_word() {
  std::array<bool, LATEX_TABLE_SIZE> flags{};
  for (int i = 0; i < LATEX_TABLE_SIZE; ++i) flags[i] = ends_in_control_word_space(latex_texts[i]);
  return flags;
}
}  // namespace fast_lookup_detail

// Each row's text at a fixed stride, zero-padded, so that the converter
// can copy a whole stride with fixed-size moves and then advance by the
// text's length.
inline constexpr std::size_t LATEX_TEXT_STRIDE =
    fast_lookup_detail::build_longest_text() < 16 ? 16
    : fast_lookup_detail::build_longest_text() < 32 ? 32
    : (fast_lookup_detail::build_longest_text() / 16 + 1) * 16;

namespace fast_lookup_detail {
struct PaddedTexts {
  char bytes[LATEX_TABLE_SIZE * LATEX_TEXT_STRIDE];
};
constexpr PaddedTexts build_padded_texts() {
  PaddedTexts padded{};
  for (int i = 0; i < LATEX_TABLE_SIZE; ++i) {
    const char* text = latex_texts[i];
    for (std::size_t k = 0; text[k] != '\0'; ++k) padded.bytes[i * LATEX_TEXT_STRIDE + k] = text[k];
  }
  return padded;
}

// The ASCII bytes that are not copied as themselves, as ranges of
// consecutive values, for the vectorised scan.
struct ByteRange {
  unsigned char first;
  unsigned char last;
};
constexpr int count_stop_ranges(const std::array<bool, 256>& copy) {
  int ranges = 0;
  for (int b = 0; b < 0x80; ++b) {
    if (!copy[b] && (b == 0 || copy[b - 1])) ++ranges;
  }
  return ranges;
}
}  // namespace fast_lookup_detail

// The same result as find_latex(code), by two table loads.
constexpr int latex_fast_find(std::uint32_t code) noexcept {
  using namespace fast_lookup_detail;
  if (code >= 0x110000u) return LATEX_NOT_FOUND;
  return paged_table.rows[paged_table.page_of[code >> PAGE_BITS] * PAGE_SIZE + (code & (PAGE_SIZE - 1))];
}

inline constexpr std::array<bool, 256> LATEX_ASCII_COPY = fast_lookup_detail::build_ascii_copy();
inline constexpr std::array<std::uint16_t, LATEX_TABLE_SIZE> LATEX_TEXT_LENGTHS =
    fast_lookup_detail::build_text_lengths();
inline constexpr std::array<bool, LATEX_TABLE_SIZE> LATEX_TEXT_NON_ASCII =
    fast_lookup_detail::build_text_non_ascii();
inline constexpr std::array<bool, LATEX_TABLE_SIZE> LATEX_ENDS_CONTROL_WORD =
    fast_lookup_detail::build_ends_control_word();
inline constexpr std::size_t LATEX_LONGEST_TEXT = fast_lookup_detail::build_longest_text();
inline constexpr fast_lookup_detail::PaddedTexts LATEX_PADDED_TEXTS = fast_lookup_detail::build_padded_texts();

inline constexpr int LATEX_STOP_RANGE_COUNT = fast_lookup_detail::count_stop_ranges(LATEX_ASCII_COPY);
inline constexpr std::array<fast_lookup_detail::ByteRange, LATEX_STOP_RANGE_COUNT> LATEX_STOP_RANGES = [] {
  std::array<fast_lookup_detail::ByteRange, LATEX_STOP_RANGE_COUNT> ranges{};
  int n = 0;
  for (int b = 0; b < 0x80; ++b) {
    if (LATEX_ASCII_COPY[b]) continue;
    if (b == 0 || LATEX_ASCII_COPY[b - 1]) ranges[n++].first = static_cast<unsigned char>(b);
    ranges[n - 1].last = static_cast<unsigned char>(b);
  }
  return ranges;
}();

// What the converter needs of a character's row, packed into one value so
// that its inner loop reads one table entry per character instead of the
// row index and then each of the row's properties: the row plus one (0: no
// row), the text's length, and whether the row is in math mode, whether its
// text holds a non-ASCII byte and whether it ends in a control word. Two-byte
// characters (below U+0800) have a direct table, the others share the pages
// of latex_fast_find().
constexpr std::uint32_t LATEX_ENTRY_ROW_MASK = 0xFFFFu;
constexpr unsigned LATEX_ENTRY_LENGTH_SHIFT = 16;
constexpr std::uint32_t LATEX_ENTRY_LENGTH_MASK = 0xFFu;
constexpr std::uint32_t LATEX_ENTRY_MATH = 1u << 24;
constexpr std::uint32_t LATEX_ENTRY_NON_ASCII = 1u << 25;
constexpr std::uint32_t LATEX_ENTRY_ENDS_CONTROL_WORD = 1u << 26;
constexpr std::uint32_t LATEX_DIRECT_CODES = 0x800;

static_assert(LATEX_LONGEST_TEXT <= LATEX_ENTRY_LENGTH_MASK, "a text's length fits in an entry");

namespace fast_lookup_detail {
constexpr std::uint32_t entry_of_row(int row) {
  if (row == LATEX_NOT_FOUND) return 0;
  return (static_cast<std::uint32_t>(row) + 1) |
         (static_cast<std::uint32_t>(text_length(latex_texts[row])) << LATEX_ENTRY_LENGTH_SHIFT) |
         (latex_rows[row].mode == Mode::Math ? LATEX_ENTRY_MATH : 0) |
         (LATEX_TEXT_NON_ASCII[row] ? LATEX_ENTRY_NON_ASCII : 0) |
         (LATEX_ENDS_CONTROL_WORD[row] ? LATEX_ENTRY_ENDS_CONTROL_WORD : 0);
}

struct EntryTables {
  std::array<std::uint32_t, LATEX_DIRECT_CODES> direct{};
  std::array<std::uint32_t, (USED_PAGES + 1) * PAGE_SIZE> paged{};
};

constexpr EntryTables build_entry_tables() {
  EntryTables tables{};
  for (std::uint32_t code = 0; code < LATEX_DIRECT_CODES; ++code) tables.direct[code] = entry_of_row(latex_fast_find(code));
  for (std::size_t i = 0; i < tables.paged.size(); ++i) tables.paged[i] = entry_of_row(paged_table.rows[i]);
  return tables;
}

inline constexpr EntryTables entry_tables = build_entry_tables();
}  // namespace fast_lookup_detail

namespace fast_lookup_detail {
// The first 16 bytes of each padded text: the whole text for most rows, in
// a table a third the size of the padded one, which stays in a faster cache.
struct ShortTexts {
  char bytes[LATEX_TABLE_SIZE * 16];
};
constexpr ShortTexts build_short_texts() {
  ShortTexts texts{};
  for (int i = 0; i < LATEX_TABLE_SIZE; ++i) {
    const char* text = latex_texts[i];
    for (std::size_t k = 0; k < 16 && text[k] != '\0'; ++k) texts.bytes[i * 16 + k] = text[k];
  }
  return texts;
}
}  // namespace fast_lookup_detail

inline constexpr fast_lookup_detail::ShortTexts LATEX_SHORT_TEXTS = fast_lookup_detail::build_short_texts();

// The packed entry of the row of `code`, 0 when it has none.
inline std::uint32_t latex_fast_entry(std::uint32_t code) noexcept {
  using namespace fast_lookup_detail;
  if (code < LATEX_DIRECT_CODES) return entry_tables.direct[code];
  if (code >= 0x110000u) return 0;
  return entry_tables.paged[paged_table.page_of[code >> PAGE_BITS] * PAGE_SIZE + (code & (PAGE_SIZE - 1))];
}

// The converter decides by the next input byte alone whether whitespace
// follows a text. That holds while tab, LF and CR go out as themselves and
// no row but U+0020's has a text that starts with whitespace.
constexpr bool only_space_row_starts_with_whitespace() {
  for (int i = 0; i < LATEX_TABLE_SIZE; ++i) {
    const char first = latex_texts[i][0];
    const bool white = first == ' ' || first == '\t' || first == '\n' || first == '\r';
    if (white && latex_codes[i] != 0x20) return false;
  }
  return LATEX_ASCII_COPY['\t'] && LATEX_ASCII_COPY['\n'] && LATEX_ASCII_COPY['\r'] && LATEX_ASCII_COPY[' '];
}
static_assert(only_space_row_starts_with_whitespace(), "whitespace after a text must be visible in the input");

// The classification on rows of the table itself.
static_assert(LATEX_ENDS_CONTROL_WORD[find_latex(0x03BD)], "classification of U+03BD");
static_assert(LATEX_ENDS_CONTROL_WORD[find_latex(0x03C2)], "classification of U+03C2");
static_assert(LATEX_ENDS_CONTROL_WORD[find_latex(0x044C)], "classification of U+044C");
static_assert(LATEX_ENDS_CONTROL_WORD[find_latex(0x2264)], "classification of U+2264");
static_assert(!LATEX_ENDS_CONTROL_WORD[find_latex(0x0020)], "classification of U+0020");
static_assert(!LATEX_ENDS_CONTROL_WORD[find_latex(0x00E9)], "classification of U+00E9");
static_assert(!LATEX_ENDS_CONTROL_WORD[find_latex(0x005E)], "classification of U+005E");

#endif
