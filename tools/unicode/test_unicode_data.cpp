// Checks the Unicode data API against the Unicode Character Database files
// themselves, read at run time, and against facts about single characters.
// Built and run by tools/unicode/run-tests.sh, without R:
//   test_unicode_data UCD_DIR NORMALIZATION_TEST_FILE
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/table/latex_table.h"
#include "core/unicode/unicode_data.h"

namespace {

using Seq = std::vector<std::uint32_t>;

// Total over all groups. It decides the exit status, so a new check has to report through fail()
// for the run to end with 1.
int failures = 0;
std::map<std::string, int> failures_by_group;

// Counts each failure but prints just the first ten of a group, so that one systematic error over
// thousands of code points cannot flood the output. The eleventh failure of a group still raises
// both counters, and main() prints the full number per group at the end.
void fail(const std::string& group, const std::string& message) {
  ++failures;
  if (++failures_by_group[group] <= 10) std::printf("FAIL [%s] %s\n", group.c_str(), message.c_str());
}

// Writes code points in hexadecimal with at least four digits: {0x65, 0x301} gives "<0065 0301>",
// and an empty sequence gives "<>". The separator depends on whether anything has been written
// yet. The buffer holds a space, up to eight digits and the terminator.
std::string show(const Seq& s) {
  std::string out;
  char buffer[16];
  for (std::uint32_t c : s) {
    std::snprintf(buffer, sizeof buffer, "%s%04X", out.empty() ? "" : " ", c);
    out += buffer;
  }
  return "<" + out + ">";
}

std::string hex(std::uint32_t c) { return show({c}); }

// Reads hexadecimal numbers parted by white space; an empty or blank text gives an empty sequence.
// A word that does not start as a hexadecimal number makes std::stoul throw, so a "<tag>" has to
// be cut off before the call.
Seq parse_codes(const std::string& text) {
  Seq out;
  std::istringstream in(text);
  std::string word;
  while (in >> word) out.push_back(static_cast<std::uint32_t>(std::stoul(word, nullptr, 16)));
  return out;
}

// Keeps empty fields, because the callers address fields by position. An empty line gives no
// fields at all.
std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, sep)) out.push_back(field);
  // std::getline yields nothing after a final separator, so the empty last field is added by hand:
  // "a;b;" gives "a", "b" and "", three fields.
  if (!line.empty() && line.back() == sep) out.emplace_back();
  return out;
}

// Strips spaces and tabs from both ends. Once a first other character is found, a last one must
// exist too, so the second search needs no check.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// One line of UnicodeData.txt. An empty tag together with a non-empty decomposition means a
// canonical decomposition; with a tag such as "font" it is a compatibility one. A default Char
// also stands for code points that have no line: class 0, no category, no decomposition.
struct Char {
  std::string name, category, tag;
  int ccc = 0;
  Seq decomposition;  // as written, one level
};

// Maps each listed code point to its data. The large ranges, such as the Hangul syllables, are
// given in the file by their first and last code point alone, so the ones between are absent from
// the map. An unreadable file ends the program with status 2, apart from the 1 of a failed check.
std::map<std::uint32_t, Char> read_unicode_data(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::printf("cannot read %s\n", path.c_str());
    std::exit(2);
  }
  std::map<std::uint32_t, Char> chars;
  std::string line;
  while (std::getline(in, line)) {
    const auto f = split(line, ';');
    Char c;
    c.name = f[1];
    c.category = f[2];
    c.ccc = std::stoi(f[3]);
    std::string d = f[5];
    // Parts the tag from the code points: "<font> 0041" leaves "font" in the tag and " 0041" for
    // parse_codes(), which skips the space.
    if (!d.empty() && d[0] == '<') {
      c.tag = d.substr(1, d.find('>') - 1);
      d = d.substr(d.find('>') + 1);
    }
    c.decomposition = parse_codes(d);
    chars[static_cast<std::uint32_t>(std::stoul(f[0], nullptr, 16))] = c;
  }
  return chars;
}

