#include "core/requirements/text_needs.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/convert/rendering.h"
#include "core/convert/rtl_runs.h"
#include "core/convert/stream_converter.h"
#include "core/requirements/script_context.h"
#include "core/requirements/support_commands.h"
#include "core/requirements/support_encodings.h"
#include "core/requirements/unicode_preamble.h"
#include "core/table/fast_lookup.h"
#include "core/table/latex_table.h"

namespace {

// The packages that the compile check loads for every row.
constexpr const char* base_packages[] = {"textcomp", "amsmath", "amssymb", "mathtools"};
// Packages that a script context names but inkmorph.sty replaces in a
// document (its own definitions, or boxes for a script without a font).
constexpr const char* replaced_packages[] = {"textalpha", "armtex", "kpfonts", "fdsymbol"};
constexpr const char* FONTENC_T1 = "\\usepackage[T1]{fontenc}";
constexpr const char* SUPPORT_LINE = "\\usepackage{inkmorph}";
// What inkmorph.sty's \inkmorphchar spans are drawn with.
constexpr const char* ACTUALTEXT_LINE = "\\usepackage{accsupp}";

bool writes_span(const std::string& text) { return text.find("\\inkmorphchar{") != std::string::npos; }

template <std::size_t N>
bool among(const std::string& name, const char* const (&names)[N]) {
  for (const char* n : names) {
    if (name == n) return true;
  }
  return false;
}

bool contains(const LocalVector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

void add_unique(LocalVector<std::string>& to, const std::string& name) {
  if (!contains(to, name)) to.push_back(name);
}

// The pieces of a list separated by commas (and, with `space`, one optional
// space after each), the empty piece after a final comma left out.
LocalVector<std::string> split_list(const std::string& list, bool space) {
  LocalVector<std::string> out;
  std::size_t start = 0;
  while (start < list.size()) {
    const std::size_t comma = list.find(',', start);
    if (comma == std::string::npos) {
      out.push_back(list.substr(start));
      break;
    }
    out.push_back(list.substr(start, comma - start));
    start = comma + 1;
    if (space && start < list.size() && list[start] == ' ') ++start;
  }
  return out;
}

// The encoding current after fontenc loads a list: its last.
std::string current_encoding(const char* fontenc) {
  const char* last = std::strrchr(fontenc, ',');
  return last == nullptr ? fontenc : last + 1;
}

// Whether a control word of the text is one that inkmorph.sty defines.
bool uses_support_command(const char* text) {
  for (const char* p = text; *p != '\0';) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (*p == '\\' && letter(p[1])) {
      const char* start = p + 1;
      const char* end = start;
      while (letter(*end)) ++end;
      const std::size_t length = static_cast<std::size_t>(end - start);
      for (const char* command : support_commands) {
        if (std::strlen(command) == length && std::memcmp(command, start, length) == 0) return true;
      }
      p = end;
    } else {
      ++p;
    }
  }
  return false;
}

RowNeeds compute_row_needs(int row) {
  const LatexRow& r = latex_rows[row];
  const LocalVector<std::string> named = split_list(r.packages, false);
  const RowContext context = row_context(latex_block_name(row), r.text, named);
  RowNeeds needs;
  needs.encoding = context.encoding;
  for (const std::string& p : context.packages) {
    if (!among(p, replaced_packages)) add_unique(needs.packages, p);
  }
  for (const std::string& p : named) {
    if (among(p, base_packages)) add_unique(needs.packages, p);
  }
  const std::string name = script_contexts[context.context].name;
  needs.support = name != "latin" || uses_support_command(r.text);
  // LaTeX's default encoding draws \_ as a rule, with no text to copy.
  needs.t1 = (r.mode == Mode::Text && (r.code >= 128 || std::strcmp(r.text, "\\_") == 0) &&
              !among(name, placeholder_contexts)) ||
             is_support_encoding(needs.encoding);
  return needs;
}

std::string package_line(const std::string& name) { return "\\usepackage{" + name + "}"; }

}  // namespace

LocalVector<std::string> split_names(const char* list, bool allow_space_after_comma) {
  LocalVector<std::string> out;
  for (const std::string& name : split_list(list, allow_space_after_comma)) add_unique(out, name);
  return out;
}

