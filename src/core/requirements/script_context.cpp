#include "core/requirements/script_context.h"

#include <cstring>

namespace {

enum Context : std::size_t {
  Latin, Vietnamese, African, Greek, CyrillicT2A, CyrillicX2, CyrillicT2B, CyrillicT2C, CyrillicOT2,
  Hebrew, Arabic, Persian, Thai, Armenian, Georgian
};

struct BlockContext {
  const char* block;
  Context context;
};

// Blocks whose rows all take one script context; the others are Latin,
// refined by the text.
constexpr BlockContext block_contexts[] = {
    {"Greek and Coptic", Greek},       {"Greek Extended", Greek},
    {"Ancient Greek Numbers", Greek},  {"Cyrillic", CyrillicT2A},
    {"Armenian", Armenian},            {"Hebrew", Hebrew},
    {"Alphabetic Presentation Forms", Hebrew}, {"Arabic", Arabic},
    {"Thai", Thai},                    {"Georgian", Georgian},
    {"Georgian Supplement", Georgian},
};

// Commands that exist only in T5: the letters that carry a circumflex, a
// breve or a horn, and the hook above.
constexpr const char* t5_commands[] = {"ACIRCUMFLEX", "acircumflex", "ABREVE", "abreve", "ECIRCUMFLEX",
                                       "ecircumflex", "OCIRCUMFLEX", "ocircumflex", "OHORN", "ohorn",
                                       "UHORN", "uhorn", "h", nullptr};
// The ligature letters of T4 that T1 lacks (its modified and barred
// letters, \m{b}, \M{D}, \B{h}, are one-letter commands before a brace).
constexpr const char* t4_commands[] = {"tsh", "TSH", nullptr};
constexpr const char* t4_letter_commands = "mMB";
// Commands of Persian that only LFE, arabi's Farsi encoding, provides.
constexpr const char* lfe_commands[] = {"peh", "tcheh", "jeh", "farsikaf", "gaf", "farsiya", "ZWNJ", nullptr};

// Cyrillic letters beyond T2A, by name without the CYR/cyr prefix, in
// capitals. X2 holds every T2A letter and these; T2B and T2C each hold a
// few that X2 lacks; only OT2, the transliterating encoding of the
// Washington fonts, has fita. (Read off the encoding files of TeX Live's
// cyrillic bundle.)
constexpr const char* cyrillic_x2_names[] = {
    "ABHCH", "ABHCHDSC", "ABHDZE", "ABHHA", "BYUS", "CHLDSC", "DELTA", "EPS", "GDSC", "GHK", "HHK", "IZH",
    "KHCRS", "KHK", "LDSC", "LHK", "MDSC", "NHK", "NLHK", "PHK", "RDSC", "TDSC", "TETSE", "YAT", nullptr};
constexpr const char* cyrillic_t2b_names[] = {"GDSCHCRS", "HHCRS", "SACRS", nullptr};
constexpr const char* cyrillic_t2c_names[] = {"ISHRTDSC", "MHK", "RHK", "RTICK", "SEMISFTSN", nullptr};
constexpr const char* cyrillic_ot2_names[] = {"FITA", nullptr};

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// One control word of a text: its letters, without the backslash.
struct Word {
  const char* start;
  std::size_t length;
  char next;  // the character after it, '\0' at the end
};

bool word_is(const Word& word, const char* name) {
  return std::strlen(name) == word.length && std::memcmp(word.start, name, word.length) == 0;
}

bool word_in(const Word& word, const char* const* names) {
  for (; *names != nullptr; ++names) {
    if (word_is(word, *names)) return true;
  }
  return false;
}

// Calls visit(word) for each control word of `text`, left to right.
template <class Visit>
void for_each_word(const char* text, Visit&& visit) {
  for (const char* p = text; *p != '\0';) {
    if (*p == '\\' && is_letter(p[1])) {
      const char* start = p + 1;
      const char* end = start;
      while (is_letter(*end)) ++end;
      visit(Word{start, static_cast<std::size_t>(end - start), *end});
      p = end;
    } else {
      ++p;
    }
  }
}

bool has_word(const char* text, const char* const* names) {
  bool found = false;
  for_each_word(text, [&](const Word& word) { found = found || word_in(word, names); });
  return found;
}

// The Cyrillic encoding that holds the text's letters.
Context cyrillic_context(const char* text) {
  bool t2b = false, t2c = false, ot2 = false, x2 = false;
  for_each_word(text, [&](const Word& word) {
    if (word.length < 3 || !(std::memcmp(word.start, "CYR", 3) == 0 || std::memcmp(word.start, "cyr", 3) == 0)) {
      return;
    }
    char name[64];
    const std::size_t length = word.length - 3;
    if (length >= sizeof name) return;
    for (std::size_t i = 0; i < length; ++i) {
      const char c = word.start[3 + i];
      name[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    const Word upper{name, length, '\0'};
    t2b = t2b || word_in(upper, cyrillic_t2b_names);
    t2c = t2c || word_in(upper, cyrillic_t2c_names);
    ot2 = ot2 || word_in(upper, cyrillic_ot2_names);
    x2 = x2 || word_in(upper, cyrillic_x2_names);
  });
  if (t2b) return CyrillicT2B;
  if (t2c) return CyrillicT2C;
  if (ot2) return CyrillicOT2;
  if (x2) return CyrillicX2;
  return CyrillicT2A;
}

}  // namespace

const ScriptContext script_contexts[] = {
    {"latin", "T1", nullptr, ""},
    {"vietnamese", "T5", nullptr, ""},
    {"african", "T4", nullptr, ""},
    {"greek", "LGR", "polutonikogreek", "textalpha"},
    {"cyrillic", "T2A", nullptr, ""},
    {"cyrillic-x2", "X2", nullptr, ""},
    {"cyrillic-t2b", "T2B", nullptr, ""},
    {"cyrillic-t2c", "T2C", nullptr, ""},
    {"cyrillic-ot2", "OT2", nullptr, ""},
    {"hebrew", "LHE", "hebrew", ""},
    {"arabic", "LFE,LAE", "arabic", ""},
    {"persian", "LAE,LFE", "farsi", ""},
    {"thai", "LTH", "thai", ""},
    {"armenian", "T1", nullptr, "armtex"},
    {"georgian", "T8M", "georgian", ""},
};
const std::size_t script_context_count = sizeof script_contexts / sizeof script_contexts[0];

std::size_t script_context_of(const char* block, const char* text) noexcept {
  Context context = Latin;
  for (const BlockContext& entry : block_contexts) {
    if (std::strcmp(entry.block, block) == 0) context = entry.context;
  }
  if (context == Latin) {
    // The later rules win where a text meets several.
    bool african = false, vietnamese = false, hebrew = false, persian = false;
    for_each_word(text, [&](const Word& word) {
      african = african || word_in(word, t4_commands) ||
                (word.length == 1 && std::strchr(t4_letter_commands, word.start[0]) != nullptr && word.next == '{');
      vietnamese = vietnamese || word_in(word, t5_commands);
      hebrew = hebrew || (word.length >= 4 && (word.start[0] == 'H' || word.start[0] == 'h') &&
                          std::memcmp(word.start + 1, "eb", 2) == 0);
      persian = persian || word_in(word, lfe_commands);
    });
    if (persian) return Persian;
    if (hebrew) return Hebrew;
    if (vietnamese) return Vietnamese;
    if (african) return African;
    return Latin;
  }
  if (context == Arabic && has_word(text, lfe_commands)) return Persian;
  if (context == CyrillicT2A) return cyrillic_context(text);
  return context;
}

std::size_t rendering_context_of(const char* text) noexcept {
  bool cyrillic = false;
  for_each_word(text, [&](const Word& word) {
    cyrillic = cyrillic || (word.length > 3 && (std::memcmp(word.start, "CYR", 3) == 0 ||
                                                std::memcmp(word.start, "cyr", 3) == 0));
  });
  return script_context_of(cyrillic ? "Cyrillic" : "", text);
}

const char* math_alphabet_package(const char* text) noexcept {
  bool ams_symbols = false, ams_math = false;
  for_each_word(text, [&](const Word& word) {
    if (word.next != '{') return;
    ams_symbols = ams_symbols || word_is(word, "mathbb") || word_is(word, "mathfrak");
    ams_math = ams_math || word_is(word, "boldsymbol");
  });
  return ams_symbols ? "amssymb" : ams_math ? "amsmath" : "";
}