// Code points listed with a given property in a file of the form
// "XXXX..YYYY ; Property # comment".
std::set<std::uint32_t> read_property(const std::string& path, const std::string& property) {
  std::ifstream in(path);
  if (!in) {
    std::printf("cannot read %s\n", path.c_str());
    std::exit(2);
  }
  std::set<std::uint32_t> out;
  std::string line;
  while (std::getline(in, line)) {
    // Without a '#', find() returns npos and substr() keeps the whole line.
    line = line.substr(0, line.find('#'));
    const auto f = split(line, ';');
    // Blank and comment lines have fewer than two fields here, so the size has to be tested before
    // f[1] is read.
    if (f.size() < 2 || trim(f[1]) != property) continue;
    const std::string range = trim(f[0]);
    const auto dots = range.find("..");
    const auto first = std::stoul(range.substr(0, dots), nullptr, 16);
    // A line without ".." names a single code point, handled as a range whose ends are equal. Both
    // ends belong to the range.
    const auto last = dots == std::string::npos ? first : std::stoul(range.substr(dots + 2), nullptr, 16);
    for (auto c = first; c <= last; ++c) out.insert(static_cast<std::uint32_t>(c));
  }
  return out;
}

// The full canonical decomposition, or an empty sequence when the character has none. The call
// returns the full length even when the buffer cuts the result short, so the resize depends on
// MAX_DECOMPOSITION being enough for the longest one.
Seq decomposition_of(std::uint32_t c) {
  Seq out(ucd::MAX_DECOMPOSITION);
  const std::size_t n = ucd::canonical_decomposition(c, out.data(), out.size());
  out.resize(n);
  return out;
}

// Decomposes character by character, then orders the marks of the whole sequence.
Seq nfd(const Seq& s) {
  Seq out;
  for (std::uint32_t c : s) {
    const Seq d = decomposition_of(c);
    // An empty decomposition means that the character stands for itself; without this branch,
    // plain letters would vanish from the result.
    if (d.empty()) {
      out.push_back(c);
    } else {
      out.insert(out.end(), d.begin(), d.end());
    }
  }
  // Ordering waits until all characters are expanded, since a mark may have to move before one
  // that came out of an earlier character. U+00E9 U+0323 expands to 0065 0301 0323, and class 220
  // goes before class 230, giving 0065 0323 0301.
  ucd::canonical_order(out.data(), out.size());
  return out;
}

// Composes in place from the decomposed form, so that composed and decomposed spellings of a text
// meet in the same result. The returned length is what remains after pairs have merged, and
// resize() drops the leftover tail.
Seq nfc(const Seq& s) {
  Seq out = nfd(s);
  out.resize(ucd::canonical_compose(out.data(), out.size()));
  return out;
}

// Composes a base and its marks in a buffer sized by cluster_capacity(). A refused call returns 0,
// which gives an empty sequence here and so shows up as a mismatch in expect_seq().
Seq cluster(std::uint32_t base, const Seq& marks) {
  Seq out(ucd::cluster_capacity(marks.size()));
  out.resize(ucd::compose_cluster(base, marks.data(), marks.size(), out.data(), out.size()));
  return out;
}

void expect_seq(const std::string& group, const std::string& what, const Seq& got, const Seq& want) {
  if (got != want) fail(group, what + ": got " + show(got) + ", want " + show(want));
}

// ---- facts about single characters --------------------------------------------