bool is_support_encoding(const std::string& name) noexcept { return among(name, support_encodings); }

RowContext row_context(const char* block, const char* text, const LocalVector<std::string>& named) {
  RowContext out;
  out.context = script_context_of(block, text);
  const ScriptContext& c = script_contexts[out.context];
  out.encoding = current_encoding(c.fontenc);
  if (c.package[0] != '\0') out.packages.emplace_back(c.package);
  LocalVector<std::string> own;
  for (const std::string& p : named) {
    if (!among(p, base_packages)) add_unique(own, p);
  }
  out.packages.insert(out.packages.end(), own.begin(), own.end());
  return out;
}

const RowNeeds& row_needs(int row) {
  // Computed once, on first use (thread-safe initialisation).
  static const LocalVector<RowNeeds> all = [] {
    LocalVector<RowNeeds> rows;
    rows.reserve(LATEX_TABLE_SIZE);
    for (int i = 0; i < LATEX_TABLE_SIZE; ++i) rows.push_back(compute_row_needs(i));
    return rows;
  }();
  return all[static_cast<std::size_t>(row)];
}

Rendering render_alone(std::uint32_t code, ConversionRules rules) {
  rules.spaces = SpaceStyle::Bare;
  rules.fallback = Fallback::Placeholder;
  Rendering out;
  out.code = code;
  unsigned char bytes[4];
  std::size_t length = 0;
  if (code < 0x80) {
    bytes[length++] = static_cast<unsigned char>(code);
  } else if (code < 0x800) {
    bytes[length++] = static_cast<unsigned char>(0xC0 | (code >> 6));
    bytes[length++] = static_cast<unsigned char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    bytes[length++] = static_cast<unsigned char>(0xE0 | (code >> 12));
    bytes[length++] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
    bytes[length++] = static_cast<unsigned char>(0x80 | (code & 0x3F));
  } else {
    bytes[length++] = static_cast<unsigned char>(0xF0 | (code >> 18));
    bytes[length++] = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
    bytes[length++] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
    bytes[length++] = static_cast<unsigned char>(0x80 | (code & 0x3F));
  }
  LocalVector<char> buffer(CONVERTER_MIN_ROOM * 2);
  ConverterState state(rules);
  // The character's own text, without the marks of a right-to-left run.
  const StepResult step = convert_step_direct(state, bytes, length, buffer.data(), buffer.size(), true);
  out.converted = step.status == StepStatus::Done;
  out.text.assign(buffer.data(), out.converted ? step.produced : 0);
  out.non_ascii = state.wrote_non_ascii;

  if (rules.from == InputMode::Table) {
    const int row = latex_fast_find(code);
    out.source = row == LATEX_NOT_FOUND ? "fallback" : "table";
    out.math = row != LATEX_NOT_FOUND && latex_is_math(row);
    return out;
  }
  auto unit = std::make_unique<ResolvedUnit>();
  resolve_unit(&code, 1, rules.from, rules.fallback, *unit);
  out.source = render_source_name(unit->source);
  for (std::size_t k = 0; k < unit->piece_count; ++k) out.math = out.math || unit->pieces[k].mode == Mode::Math;
  for (std::size_t k = 0; k < unit->package_count; ++k) out.packages += (k ? ", " : "") + std::string(unit->packages[k]);
  for (std::size_t k = 0; k < unit->encoding_count; ++k) {
    out.encodings += (k ? ", " : "") + std::string(unit->encodings[k]);
  }
  for (std::size_t k = 0; k < unit->row_count; ++k) {
    if (unit->rows[k] != code) out.rows.push_back(unit->rows[k]);
  }
  return out;
}

