// One-shot exhaustive check of the lookup and of the first-character
// decoding. Exits with status 1 on the first disagreement.
// - find_latex() agrees with a scan of every key for each code from 0 to
//   0x11FFFF and near the signed and unsigned limits, and finds nothing for
//   every other 32-bit value (no key lies above 0x11FFFF, checked first);
// - every key is found at its own row;
// - the converter's faster paths agree with find_latex(): latex_fast_find()
//   for every 32-bit value, the ASCII copy set for every byte, and the
//   cached text lengths and non-ASCII flags for every row;
// - the bitmap of combining marks agrees with a scan of the mark runs for
//   every 32-bit value;
// - under C.UTF-8, every Unicode scalar value decodes to itself, followed by
//   nothing, by ASCII or by an invalid byte; its overlong forms and the
//   surrogates decode to the replacement code.
#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/utf8/locale_text.h"
#include "core/table/fast_lookup.h"
#include "core/unicode/unicode_data.h"
#include "reference_lookup.h"
#include "reference_utf8.h"

namespace {

constexpr std::uint64_t SCANNED_END = 0x120000;
int failures = 0;

void fail(const char* what, std::uint64_t code, long got, long expected) {
  if (++failures <= 20) {
    std::fprintf(stderr, "check_lookup: %s at %#llx: got %ld, expected %ld\n", what,
                 static_cast<unsigned long long>(code), got, expected);
  }
}

// Runs check(code) for every code in [begin, end) on all cores; each thread
// returns the first failing code of its share, or end.
template <typename Check>
std::uint64_t first_failure(std::uint64_t begin, std::uint64_t end, Check check) {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::uint64_t> found(threads, end);
  std::vector<std::thread> pool;
  const std::uint64_t share = (end - begin + threads - 1) / threads;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      const std::uint64_t from = begin + t * share;
      const std::uint64_t to = std::min(end, from + share);
      for (std::uint64_t c = from; c < to; ++c) {
        if (!check(static_cast<std::uint32_t>(c))) {
          found[t] = c;
          return;
        }
      }
    });
  }
  for (auto& thread : pool) thread.join();
  std::uint64_t first = end;
  for (auto c : found) first = std::min(first, c);
  return first;
}

void check_range_by_scan(std::uint64_t begin, std::uint64_t end) {
  const auto bad = first_failure(begin, end, [](std::uint32_t c) {
    return find_latex(c) == ref_find_latex(c);
  });
  if (bad != end) {
    fail("find_latex against a scan", bad, find_latex(static_cast<std::uint32_t>(bad)),
         ref_find_latex(static_cast<std::uint32_t>(bad)));
  }
}

void check_lookup() {
  for (int i = 0; i < LATEX_TABLE_SIZE; ++i) {
    if (find_latex(latex_codes[i]) != i) fail("key's own row", latex_codes[i], find_latex(latex_codes[i]), i);
    if (latex_codes[i] >= SCANNED_END) fail("key below 0x120000", latex_codes[i], 0, 0);
    if (latex_texts[i] == nullptr || latex_texts[i][0] == '\0') fail("non-empty text", latex_codes[i], 0, 1);
  }
  check_range_by_scan(0, SCANNED_END);
  check_range_by_scan(0x7FFF0000, 0x80010000);  // where a signed compare would go wrong
  check_range_by_scan(0xFFFF0000, 0x100000000);
}