void check_facts() {
  struct ClassCase { std::uint32_t c; int ccc; bool mark; };
  // Class and mark status are tested apart because neither follows from the other: U+0903 and
  // U+20DD have class 0 and are marks all the same. U+0041 is class 0 and no mark, and 0x110000,
  // one past the last code point, must give the neutral answers.
  const ClassCase classes[] = {
      {0x0301, 230, true}, {0x0323, 220, true}, {0x0327, 202, true}, {0x0345, 240, true},
      {0x0041, 0, false},  {0x0903, 0, true},   {0x20DD, 0, true},   {0x05B0, 10, true},
      {0x3099, 8, true},   {0x1E94A, 7, true},  {0x00E9, 0, false},  {0x110000, 0, false},
  };
  for (const auto& k : classes) {
    if (ucd::combining_class(k.c) != k.ccc) fail("facts", "combining class of " + hex(k.c));
    if (ucd::is_combining_mark(k.c) != k.mark) fail("facts", "mark status of " + hex(k.c));
  }

  struct DecompositionCase { std::uint32_t c; Seq want; };
  // An expected {} means that no canonical decomposition is reported. The others are expanded to
  // the end: U+1E17 is written as U+0113 U+0301 in the data, and U+0113 opens up in turn, giving
  // 0065 0304 0301.
  const DecompositionCase decompositions[] = {
      {0x00E9, {0x0065, 0x0301}},
      {0x1E17, {0x0065, 0x0304, 0x0301}},
      {0x1EC7, {0x0065, 0x0323, 0x0302}},
      {0x1F82, {0x03B1, 0x0313, 0x0300, 0x0345}},
      {0x0419, {0x0418, 0x0306}},
      {0x212B, {0x0041, 0x030A}},  // a singleton that expands further
      {0xD4DB, {0x1111, 0x1171, 0x11B6}},
      {0xAC00, {0x1100, 0x1161}},
      {0x0041, {}},
      {0xFB01, {}},  // compatibility only
  };
  for (const auto& k : decompositions) expect_seq("facts", "decomposition of " + hex(k.c), decomposition_of(k.c), k.want);

  // A buffer that is too small gets what fits and the full length back.
  std::uint32_t small[2] = {0, 0xDEAD};
  // The buffer is declared to hold one code point. The return value must still be the full length
  // 4, and 0xDEAD in the second place must survive, which shows that nothing is written past the
  // stated size.
  if (ucd::canonical_decomposition(0x1F82, small, 1) != 4 || small[0] != 0x03B1 || small[1] != 0xDEAD) {
    fail("facts", "cut-short decomposition of U+1F82");
  }

  // A wanted 0 means that the two do not compose. The Hangul cases build a syllable in two steps,
  // 1100 + 1161 to AC00 and AC00 + 11A8 to AC01; AC01 already has its final consonant and takes no
  // second one.
  struct PairCase { std::uint32_t a, b, want; };
  const PairCase pairs[] = {
      {0x0065, 0x0301, 0x00E9}, {0x0073, 0x0326, 0x0219}, {0x0074, 0x0326, 0x021B},
      {0x00EA, 0x0323, 0},       // ệ composes from ẹ + circumflex, not ê + dot
      {0x1EB9, 0x0302, 0x1EC7},  {0x0041, 0x030A, 0x00C5},
      {0x0915, 0x093C, 0},       // U+0958 is a composition exclusion
      {0x0308, 0x0301, 0},       // U+0344 is a non-starter decomposition
      {0x1100, 0x1161, 0xAC00},  {0xAC00, 0x11A8, 0xAC01}, {0xAC01, 0x11A8, 0},
      {0x0065, 0x0065, 0},
  };
  for (const auto& k : pairs) {
    if (ucd::compose_pair(k.a, k.b) != k.want) fail("facts", "pair " + show({k.a, k.b}));
  }

  struct ClusterCase { std::uint32_t base; Seq marks; Seq want; };
  // Marks are sorted by class before composing, and those of equal class keep their order. For
  // U+03B1 with 0345, 0313, 0300 the classes are 240, 230, 230, so the order becomes 0313, 0300,
  // 0345 and the three merge step by step into U+1F82.
  const ClusterCase clusters[] = {
      {0x0065, {0x0301}, {0x00E9}},
      {0x0065, {0x0304, 0x0301}, {0x1E17}},
      {0x0065, {0x0301, 0x0304}, {0x00E9, 0x0304}},  // order of marks of one class matters
      {0x0065, {0x0302, 0x0323}, {0x1EC7}},          // reordered below before above
      {0x0065, {0x0323, 0x0302}, {0x1EC7}},
      {0x00E9, {0x0323}, {0x1EB9, 0x0301}},          // a precomposed base is opened up
      {0x0074, {0x0323}, {0x1E6D}},
      {0x0069, {0x030C}, {0x01D0}},
      {0x0061, {0x0301, 0x0301}, {0x00E1, 0x0301}},
      {0x0071, {0x0301}, {0x0071, 0x0301}},          // nothing to compose with
      {0x03B1, {0x0345, 0x0313, 0x0300}, {0x1F82}},
      {0x0065, {0x0344}, {0x00EB, 0x0301}},          // a mark that decomposes itself
      {0x0301, {0x0065}, {0x0301, 0x0065}},          // no base
      {0x0065, {}, {0x0065}},
      {0x1100, {0x1161, 0x11A8}, {0xAC01}},
  };
  for (const auto& k : clusters) expect_seq("facts", "cluster " + show(k.base == 0 ? Seq{} : Seq{k.base}) + "+" + show(k.marks), cluster(k.base, k.marks), k.want);

  const std::uint32_t two_marks[] = {0x0304, 0x0301};
  std::uint32_t tiny[2];
  // The composed result would be the single U+1E17, which fits in two places, but the call must
  // still return 0: the room is judged by what the work needs, not by the length of the result.
  if (ucd::compose_cluster(0x0065, two_marks, 2, tiny, 2) != 0) fail("facts", "cluster into a too small buffer");

  // "Cafe" + U+0301 composes to "Café".
  expect_seq("facts", "NFC of Cafe+U+0301", nfc({0x43, 0x61, 0x66, 0x65, 0x0301}), {0x43, 0x61, 0x66, 0x00E9});

  // The expected style is a plain int because its meaning depends on the kind: a FontStyle for
  // Font, a SpaceWidth for Space, and 0 for the others. The targets are the decomposition of one
  // level, so U+2001 leads to U+2003 and not on to U+0020.
  struct CompatCase { std::uint32_t c; ucd::CompatKind kind; int style; bool no_break; Seq targets; };
  using K = ucd::CompatKind;
  using F = ucd::FontStyle;
  using W = ucd::SpaceWidth;
  auto font = [](F f) { return static_cast<int>(f); };
  auto width = [](W w) { return static_cast<int>(w); };
  const CompatCase compat[] = {
      {0x2082, K::Sub, 0, false, {0x0032}},
      {0x2097, K::Sub, 0, false, {0x006C}},
      {0x1D63, K::Sub, 0, false, {0x0072}},
      {0x02B3, K::Super, 0, false, {0x0072}},
      {0x1D39, K::Super, 0, false, {0x004D}},
      {0x207B, K::Super, 0, false, {0x2212}},
      {0x2122, K::Super, 0, false, {0x0054, 0x004D}},
      {0x211D, K::Font, font(F::DoubleStruck), false, {0x0052}},
      {0x2115, K::Font, font(F::DoubleStruck), false, {0x004E}},
      {0x210C, K::Font, font(F::Fraktur), false, {0x0048}},
      {0x2147, K::Font, font(F::DoubleStruckItalic), false, {0x0065}},
      {0x1D400, K::Font, font(F::Bold), false, {0x0041}},
      {0x1D4D0, K::Font, font(F::BoldScript), false, {0x0041}},
      {0x1D7D8, K::Font, font(F::DoubleStruck), false, {0x0030}},
      {0x1D6FC, K::Font, font(F::Italic), false, {0x03B1}},
      {0x1D6A4, K::Font, font(F::Italic), false, {0x0131}},
      {0x1D756, K::Font, font(F::SansSerifBold), false, {0x0391}},
      {0x1D7CA, K::Font, font(F::Bold), false, {0x03DC}},
      {0x1D670, K::Font, font(F::Monospace), false, {0x0041}},
      {0x210E, K::Font, font(F::None), false, {0x0068}},
      {0xFB01, K::Ligature, 0, false, {0x0066, 0x0069}},
      {0xFB03, K::Ligature, 0, false, {0x0066, 0x0066, 0x0069}},
      {0xFB05, K::Ligature, 0, false, {0x017F, 0x0074}},
      {0x202F, K::Space, width(W::NarrowNoBreak), true, {0x0020}},
      {0x2003, K::Space, width(W::Em), false, {0x0020}},
      {0x2001, K::Space, width(W::EmQuad), false, {0x2003}},
      {0x200A, K::Space, width(W::Hair), false, {0x0020}},
      {0x205F, K::Space, width(W::MediumMath), false, {0x0020}},
      {0x2007, K::Space, width(W::Figure), true, {0x0020}},
      {0x00BD, K::None, 0, false, {}},  // a fraction is not among the forms shown
      {0x0041, K::None, 0, false, {}},
      {0x1D455, K::None, 0, false, {}},  // unassigned hole in the italic alphabet
  };
  for (const auto& k : compat) {
    const auto f = ucd::compatibility_form(k.c);
    // The targets are copied by count into a sequence, so a form with too many or too few of them
    // differs from the expected one as well.
    const Seq targets(f.targets, f.targets + f.count);
    if (f.kind != k.kind || f.style != k.style || f.no_break != k.no_break || targets != k.targets) {
      fail("facts", "compatibility form of " + hex(k.c) + " -> " + show(targets));
    }
  }

  struct DropCase { std::uint32_t c; bool dropped; };
  const DropCase drops[] = {
      {0x200E, true},  {0x200F, true},  {0x202A, true},  {0x202E, true}, {0x2066, true},
      {0x2069, true},  {0x2060, true},  {0xFEFF, true},  {0x200D, true}, {0x061C, true},
      {0x00AD, false}, {0x200B, false}, {0x200C, false},  // these have table rows
      {0x0020, false}, {0x2028, false}, {0x0301, false},
  };
  for (const auto& k : drops) {
    if (ucd::is_dropped_format_char(k.c) != k.dropped) fail("facts", "dropping of " + hex(k.c));
  }
}