RenderingNeeds rendering_needs(const char* text, const char* packages, const char* encodings,
                               const LocalVector<std::uint32_t>& rows) {
  RenderingNeeds out;
  // The package column, or where it is empty the font encoding of a script
  // command in the text (\CYRSCHWA needs T2A, the hook accent \h T5), or
  // the package of a math alphabet that the kernel lacks.
  const std::string encoding = current_encoding(script_contexts[rendering_context_of(text)].fontenc);
  std::string own = packages[0] != '\0' || encoding == "T1" ? std::string(packages) : encoding;
  if (own.empty()) own = math_alphabet_package(text);
  LocalVector<std::string> all = split_names(own.c_str(), true);
  for (const std::string& e : split_list(encodings, true)) add_unique(all, e);
  // What the table rows that the text is built from need (the Greek letter
  // of a superscript beta needs LGR, the Cyrillic base of a decomposition X2).
  LocalVector<std::string> borrowed_encodings, borrowed_packages;
  for (const std::uint32_t code : rows) {
    const int row = find_latex(code);
    if (row == LATEX_NOT_FOUND) continue;
    const RowNeeds& needs = row_needs(row);
    out.t1 = out.t1 || needs.t1;
    out.support = out.support || needs.support;
    if (is_support_encoding(needs.encoding)) borrowed_encodings.push_back(needs.encoding);
    borrowed_packages.insert(borrowed_packages.end(), needs.packages.begin(), needs.packages.end());
  }
  for (const std::string& e : borrowed_encodings) add_unique(all, e);
  for (const std::string& p : borrowed_packages) add_unique(all, p);
  // A command of the support package's own (\inkmorphfi) needs it.
  out.support = out.support || uses_support_command(text);
  for (const std::string& name : all) {
    if (name.empty() || name == "T1") continue;
    if (!out.needs.empty()) out.needs += ',';
    out.needs += name;
  }
  return out;
}

