#include "core/convert/rendering.h"

#include <cstring>

#include "core/table/fast_lookup.h"
#include "core/table/latex_accents.h"
#include "core/table/latex_default_texts.h"
#include "core/table/latex_extra_rows.h"
#include "core/unicode/unicode_data.h"
#include "core/utf8/utf8.h"

namespace {

// tipa's accents that draw two marks above as one: the outer mark over
// the inner one, both applied to the base at once.
struct PairedAccent {
  std::uint32_t inner;
  std::uint32_t outer;
  const char* command;
};

constexpr PairedAccent PAIRED_ACCENTS[] = {
    {0x0301, 0x0307, R"(\textdotacute)"},    // dot over acute
    {0x0302, 0x0300, R"(\textgravecircum)"}, // grave over circumflex
    {0x0304, 0x0300, R"(\textgravemacron)"}, // grave over macron
    {0x0304, 0x0301, R"(\textacutemacron)"}, // acute over macron
    {0x0304, 0x0306, R"(\textbrevemacron)"}, // breve over macron
    {0x0304, 0x030A, R"(\textringmacron)"},  // ring over macron
    {0x0307, 0x0300, R"(\textgravedot)"},    // grave over dot
    {0x0307, 0x0302, R"(\textcircumdot)"},   // circumflex over dot
    {0x0307, 0x0303, R"(\texttildedot)"},    // tilde over dot
    {0x030C, 0x0301, R"(\textacutewedge)"},  // acute over caron
};

// The accented letters that T1 has as glyphs of their own (its
// \DeclareTextComposite entries): a kernel accent over one of them is set
// by TeX's \accent over that one character and prints above it.
constexpr std::uint32_t T1_COMPOSITES[] = {
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB,
    0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D9,
    0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F1, 0x00F2, 0x00F3,
    0x00F4, 0x00F5, 0x00F6, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FF, 0x0102, 0x0103,
    0x0104, 0x0105, 0x0106, 0x0107, 0x010C, 0x010D, 0x010E, 0x010F, 0x0118, 0x0119, 0x011A,
    0x011B, 0x011E, 0x011F, 0x0130, 0x0139, 0x013A, 0x013D, 0x013E, 0x0143, 0x0144, 0x0147,
    0x0148, 0x0150, 0x0151, 0x0154, 0x0155, 0x0158, 0x0159, 0x015A, 0x015B, 0x015E, 0x015F,
    0x0160, 0x0161, 0x0162, 0x0163, 0x0164, 0x0165, 0x016E, 0x016F, 0x0170, 0x0171, 0x0178,
    0x0179, 0x017A, 0x017B, 0x017C, 0x017D, 0x017E,
};

bool is_t1_composite(std::uint32_t c) {
  for (const std::uint32_t composite : T1_COMPOSITES) {
    if (composite >= c) return composite == c;
  }
  return false;
}

// The kernel accents above as tipa's \tipaupperaccent with the slot of the
// same accent in tipa's T3 font. TeX's \accent puts its accent over a
// single character only: over a letter that is already an accent
// construction (\={u}, \d{s}: no glyph of T1) it sets the accent beside
// it, so \"{\={u}} prints a free diaeresis and ū. tipa's command measures
// the box of its argument and raises the accent over it, whatever it holds.
struct StackedAccent {
  std::uint32_t mark;
  const char* command;
};

constexpr StackedAccent STACKED_ACCENTS[] = {
    {0x0300, R"(\tipaupperaccent{0})"},  {0x0301, R"(\tipaupperaccent{1})"},
    {0x0302, R"(\tipaupperaccent{2})"},  {0x0303, R"(\tipaupperaccent{3})"},
    {0x0304, R"(\tipaupperaccent{9})"},  {0x0306, R"(\tipaupperaccent{8})"},
    {0x0307, R"(\tipaupperaccent{10})"}, {0x0308, R"(\tipaupperaccent{4})"},
    {0x030A, R"(\tipaupperaccent{6})"},  {0x030B, R"(\tipaupperaccent{5})"},
    {0x030C, R"(\tipaupperaccent{7})"},
};

const char* stacked_accent(std::uint32_t mark) {
  for (const auto& accent : STACKED_ACCENTS) {
    if (accent.mark == mark) return accent.command;
  }
  return nullptr;
}

const char* paired_accent(std::uint32_t inner, std::uint32_t outer) {
  for (const auto& pair : PAIRED_ACCENTS) {
    if (pair.inner == inner && pair.outer == outer) return pair.command;
  }
  return nullptr;
}

std::size_t length_of(const char* text) { return std::strlen(text); }

bool is_ascii_alnum(std::uint32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A text: bytes, mode, where it came from.
struct Text {
  const char* bytes = nullptr;
  std::size_t length = 0;
  Mode mode = Mode::Text;
  bool found = false;
};

// The plain-text rule for ASCII: the texts that differ from the table's.
Text text_mode_ascii(std::uint32_t c) {
  Text t;
  t.found = true;
  switch (c) {
    case '\\': t.bytes = R"(\textbackslash{})"; break;
    case '/': t.bytes = "/"; break;
    case '*': t.bytes = "*"; break;
    case '|': t.bytes = R"(\textbar{})"; break;
    default: t.found = false; return t;
  }
  t.length = length_of(t.bytes);
  return t;
}

// Control characters other than tab, LF and CR print as font slots under
// TeX: plain text has no text for them.
bool is_unprintable_control(std::uint32_t c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F;
}

struct Builder {
  ResolvedUnit& unit;
  Fallback fallback;
  bool overflow = false;

  bool room(std::size_t n) const { return unit.length + n <= UNIT_TEXT_MAX; }

  void need_package(const char* package) {
    if (package == nullptr || *package == '\0') return;
    for (std::size_t i = 0; i < unit.package_count; ++i) {
      if (std::strcmp(unit.packages[i], package) == 0) return;
    }
    if (unit.package_count < UNIT_MAX_NEEDS) unit.packages[unit.package_count++] = package;
  }
  void need_encoding(const char* encoding) {
    if (encoding == nullptr || *encoding == '\0') return;
    for (std::size_t i = 0; i < unit.encoding_count; ++i) {
      if (std::strcmp(unit.encodings[i], encoding) == 0) return;
    }
    if (unit.encoding_count < UNIT_MAX_NEEDS) unit.encodings[unit.encoding_count++] = encoding;
  }

  // Appends bytes to the text and to the current piece of that mode.
  void put(const char* bytes, std::size_t n, Mode mode) {
    if (n == 0) return;
    if (!room(n) || unit.piece_count == UNIT_MAX_PIECES) {
      overflow = true;
      return;
    }
    std::memcpy(unit.text + unit.length, bytes, n);
    for (std::size_t i = 0; i < n; ++i) {
      if (static_cast<unsigned char>(bytes[i]) >= 0x80) unit.non_ascii = true;
    }
    if (unit.piece_count > 0 && unit.pieces[unit.piece_count - 1].mode == mode &&
        unit.pieces[unit.piece_count - 1].start + unit.pieces[unit.piece_count - 1].length == unit.length) {
      unit.pieces[unit.piece_count - 1].length = static_cast<std::uint16_t>(unit.pieces[unit.piece_count - 1].length + n);
    } else {
      unit.pieces[unit.piece_count++] = {static_cast<std::uint16_t>(unit.length), static_cast<std::uint16_t>(n), mode};
    }
    unit.length += n;
  }
  void put(const char* text, Mode mode) { put(text, length_of(text), mode); }
};

// ---- single characters -----------------------------------------------------

// A rendering built in a scratch area: up to this many bytes.
constexpr std::size_t SCRATCH = 1024;

struct Single {
  char bytes[SCRATCH];
  std::size_t length = 0;
  Mode mode = Mode::Text;
  RenderSource source = RenderSource::Fallback;
  const char* package = "";
  const char* package2 = "";
  const char* encoding = "";
  // The table rows whose texts this one is built from (see ResolvedUnit).
  std::uint32_t rows[UNIT_MAX_CODES];
  std::size_t row_count = 0;
  bool ok() const { return source != RenderSource::Fallback; }
  void clear_needs() {
    package = package2 = encoding = "";
    row_count = 0;
  }
  void add_row(std::uint32_t code) {
    for (std::size_t i = 0; i < row_count; ++i) {
      if (rows[i] == code) return;
    }
    if (row_count < UNIT_MAX_CODES) rows[row_count++] = code;
  }
  void add_rows(const Single& other) {
    for (std::size_t i = 0; i < other.row_count; ++i) add_row(other.rows[i]);
  }
  void set(const char* text, std::size_t n, Mode m, RenderSource s) {
    if (n > SCRATCH) n = SCRATCH;
    std::memcpy(bytes, text, n);
    length = n;
    mode = m;
    source = s;
  }
  bool append(const char* text, std::size_t n) {
    if (length + n > SCRATCH) return false;
    std::memcpy(bytes + length, text, n);
    length += n;
    return true;
  }
  bool append(const char* text) { return append(text, length_of(text)); }
};

bool resolve_single(std::uint32_t code, InputMode mode, Single& out, int depth);

// The text of a row of the table, or of the extra rows. A row whose own
// text cannot typeset alone in running text, or prints another glyph
// there, has a default text that does; the table's rule keeps the row.
bool row_text(std::uint32_t code, Single& out) {
  out.row_count = 0;
  const int fixed = find_latex_default(code);
  if (fixed != LATEX_NOT_FOUND) {
    const LatexDefaultText& d = latex_default_texts[fixed];
    out.set(d.text, length_of(d.text), d.mode, RenderSource::Table);
    out.package = d.package;
    out.encoding = d.encoding;
    out.add_row(code);
    return true;
  }
  const int row = latex_fast_find(code);
  if (row != LATEX_NOT_FOUND) {
    out.set(latex_texts[row], LATEX_TEXT_LENGTHS[row], latex_rows[row].mode, RenderSource::Table);
    out.package = "";
    out.encoding = "";
    out.add_row(code);
    return true;
  }
  const int extra = find_latex_extra(code);
  if (extra != LATEX_NOT_FOUND) {
    const LatexExtraRow& r = latex_extra_rows[extra];
    out.set(r.text, length_of(r.text), r.mode, RenderSource::Extra);
    out.package = r.package;
    out.encoding = r.encoding;
    return true;
  }
  return false;
}

// A combining mark with nothing to sit on.
bool standalone_mark(std::uint32_t code, Single& out) {
  const int accent = find_latex_accent(code);
  if (accent >= 0) {
    const LatexAccent& a = latex_accents[accent];
    out.set(a.command, length_of(a.command), Mode::Text, RenderSource::Composition);
    out.append("{}");
    out.package = a.package;
    out.encoding = a.encoding;
    return true;
  }
  if (!row_text(code, out)) return false;
  // A math accent without its argument would take the next token: give it
  // an empty one.
  if (out.mode == Mode::Math && out.length > 0 && out.bytes[out.length - 1] == ' ') {
    out.bytes[out.length - 1] = '{';
    out.append("}");
  }
  return true;
}

const char* font_command(ucd::FontStyle style, std::uint32_t target) {
  using FS = ucd::FontStyle;
  const bool upper = target >= 'A' && target <= 'Z';
  const bool letter = upper || (target >= 'a' && target <= 'z');
  switch (style) {
    case FS::Bold: return R"(\mathbf{)";
    case FS::Italic: return letter ? R"(\mathit{)" : nullptr;
    case FS::BoldItalic: return letter ? R"(\boldsymbol{)" : nullptr;
    case FS::Script: return upper ? R"(\mathcal{)" : nullptr;
    case FS::Fraktur: return letter ? R"(\mathfrak{)" : nullptr;
    case FS::DoubleStruck: return upper ? R"(\mathbb{)" : nullptr;
    case FS::SansSerif: return R"(\mathsf{)";
    case FS::Monospace: return R"(\mathtt{)";
    default: return nullptr;
  }
}

const char* space_text(ucd::SpaceWidth width) {
  using SW = ucd::SpaceWidth;
  switch (width) {
    case SW::EnQuad:
    case SW::En: return R"(\enspace )";
    case SW::EmQuad:
    case SW::Em: return R"(\quad )";
    case SW::ThreePerEm: return R"(\hspace{0.3333em})";
    case SW::FourPerEm: return R"(\hspace{0.25em})";
    case SW::SixPerEm: return R"(\hspace{0.1667em})";
    case SW::Figure: return R"(\hphantom{0})";
    case SW::Punctuation: return R"(\hphantom{,})";
    case SW::Thin: return R"(\,)";
    case SW::Hair: return R"(\hspace{0.1em})";
    case SW::NarrowNoBreak: return R"(\nobreak\,)";
    case SW::MediumMath: return R"(\hspace{0.2222em})";
  }
  return nullptr;
}

// Whether a text is built from a row of a script that pdfLaTeX cannot set
// with Debian's TeX Live (Armenian: armtex and its fonts are not in it;
// Georgian): inkmorph.sty prints such rows as boxes with their own code
// points, so a ligature or decomposition written through them would
// print the code points of other characters. The character then goes to
// the fallback, which names its own.
bool borrows_unset_script(const Single& text) {
  for (std::size_t i = 0; i < text.row_count; ++i) {
    const std::uint32_t c = text.rows[i];
    if ((c >= 0x0530 && c <= 0x058F) || (c >= 0x10A0 && c <= 0x10FF) || (c >= 0x1C90 && c <= 0x1CBF) ||
        (c >= 0x2D00 && c <= 0x2D2F)) {
      return true;
    }
  }
  return false;
}

bool compatibility(std::uint32_t code, InputMode mode, Single& out, int depth) {
  const ucd::CompatForm form = ucd::compatibility_form(code);
  if (form.kind == ucd::CompatKind::None) return false;
  out.clear_needs();
  if (form.kind == ucd::CompatKind::Space) {
    const char* text = space_text(form.space_width());
    if (text == nullptr) return false;
    out.set(text, length_of(text), Mode::Text, RenderSource::Compatibility);
    return true;
  }
  if (form.kind == ucd::CompatKind::Font) {
    if (form.count != 1) return false;
    const char* command = font_command(form.font_style(), form.targets[0]);
    if (command == nullptr || !is_ascii_alnum(form.targets[0])) return false;
    out.set(command, length_of(command), Mode::Math, RenderSource::Compatibility);
    const char letter[2] = {static_cast<char>(form.targets[0]), '}'};
    out.append(letter, 2);
    return true;
  }
  // Raised, lowered, ligature: the target characters' own texts.
  Single part[4];
  if (form.count == 0 || form.count > 4) return false;
  bool any_math = false;
  for (std::size_t i = 0; i < form.count; ++i) {
    if (!resolve_single(form.targets[i], mode == InputMode::Latex ? InputMode::Text : mode, part[i], depth + 1))
      return false;
    if (part[i].length == 0) return false;
    any_math = any_math || part[i].mode == Mode::Math;
  }
  if (form.kind == ucd::CompatKind::Ligature) {
    if (any_math) return false;
    out.set("", 0, Mode::Text, RenderSource::Compatibility);
  } else {
    // In math, a text-mode target must read the same there: letters and
    // digits only.
    if (any_math) {
      for (std::size_t i = 0; i < form.count; ++i) {
        if (part[i].mode == Mode::Text && !is_ascii_alnum(form.targets[i])) return false;
      }
    }
    const bool super = form.kind == ucd::CompatKind::Super;
    const char* open = any_math ? (super ? "^{" : "_{") : (super ? R"(\textsuperscript{)" : R"(\textsubscript{)");
    out.set(open, length_of(open), any_math ? Mode::Math : Mode::Text, RenderSource::Compatibility);
  }
  // The form needs what its targets' texts need: their packages, font
  // encodings and rows.
  for (std::size_t i = 0; i < form.count; ++i) {
    if (!out.append(part[i].bytes, part[i].length)) return false;
    if (*part[i].package != '\0') {
      if (*out.package == '\0' || std::strcmp(out.package, part[i].package) == 0) {
        out.package = part[i].package;
      } else {
        out.package2 = part[i].package;
      }
    }
    if (*part[i].package2 != '\0') out.package2 = part[i].package2;
    if (*part[i].encoding != '\0') out.encoding = part[i].encoding;
    out.add_rows(part[i]);
  }
  if (borrows_unset_script(out)) return false;
  if (form.kind != ucd::CompatKind::Ligature && !out.append("}")) return false;
  return true;
}

bool resolve_cluster_text(const std::uint32_t* codes, std::size_t count, InputMode mode, Single& out,
                          int depth);

bool resolve_single(std::uint32_t code, InputMode mode, Single& out, int depth) {
  out.clear_needs();
  if (code < 0x80) {
    if (mode == InputMode::Latex) {
      const char byte = static_cast<char>(code);
      out.set(&byte, 1, Mode::Text, RenderSource::Table);
      return true;
    }
    if (is_unprintable_control(code)) {
      out.source = RenderSource::Fallback;
      return false;
    }
    const Text t = text_mode_ascii(code);
    if (t.found) {
      out.set(t.bytes, t.length, t.mode, RenderSource::Table);
      return true;
    }
    if (!row_text(code, out)) {
      const char byte = static_cast<char>(code);
      out.set(&byte, 1, Mode::Text, RenderSource::Table);
    }
    return true;
  }
  if (ucd::is_combining_mark(code)) {
    if (standalone_mark(code, out)) return true;
    out.source = RenderSource::Fallback;
    return false;
  }
  if (row_text(code, out)) return true;
  if (depth < 3) {
    std::uint32_t parts[ucd::MAX_DECOMPOSITION];
    const std::size_t n = ucd::canonical_decomposition(code, parts, ucd::MAX_DECOMPOSITION);
    if (n > 0 && n <= ucd::MAX_DECOMPOSITION && resolve_cluster_text(parts, n, mode, out, depth + 1) &&
        !borrows_unset_script(out)) {
      out.source = RenderSource::Decomposition;
      return true;
    }
    if (compatibility(code, mode, out, depth)) return true;
  }
  if (ucd::is_dropped_format_char(code)) {
    out.set("", 0, Mode::Text, RenderSource::Dropped);
    return true;
  }
  out.source = RenderSource::Fallback;
  return false;
}

// Whether marks may sit on this base: a letter or other visible non-ASCII
// character written in text mode, not a space.
bool takes_accents(std::uint32_t base, const Single& text) {
  if (text.mode != Mode::Text || text.length == 0) return false;
  if (base < 0x80) return is_ascii_alnum(base);
  if (base == 0x00A0 || ucd::compatibility_form(base).kind == ucd::CompatKind::Space) return false;
  return !ucd::is_combining_mark(base);
}

// Wraps out's text in an accent command: command{text}.
bool wrap_accent(Single& out, const char* command) {
  char inner[SCRATCH];
  std::size_t n = out.length;
  std::memcpy(inner, out.bytes, n);
  const std::size_t command_length = length_of(command);
  if (command_length + n + 2 > SCRATCH) return false;
  out.length = 0;
  out.append(command, command_length);
  out.append("{");
  out.append(inner, n);
  out.append("}");
  return true;
}

// Whether a letter's text is a glyph of T4, the African Latin encoding
// (\m{z} for ʒ, \B{d}, \tsh): a T1 accent, TeX's \accent in the current
// T1 font, is set beside such a glyph, not over it.
bool in_other_encoding(const Single& text) {
  const char* t = text.bytes;
  const std::size_t n = text.length;
  if (n >= 3 && t[0] == '\\' && (t[1] == 'm' || t[1] == 'M' || t[1] == 'B') && t[2] == '{') return true;
  return n >= 4 && (std::memcmp(t, R"(\tsh)", 4) == 0 || std::memcmp(t, R"(\TSH)", 4) == 0) &&
         (n == 4 || !((t[4] >= 'a' && t[4] <= 'z') || (t[4] >= 'A' && t[4] <= 'Z')));
}

// Whether accent{text} would be taken by one of inkmorph.sty's T1
// composites of the Greek dialytika (\"\~, \"', \"`: a dialytika with
// perispomeni, oxia or varia run together before the letter that follows).
// LaTeX matches a composite on the first token of the accent's argument
// alone and drops the rest, so \"{\~o} would lose its o and read the
// letter after it wherever Greek is loaded; tipa's stacked accent has no
// composites.
bool takes_greek_composite(const char* command, const Single& text) {
  if (std::strcmp(command, R"(\")") != 0 || text.length == 0) return false;
  return text.bytes[0] == '\'' || text.bytes[0] == '`' ||
         (text.length >= 2 && text.bytes[0] == '\\' && text.bytes[1] == '~');
}

// One base and its marks, as one text in text mode; false when some mark
// cannot be put on the base as an accent (the caller then writes the marks
// on their own).
bool resolve_cluster_text(const std::uint32_t* codes, std::size_t count, InputMode mode, Single& out,
                          int depth) {
  if (count == 1) return resolve_single(codes[0], mode, out, depth);
  std::uint32_t seq[ucd::cluster_capacity(UNIT_MAX_MARKS)];
  const std::size_t n = ucd::compose_cluster(codes[0], codes + 1, count - 1, seq, sizeof seq / sizeof seq[0]);
  if (n == 0) return false;
  // The composite and the marks left over.
  std::uint32_t base = seq[0];
  std::uint32_t marks[ucd::cluster_capacity(UNIT_MAX_MARKS)];
  std::size_t mark_count = 0;
  for (std::size_t i = 1; i < n; ++i) marks[mark_count++] = seq[i];
  RenderSource source = RenderSource::Composition;

  Single base_text;
  if (!(base >= 0x80 && row_text(base, base_text))) {
    // No row for the composite: the longest composed prefix of its
    // decomposition that has one.
    std::uint32_t full[ucd::MAX_DECOMPOSITION];
    std::size_t k = ucd::canonical_decomposition(base, full, ucd::MAX_DECOMPOSITION);
    if (k == 0) {
      full[0] = base;
      k = 1;
    }
    std::size_t prefix = k;
    bool found = false;
    for (; prefix >= 2; --prefix) {
      std::uint32_t part[ucd::cluster_capacity(ucd::MAX_DECOMPOSITION)];
      const std::size_t m = ucd::compose_cluster(full[0], full + 1, prefix - 1, part, sizeof part / sizeof part[0]);
      if (m == 1 && part[0] >= 0x80 && row_text(part[0], base_text)) {
        // Where the next mark pairs with the prefix's last in one tipa
        // accent, the pair is written instead.
        if (prefix < k && paired_accent(full[prefix - 1], full[prefix]) != nullptr) continue;
        found = true;
        base = part[0];
        break;
      }
    }
    if (!found) {
      prefix = 1;
      base = full[0];
      if (!resolve_single(base, mode, base_text, depth + 1)) return false;
      source = RenderSource::Decomposition;
    }
    if (prefix < k) source = RenderSource::Decomposition;
    std::uint32_t rest[ucd::cluster_capacity(UNIT_MAX_MARKS)];
    std::size_t r = 0;
    for (std::size_t i = prefix; i < k; ++i) rest[r++] = full[i];
    for (std::size_t i = 0; i < mark_count; ++i) rest[r++] = marks[i];
    std::memcpy(marks, rest, r * sizeof rest[0]);
    mark_count = r;
  }
  if (mark_count > 0 && !takes_accents(base, base_text)) return false;
  out = base_text;
  out.source = source;
  bool first = true;
  // Whether out is one glyph of the font, on which TeX's \accent stacks:
  // a letter without a decomposition (or with one that the font has as
  // a glyph) and, after one mark, the T1 glyph of the pair.
  std::uint32_t no_decomposition[ucd::MAX_DECOMPOSITION];
  bool one_glyph = (base < 0x80 || is_t1_composite(base) ||
                    ucd::canonical_decomposition(base, no_decomposition, ucd::MAX_DECOMPOSITION) == 0) &&
                   !in_other_encoding(base_text);
  std::uint32_t glyph = base;
  for (std::size_t i = 0; i < mark_count; ++i) {
    const std::uint32_t mark = marks[i];
    const char* command = nullptr;
    const char* package = "";
    const char* encoding = "";
    bool above = false;
    if (i + 1 < mark_count && (command = paired_accent(mark, marks[i + 1])) != nullptr) {
      package = "tipa";
      above = true;
      one_glyph = false;
      ++i;
    } else {
      const int accent = find_latex_accent(mark);
      if (accent < 0) {
        // A mark with a text row of its own (Hebrew points, Thai vowels)
        // follows the base as that text.
        Single row;
        if (row_text(mark, row) && row.mode == Mode::Text) {
          if (!out.append(row.bytes, row.length)) return false;
          if (*row.package != '\0') out.package2 = row.package;
          if (*row.encoding != '\0') out.encoding = row.encoding;
          out.add_rows(row);
          first = false;
          continue;
        }
        return false;
      }
      command = latex_accents[accent].command;
      package = latex_accents[accent].package;
      encoding = latex_accents[accent].encoding;
      above = latex_accents[accent].place == AccentPlace::Above;
      const char* stacked = nullptr;
      if ((!one_glyph || takes_greek_composite(command, out)) && (stacked = stacked_accent(mark)) != nullptr) {
        command = stacked;
        package = "tipa";
      }
    }
    // What the font holds after this mark: one glyph only where the pair
    // of a glyph and this mark is a T1 glyph itself.
    if (one_glyph) {
      const std::uint32_t pair = ucd::compose_pair(glyph, mark);
      one_glyph = pair != 0 && is_t1_composite(pair);
      glyph = pair;
    }
    if (first && above && out.length == 1 && (out.bytes[0] == 'i' || out.bytes[0] == 'j')) {
      const char dotless[2] = {'\\', out.bytes[0]};
      out.length = 0;
      out.append(dotless, 2);
    }
    if (!wrap_accent(out, command)) return false;
    if (*package != '\0') {
      if (*out.package == '\0' || std::strcmp(out.package, package) == 0) {
        out.package = package;
      } else {
        out.package2 = package;
      }
    }
    if (*encoding != '\0') out.encoding = encoding;
    first = false;
  }
  if (source == RenderSource::Composition && mark_count > 0) source = RenderSource::Decomposition;
  out.source = source;
  return true;
}

void write_fallback(Builder& b, std::uint32_t code, std::size_t index) {
  switch (b.fallback) {
    case Fallback::Placeholder: {
      char text[32];
      b.put(text, placeholder_text(code, text), Mode::Text);
      break;
    }
    case Fallback::Keep: {
      char bytes[4];
      const std::size_t n = utf8_encode(code, bytes);
      b.put(bytes, n, Mode::Text);
      break;
    }
    case Fallback::Drop: break;
    case Fallback::Error:
      if (!b.unit.unmapped) {
        b.unit.unmapped = true;
        b.unit.unmapped_index = index;
      }
      break;
  }
}

void put_single(Builder& b, const Single& s) {
  b.put(s.bytes, s.length, s.mode);
  b.need_package(s.package);
  b.need_package(s.package2);
  b.need_encoding(s.encoding);
  for (std::size_t i = 0; i < s.row_count; ++i) {
    bool known = false;
    for (std::size_t k = 0; k < b.unit.row_count && !known; ++k) known = b.unit.rows[k] == s.rows[i];
    if (!known && b.unit.row_count < UNIT_MAX_CODES) b.unit.rows[b.unit.row_count++] = s.rows[i];
  }
}

}  // namespace

const char* render_source_name(RenderSource source) noexcept {
  switch (source) {
    case RenderSource::Table: return "table";
    case RenderSource::Composition: return "composition";
    case RenderSource::Decomposition: return "decomposition";
    case RenderSource::Compatibility: return "compatibility";
    case RenderSource::Extra: return "extra";
    case RenderSource::Dropped: return "dropped";
    case RenderSource::Fallback: return "fallback";
  }
  return "fallback";
}

std::size_t placeholder_text(std::uint32_t code, char* out) noexcept {
  static const char HEX[] = "0123456789ABCDEF";
  const char prefix[] = R"(\inkmorphunmapped{)";
  std::size_t n = sizeof prefix - 1;
  std::memcpy(out, prefix, n);
  int digits = 4;
  while (digits < 6 && (code >> (4 * digits)) != 0) ++digits;
  for (int d = digits - 1; d >= 0; --d) out[n++] = HEX[(code >> (4 * d)) & 0xF];
  out[n++] = '}';
  return n;
}

bool breaks_ligature(unsigned char first, unsigned char second) noexcept {
  switch (second) {
    case '-': return first == '-';
    case ',': return first == ',';
    case '`': return first == '`' || first == '!' || first == '?';
    case '\'': return first == '\'';
    case '<': return first == '<';
    case '>': return first == '>';
    default: return false;
  }
}

void resolve_unit(const std::uint32_t* codes, std::size_t count, InputMode mode, Fallback fallback,
                  ResolvedUnit& unit) noexcept {
  unit.clear();
  Builder b{unit, fallback};
  if (count > UNIT_MAX_CODES) count = UNIT_MAX_CODES;

  Single whole;
  if (count > 1 && resolve_cluster_text(codes, count, mode, whole, 0)) {
    put_single(b, whole);
    unit.source = whole.source;
    return;
  }
  // The base on its own, then each mark on its own.
  for (std::size_t i = 0; i < count; ++i) {
    Single one;
    const bool ok = i == 0 ? resolve_single(codes[0], mode, one, 0)
                           : standalone_mark(codes[i], one);
    if (i == 0) unit.source = ok ? one.source : RenderSource::Fallback;
    if (ok) {
      put_single(b, one);
    } else {
      write_fallback(b, codes[i], i);
      if (unit.unmapped) return;
    }
  }
}