// ---- every code point against UnicodeData.txt --------------------------------

Seq expand(const std::map<std::uint32_t, Char>& chars, std::uint32_t c) {
  // Expands a canonical decomposition by recursion, from the file's data alone, to have an answer
  // independent of the library. It stops at a character that is unlisted, tagged or without
  // decomposition, and returns that character itself: 212B gives 00C5, then 0041 030A. The caller
  // must therefore test for a canonical decomposition first, as decomposition_of() returns an
  // empty sequence in that case.
  const auto it = chars.find(c);
  if (it == chars.end() || !it->second.tag.empty() || it->second.decomposition.empty()) return {c};
  Seq out;
  for (std::uint32_t part : it->second.decomposition) {
    const Seq sub = expand(chars, part);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

void check_every_code_point(const std::map<std::uint32_t, Char>& chars,
                            const std::set<std::uint32_t>& excluded) {
  int composites = 0;
  // Runs over the whole code space, unassigned code points and surrogates included, so that data
  // reported for a character that has none is found too.
  for (std::uint32_t c = 0; c < 0x110000; ++c) {
    const auto it = chars.find(c);
    const bool known = it != chars.end();
    const Char none;
    const Char& ch = known ? it->second : none;

    if (ucd::combining_class(c) != ch.ccc) fail("classes", "class of " + hex(c));
    const bool mark = ch.category == "Mn" || ch.category == "Mc" || ch.category == "Me";
    if (ucd::is_combining_mark(c) != mark) fail("marks", "mark status of " + hex(c));

    // Hangul syllables have no decompositions in the file, since these are computed by rule. They
    // are left out of the comparison with the file and tested by the round trip below instead.
    const bool hangul = c >= 0xAC00 && c <= 0xD7A3;
    const bool canonical = ch.tag.empty() && !ch.decomposition.empty();
    const Seq got = decomposition_of(c);
    if (!hangul) expect_seq("decompositions", "decomposition of " + hex(c), got, canonical ? expand(chars, c) : Seq{});

    // Decomposition and composition round-trip exactly for the characters
    // that normalization keeps composed, and never for the excluded ones.
    if (canonical || hangul) {
      // The first code point serves as the base and the rest as its marks. For a Hangul syllable
      // the vowel and final consonant take the place of marks: U+D4DB goes in as 1111 with 1171
      // and 11B6.
      const Seq composed = cluster(got[0], Seq(got.begin() + 1, got.end()));
      // Excluded characters must not come back. U+0958 stays 0915 093C, and U+212B turns into
      // U+00C5, because its parts compose to that letter.
      const bool stable = excluded.count(c) == 0;
      if (stable) {
        // Counted before the comparison, so the number printed at the end is that of the
        // characters tried, whether they passed or not.
        ++composites;
        expect_seq("round trip", "composition of the decomposition of " + hex(c), composed, {c});
      } else if (composed == Seq{c}) {
        fail("round trip", "excluded " + hex(c) + " was composed");
      }
    }

    // Every compatibility form agrees with the character's decomposition.
    const auto f = ucd::compatibility_form(c);
    if (f.kind != ucd::CompatKind::None) {
      const Seq targets(f.targets, f.targets + f.count);
      // The file has no tag of its own for ligatures, which carry the general "compat". Spaces get
      // no expected tag because theirs differ: U+2007 is tagged "noBreak", while U+2001 has a
      // canonical decomposition without a tag. They are recognized by their names instead.
      const std::string expected_tag = f.kind == ucd::CompatKind::Super ? "super"
                                       : f.kind == ucd::CompatKind::Sub ? "sub"
                                       : f.kind == ucd::CompatKind::Font ? "font"
                                       : f.kind == ucd::CompatKind::Ligature ? "compat"
                                       : "";
      if (f.kind != ucd::CompatKind::Space) {
        if (ch.tag != expected_tag || targets != ch.decomposition) fail("compat", "form of " + hex(c));
      } else if (targets != ch.decomposition || (ch.tag == "noBreak") != f.no_break ||
                 (ch.name.find("SPACE") == std::string::npos && ch.name.find("QUAD") == std::string::npos)) {
        fail("compat", "space " + hex(c));
      }
    } else if (ch.tag == "super" || ch.tag == "sub") {
      // The opposite direction: a tagged character that the library gives no form. For "font" this
      // is asked of two blocks only, Letterlike Symbols and Mathematical Alphanumeric Symbols, so
      // tagged letters elsewhere, such as the wide Hebrew ones, may go without a form.
      fail("compat", hex(c) + " has no form but is <" + ch.tag + ">");
    } else if (ch.tag == "font" && ((c >= 0x2100 && c <= 0x214F) || (c >= 0x1D400 && c <= 0x1D7FF))) {
      fail("compat", hex(c) + " is a styled letter without a form");
    }

    // A dropped character is an invisible format character without a row.
    if (ucd::is_dropped_format_char(c)) {
      if (ch.category != "Cf") fail("dropped", hex(c) + " is not a format character");
      // Ties the two data sets together: a character with a text in the LaTeX table must not be
      // dropped, or that text could be lost.
      if (find_latex(c) != LATEX_NOT_FOUND) fail("dropped", hex(c) + " has a table row");
    }
  }
  std::printf("round trip checked for %d composites\n", composites);
}

// The style of a mathematical letter must be what its name says.
void check_font_styles(const std::map<std::uint32_t, Char>& chars) {
  using F = ucd::FontStyle;
  // The words that a letter's name must hold for each style. FontStyle::None has no entry, so code
  // that looks up a style with at() has to test for None first. A style added to the enumeration
  // needs an entry here, or at() throws.
  const std::map<F, std::vector<std::string>> words = {
      {F::Bold, {"BOLD"}}, {F::Italic, {"ITALIC"}}, {F::BoldItalic, {"BOLD", "ITALIC"}},
      {F::Script, {"SCRIPT"}}, {F::BoldScript, {"BOLD", "SCRIPT"}}, {F::Fraktur, {"FRAKTUR", "BLACK-LETTER"}},
      {F::BoldFraktur, {"BOLD", "FRAKTUR"}}, {F::DoubleStruck, {"DOUBLE-STRUCK"}},
      {F::DoubleStruckItalic, {"DOUBLE-STRUCK", "ITALIC"}}, {F::SansSerif, {"SANS-SERIF"}},
      {F::SansSerifBold, {"SANS-SERIF", "BOLD"}}, {F::SansSerifItalic, {"SANS-SERIF", "ITALIC"}},
      {F::SansSerifBoldItalic, {"SANS-SERIF", "BOLD", "ITALIC"}}, {F::Monospace, {"MONOSPACE"}},
  };
  const std::vector<std::string> all = {"BOLD", "ITALIC", "SCRIPT", "FRAKTUR", "BLACK-LETTER",
                                        "DOUBLE-STRUCK", "SANS-SERIF", "MONOSPACE"};
  std::map<F, int> seen;
  for (const auto& [c, ch] : chars) {
    const auto f = ucd::compatibility_form(c);
    if (f.kind != ucd::CompatKind::Font) continue;
    ++seen[f.font_style()];
    // The style words of the name must be exactly those of the style (no
    // letter's own name, after CAPITAL, SMALL, DIGIT, ..., holds one).
    std::set<std::string> in_name;
    for (const auto& w : all) {
      // BLACK-LETTER is the older names' word for Fraktur, as in BLACK-LETTER CAPITAL H, so both
      // are folded into one word before the sets are compared.
      if (ch.name.find(w) != std::string::npos) in_name.insert(w == "BLACK-LETTER" ? "FRAKTUR" : w);
    }
    std::set<std::string> want;
    // For None the wanted set stays empty, so the name must hold no style word. U+210E, PLANCK
    // CONSTANT, is such a case.
    if (f.font_style() != F::None) {
      // The set also merges the two spellings listed for Fraktur into one entry; otherwise a name
      // would have to contain both.
      for (const auto& w : words.at(f.font_style())) want.insert(w == "BLACK-LETTER" ? "FRAKTUR" : w);
    }
    if (in_name != want) fail("font styles", hex(c) + " " + ch.name);
  }
  for (const auto& [style, words_of_style] : words) {
    // Guards against a check that passes because it met nothing: a style that no character has
    // would never be compared above.
    if (seen[style] == 0) fail("font styles", "no letter in style " + words_of_style[0]);
  }
}

// Every line of NormalizationTest.txt: c2 == NFC(c1) == NFC(c2) == NFC(c3),
// c3 == NFD(c1) == NFD(c2) == NFD(c3), and the same for c4 and c5.
void check_normalization_test(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::printf("cannot read %s\n", path.c_str());
    std::exit(2);
  }
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    // Lines that start with '@' are the headings of the file's parts and hold no test data.
    if (line.empty() || line[0] == '#' || line[0] == '@') continue;
    const auto f = split(line.substr(0, line.find('#')), ';');
    std::vector<Seq> c;
    // The file's columns c1 to c5 are c[0] to c[4] here: source, NFC, NFD, NFKC and NFKD.
    for (int i = 0; i < 5; ++i) c.push_back(parse_codes(f[i]));
    ++lines;
    for (int i : {0, 1, 2}) {
      expect_seq("NormalizationTest", "NFC of " + show(c[i]), nfc(c[i]), c[1]);
      expect_seq("NormalizationTest", "NFD of " + show(c[i]), nfd(c[i]), c[2]);
    }
    // The last two columns have their compatibility characters replaced already, so canonical
    // normalization is enough to turn either into the other. With the three columns above, a line
    // gives ten comparisons.
    for (int i : {3, 4}) {
      expect_seq("NormalizationTest", "NFC of " + show(c[i]), nfc(c[i]), c[3]);
      expect_seq("NormalizationTest", "NFD of " + show(c[i]), nfd(c[i]), c[4]);
    }
  }
  std::printf("%d lines of NormalizationTest.txt checked\n", lines);
  // A cut-off or wrong file would otherwise pass with few comparisons or none.
  if (lines < 10000) fail("NormalizationTest", "too few lines read");
}