void check_fast_paths() {
  // One pass over every 32-bit code, since find_latex() is most of the
  // time: the fast path agrees with it everywhere, and above the keys it
  // finds nothing.
  const auto bad = first_failure(0, 0x100000000, [](std::uint32_t c) {
    const int row = find_latex(c);
    return latex_fast_find(c) == row && (c < SCANNED_END || row == LATEX_NOT_FOUND);
  });
  if (bad != 0x100000000) {
    const auto c = static_cast<std::uint32_t>(bad);
    if (latex_fast_find(c) != find_latex(c)) {
      fail("latex_fast_find against find_latex", bad, latex_fast_find(c), find_latex(c));
    } else {
      fail("nothing found above the keys", bad, find_latex(c), LATEX_NOT_FOUND);
    }
  }
  // The packed entry: the row and its properties, read from the table.
  const auto bad_entry = first_failure(0, 0x100000000, [](std::uint32_t c) {
    const std::uint32_t entry = latex_fast_entry(c);
    const int row = find_latex(c);
    if (row == LATEX_NOT_FOUND) return entry == 0;
    const std::string text = latex_texts[row];
    const bool non_ascii = std::any_of(text.begin(), text.end(),
                                       [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
    return (entry & LATEX_ENTRY_ROW_MASK) == static_cast<std::uint32_t>(row) + 1 &&
           ((entry >> LATEX_ENTRY_LENGTH_SHIFT) & LATEX_ENTRY_LENGTH_MASK) == text.size() &&
           ((entry & LATEX_ENTRY_MATH) != 0) == latex_is_math(row) &&
           ((entry & LATEX_ENTRY_NON_ASCII) != 0) == non_ascii &&
           ((entry & LATEX_ENTRY_ENDS_CONTROL_WORD) != 0) == LATEX_ENDS_CONTROL_WORD[row] &&
           std::string(LATEX_SHORT_TEXTS.bytes + row * 16, std::min<std::size_t>(text.size(), 16)) ==
               text.substr(0, 16);
  });
  if (bad_entry != 0x100000000) {
    fail("latex_fast_entry against the table", bad_entry, latex_fast_entry(static_cast<std::uint32_t>(bad_entry)),
         find_latex(static_cast<std::uint32_t>(bad_entry)));
  }
  for (int byte = 0; byte < 256; ++byte) {
    // A byte is copied as itself only when it is ASCII and has no row, or
    // a text-mode row whose text is that byte.
    const int row = find_latex(static_cast<std::uint32_t>(byte));
    const bool itself = byte < 0x80 && (row == LATEX_NOT_FOUND ||
                                        (!latex_is_math(row) && std::string(latex_texts[row]) ==
                                                                    std::string(1, static_cast<char>(byte))));
    if (LATEX_ASCII_COPY[byte] != itself) fail("ASCII copy set", byte, LATEX_ASCII_COPY[byte], itself);
  }
  for (int i = 0; i < LATEX_TABLE_SIZE; ++i) {
    const std::string text = latex_texts[i];
    const bool non_ascii = std::any_of(text.begin(), text.end(),
                                       [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
    if (LATEX_TEXT_LENGTHS[i] != text.size()) fail("text length", latex_codes[i], LATEX_TEXT_LENGTHS[i], static_cast<long>(text.size()));
    if (LATEX_TEXT_NON_ASCII[i] != non_ascii) fail("non-ASCII text flag", latex_codes[i], LATEX_TEXT_NON_ASCII[i], non_ascii);
    if (LATEX_LONGEST_TEXT < text.size()) fail("longest text", latex_codes[i], static_cast<long>(LATEX_LONGEST_TEXT), static_cast<long>(text.size()));
  }
}

std::uint32_t decode(const std::string& text) {
  WcharScratch scratch{};
  return decode_first_char(text.c_str(), scratch);
}

// The strict decoder's first character, as a UTF-8 locale reads it.
std::uint32_t strict(const std::string& text) {
  WcharScratch scratch{};
  return first_char_code(text.c_str(), TextLocale{true, false}, scratch);
}

// utf8_decode() on the whole of `text`, and on every cut of it short of its
// end, both with more input to come and at the end of the input.
void check_decoder(std::uint32_t c, const std::string& text, Utf8Fault expected) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  Utf8Error error{};
  const Utf8Char got = utf8_decode(p, text.size(), true, &error);
  if (expected == Utf8Fault::None) {
    if (got.status != DecodeStatus::Ok || got.code != c || got.length != text.size()) {
      fail("utf8_decode of a scalar value", c, got.status == DecodeStatus::Ok ? static_cast<long>(got.code) : -1, c);
    }
  } else if (got.status != DecodeStatus::Invalid || error.fault != expected) {
    fail("utf8_decode fault", c, got.status == DecodeStatus::Invalid ? static_cast<long>(error.fault) : -1,
         static_cast<long>(expected));
  }
  if (expected == Utf8Fault::InvalidLead) return;  // decided by the first byte alone
  for (std::size_t cut = 1; cut < text.size(); ++cut) {
    if (utf8_decode(p, cut, false, &error).status != DecodeStatus::NeedMore) {
      fail("utf8_decode of a cut sequence with more to come", c, static_cast<long>(cut), -2);
    }
    if (utf8_decode(p, cut, true, &error).status != DecodeStatus::Invalid || error.fault != Utf8Fault::Truncated) {
      fail("utf8_decode of a cut sequence at the end", c, static_cast<long>(cut), -3);
    }
  }
}

// The overlong forms of c: every longer form than the shortest one.
std::vector<std::string> overlong_forms(std::uint32_t c) {
  std::vector<std::string> forms;
  if (c < 0x80) forms.push_back({static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))});
  if (c < 0x800) {
    forms.push_back({static_cast<char>(0xE0), static_cast<char>(0x80 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))});
  }
  if (c < 0x10000) {
    forms.push_back({static_cast<char>(0xF0), static_cast<char>(0x80 | (c >> 12)),
                     static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))});
  }
  return forms;
}