PreambleNeeds text_requirements(const std::uint32_t* codes, std::size_t count, bool stacked,
                                   ConversionRules rules) {
  if (rules.engine != Engine::PdfLatex) return unicode_requirements(codes, count, rules);
  rules.math = MathStyle::EnsureMath;
  const bool table_rule = rules.from == InputMode::Table;
  PreambleNeeds out;

  LocalVector<int> table_rows;
  LocalVector<std::uint32_t> beyond;
  for (std::size_t i = 0; i < count; ++i) {
    const int row = find_latex(codes[i]);
    if (row != LATEX_NOT_FOUND) {
      table_rows.push_back(row);
    } else if (!table_rule && codes[i] > 0x7F) {
      beyond.push_back(codes[i]);
    }
  }
  std::sort(table_rows.begin(), table_rows.end());

  bool any_t1 = false, any_support = false;
  LocalVector<std::string> encodings_used, packages;
  for (const int row : table_rows) {
    const RowNeeds& needs = row_needs(row);
    any_t1 = any_t1 || needs.t1;
    any_support = any_support || needs.support;
    encodings_used.push_back(needs.encoding);
    for (const std::string& p : needs.packages) add_unique(packages, p);
  }

  // Characters beyond the table: the needs of their renderings, and tipa
  // where the text holds two combining marks in a row, since a letter with
  // two marks above and no composed row takes one of tipa's paired accents.
  // Under the table's own rule such characters pass as they are.
  struct Shown {
    Rendering rendering;
    RenderingNeeds needs;
    LocalVector<std::string> names;
  };
  LocalVector<Shown> shown;
  LocalVector<std::string> beyond_packages, beyond_encodings;
  if (!table_rule) {
    LocalVector<std::string> needed;
    for (const std::uint32_t code : beyond) {
      Shown s;
      s.rendering = render_alone(code, rules);
      s.needs = rendering_needs(s.rendering.text.c_str(), s.rendering.packages.c_str(),
                                s.rendering.encodings.c_str(), s.rendering.rows);
      s.names = split_list(s.needs.needs, false);
      for (const std::string& n : s.names) add_unique(needed, n);
      if (std::strcmp(s.rendering.source, "dropped") != 0) shown.push_back(std::move(s));
    }
    for (const std::string& n : needed) {
      if (is_support_encoding(n)) beyond_encodings.push_back(n); else beyond_packages.push_back(n);
    }
    if (stacked) add_unique(beyond_packages, "tipa");
  }
  for (const std::string& p : beyond_packages) add_unique(packages, p);
  encodings_used.insert(encodings_used.end(), beyond_encodings.begin(), beyond_encodings.end());

  // The default texts of table rows (written where a row's own text cannot
  // typeset alone or prints another glyph): their packages and encodings.
  // Characters drawn in a span need inkmorph.sty and accsupp.
  bool spans = false;
  if (!table_rule) {
    LocalVector<std::string> default_packages;
    for (const int row : table_rows) {
      const Rendering r = render_alone(latex_codes[row], rules);
      any_support = any_support || uses_support_command(r.text.c_str());
      spans = spans || writes_span(r.text);
      for (const std::string& p : split_list(r.packages, false)) {
        if (!among(p, replaced_packages)) add_unique(default_packages, p);
      }
      for (const std::string& e : split_list(r.encodings, false)) encodings_used.push_back(e);
    }
    for (const std::string& p : default_packages) add_unique(packages, p);
  }

  // Letters and signs beyond the table are T1 text (\textcommabelow and the
  // like); compatibility forms (\textsubscript, spaces) and the placeholder
  // typeset in any encoding, unless a table row they are built from needs
  // T1 (a raised \ng). A rendering that writes a command of a script's
  // encoding, or that is built from a row that needs inkmorph.sty, needs
  // inkmorph.sty too.
  bool beyond_t1 = false;
  LocalVector<bool> encoded(shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const Shown& s = shown[i];
    const std::string source = s.rendering.source;
    beyond_t1 = beyond_t1 || (!s.rendering.math && source != "fallback" && source != "compatibility") || s.needs.t1;
    out.placeholder = out.placeholder || source == "fallback";
    bool names_encoding = false;
    for (const std::string& n : s.names) names_encoding = names_encoding || is_support_encoding(n);
    encoded[i] = names_encoding || s.needs.support;
    any_support = any_support || encoded[i];
    spans = spans || writes_span(s.rendering.text);
  }
  out.support = any_support || out.placeholder || spans;
  // The converter marks right-to-left runs with the package's commands.
  if (!table_rule) {
    for (std::size_t i = 0; i < count && !out.support; ++i) out.support = opens_rtl_run(codes[i]);
  }

  std::string fontenc;
  const bool has_fontenc = any_t1 || beyond_t1 || !beyond_encodings.empty();
  if (has_fontenc) {
    fontenc = "\\usepackage[";
    for (const char* e : support_encodings) {
      if (contains(encodings_used, e)) fontenc += std::string(e) + ",";
    }
    fontenc += "T1]{fontenc}";
    out.lines.push_back(fontenc);
  }
  // athnum works only beside babel's Greek.
  if (contains(packages, "athnum")) out.lines.emplace_back("\\usepackage[greek,english]{babel}");
  for (const std::string& p : packages) out.lines.push_back(package_line(p));
  if (spans) out.lines.emplace_back(ACTUALTEXT_LINE);
  if (out.support) out.lines.emplace_back(SUPPORT_LINE);

  // The first line that each character needs.
  for (const int row : table_rows) {
    const RowNeeds& needs = row_needs(row);
    CharacterNeed c{latex_codes[row], latex_texts[row], false, "table", latex_is_math(row), "", false, true, needs.encoding};
    for (const char* p = latex_texts[row]; *p != '\0'; ++p) c.non_ascii = c.non_ascii || (*p & 0x80) != 0;
    if (!needs.packages.empty()) {
      c.first_line = package_line(needs.packages[0]);
    } else if (needs.t1) {
      c.first_line = is_support_encoding(needs.encoding) ? fontenc : FONTENC_T1;
    } else if (needs.support) {
      c.first_line = SUPPORT_LINE;
    }
    c.has_first_line = !c.first_line.empty();
    out.characters.push_back(std::move(c));
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const Shown& s = shown[i];
    CharacterNeed c{s.rendering.code, s.rendering.text, s.rendering.non_ascii, s.rendering.source, s.rendering.math, "", false,
                    encoded[i], ""};
    const std::string first = s.names.empty() ? "" : s.names[0];
    if (is_support_encoding(first)) {
      c.first_line = fontenc;
    } else if (!first.empty()) {
      c.first_line = package_line(first);
    } else if (std::strcmp(s.rendering.source, "fallback") == 0) {
      c.first_line = SUPPORT_LINE;
    } else if (!s.rendering.math) {
      c.first_line = FONTENC_T1;
    }
    c.has_first_line = !c.first_line.empty();
    if (encoded[i]) {
      for (const std::string& n : s.names) {
        if (is_support_encoding(n)) {
          c.support_encoding = n;
          break;
        }
      }
    }
    out.characters.push_back(std::move(c));
  }
  return out;
}