// How many precomposed letters of the Latin, Greek and Cyrillic blocks
// decompose to a Latin, Greek or Cyrillic letter followed only by marks of
// Combining Diacritical Marks (informative, printed).
void print_letter_counts(const std::map<std::uint32_t, Char>& chars) {
  const std::pair<std::uint32_t, std::uint32_t> blocks[] = {
      {0x00C0, 0x024F}, {0x1E00, 0x1EFF}, {0x0370, 0x03FF}, {0x1F00, 0x1FFF}, {0x0400, 0x04FF}};
  int total = 0;
  for (const auto& [first, last] : blocks) {
    int count = 0;
    for (std::uint32_t c = first; c <= last; ++c) {
      const Seq d = decomposition_of(c);
      // Skips characters without a decomposition and those that lead to a single other character,
      // since neither is a letter with marks.
      if (d.size() < 2) continue;
      const auto base = chars.find(d[0]);
      const bool ascii_letter = (d[0] >= 'A' && d[0] <= 'Z') || (d[0] >= 'a' && d[0] <= 'z');
      // The test against end() has to come before the category is read. Latin bases count only
      // when they are ASCII: U+1E9B decomposes to U+017F U+0307 and is left out.
      const bool greek_cyrillic = ((d[0] >= 0x0370 && d[0] <= 0x03FF) || (d[0] >= 0x0400 && d[0] <= 0x04FF)) &&
                                  base != chars.end() && base->second.category[0] == 'L';
      if (!ascii_letter && !greek_cyrillic) continue;
      if (std::all_of(d.begin() + 1, d.end(), [](std::uint32_t m) { return m >= 0x0300 && m <= 0x036F; })) ++count;
    }
    std::printf("U+%04X-U+%04X: %d letters = base letter + marks of U+0300-U+036F\n", first, last, count);
    total += count;
  }
  std::printf("total: %d\n", total);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::printf("usage: %s UCD_DIR NORMALIZATION_TEST_FILE\n", argv[0]);
    // Status 2 means that the checks could not run, as with an unreadable file; 1 means that they
    // ran and some failed.
    return 2;
  }
  const std::string dir = argv[1];
  // Both data files are read before any check, as the later ones take their contents as the
  // expected answers.
  const auto chars = read_unicode_data(dir + "/UnicodeData.txt");
  const auto excluded = read_property(dir + "/DerivedNormalizationProps.txt", "Full_Composition_Exclusion");
  std::printf("Unicode %s\n", ucd::unicode_version());
  check_facts();
  check_every_code_point(chars, excluded);
  check_font_styles(chars);
  check_normalization_test(argv[2]);
  print_letter_counts(chars);
  // A group gets its entry in the map at its first failure, so groups that passed are not listed.
  for (const auto& [group, n] : failures_by_group) std::printf("%s: %d failures\n", group.c_str(), n);
  // The success text has no conversion in it; printf evaluates the extra argument and ignores it.
  std::printf(failures == 0 ? "all checks passed\n" : "%d checks failed\n", failures);
  return failures == 0 ? 0 : 1;
}