void check_decoding() {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
    std::fprintf(stderr, "check_lookup: the C.UTF-8 locale is missing\n");
    ++failures;
    return;
  }
  if (decode("") != 0) fail("empty text", 0, decode(""), 0);
  if (strict("") != 0) fail("strict decoding of an empty text", 0, strict(""), 0);
  // Above U+10FFFF: the four-byte forms from F4 90 80 80 on.
  for (std::uint32_t c = 0x110000; c <= 0x1FFFFF; c += 0x3F) {
    const std::string form = {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                              static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    if (strict(form) != REPLACEMENT_CODE) fail("strict decoding above U+10FFFF", c, strict(form), REPLACEMENT_CODE);
    check_decoder(c, form, (c >> 18) >= 5 ? Utf8Fault::InvalidLead : Utf8Fault::TooLarge);
  }
  for (std::uint32_t c = 1; c <= 0x10FFFF; ++c) {
    const std::string form = ref_encode(c);
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    const std::uint32_t expected = surrogate ? REPLACEMENT_CODE : c;
    for (const std::string& text : {form, form + "x", form + "\xFF", form + form + form + form + form + form + form + form}) {
      const std::uint32_t got = decode(text);
      if (got != expected) fail("decoding a character", c, got, expected);
      if (strict(text) != expected) fail("strict decoding of a character", c, strict(text), expected);
    }
    check_decoder(c, form, surrogate ? Utf8Fault::Surrogate : Utf8Fault::None);
    for (const std::string& text : overlong_forms(c)) {
      if (decode(text) != REPLACEMENT_CODE) fail("decoding an overlong form", c, decode(text), REPLACEMENT_CODE);
      if (strict(text) != REPLACEMENT_CODE) fail("strict decoding of an overlong form", c, strict(text), REPLACEMENT_CODE);
      check_decoder(c, text, text.size() == 2 ? Utf8Fault::InvalidLead : Utf8Fault::Overlong);
    }
  }
}

}  // namespace

// The converter's bitmap of combining marks, against the runs it is built
// from, read one by one; above the code space nothing is a mark.
void check_marks() {
  const auto bad = first_failure(0, 0x100000000, [](std::uint32_t c) {
    if (c >= SCANNED_END) return !ucd::is_combining_mark(c);
    bool in_run = false;
    for (const auto& run : unicode_tables::mark_runs) in_run = in_run || (c >= run.first && c <= run.last);
    return ucd::is_combining_mark(c) == in_run;
  });
  if (bad != 0x100000000) fail("combining mark bitmap against the runs", bad, ucd::is_combining_mark(bad), !ucd::is_combining_mark(bad));
}

int main() {
  check_lookup();
  check_fast_paths();
  check_marks();
#ifdef CHECK_LOOKUP_WITHOUT_C_UTF8
  // MinGW-w64's C library (msvcrt) has no UTF-8 locale to compare with.
  std::printf("check_lookup: the decoding part is not run: this C library has no UTF-8 locale\n");
  if (failures == 0) {
    std::printf("check_lookup: %d rows; the lookup, the fast paths and the mark bitmap agree\n", LATEX_TABLE_SIZE);
  }
  return failures != 0;
#endif
  check_decoding();
  if (failures != 0) {
    std::fprintf(stderr, "check_lookup: %d failures\n", failures);
    return 1;
  }
  std::printf("check_lookup: %d rows; find_latex agrees with a scan of the keys for 0 to 0x11FFFF\n"
              "  and around 2^31 and 2^32, and finds nothing for every other 32-bit code;\n"
              "  latex_fast_find and the packed entries agree with find_latex for every\n"
              "  32-bit code, and the\n"
              "  combining-mark bitmap with the mark runs for every 32-bit code; the\n"
              "  ASCII copy set, text lengths and non-ASCII flags with the table;\n"
              "  all %d scalar values decode to themselves, overlong forms and surrogates\n"
              "  to the replacement code, by the C library and by the strict decoder, whose\n"
              "  faults and cut sequences are checked for every scalar value and its overlong forms\n",
              LATEX_TABLE_SIZE, 0x10FFFF - 0x800);
  return 0;
}
