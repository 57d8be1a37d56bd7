#include "core/requirements/unicode_preamble.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/convert/unicode_rendering.h"
#include "core/requirements/font_choice.h"
#include "core/unicode/unicode_data.h"

namespace {

// The parts joined, by appends (operator+ on strings would instantiate a
// standard template that the library would export).
template <class... Parts>
std::string cat(const Parts&... parts) {
  std::string out;
  (out.append(parts), ...);
  return out;
}

// The placeholder of a character that no font covers, as the support
// package defines it, without loading that package.
constexpr char PLACEHOLDER_LINE[] = R"(\providecommand*\inkmorphunmapped[1]{\fbox{\footnotesize U+#1}})";
constexpr char MATH_LINES[] = R"(\usepackage{unicode-math})";

std::string math_font_line() { return cat(R"(\setmathfont{)", COVERAGE_MATH_FONT.family, "}"); }

// A control sequence name of letters only for the font at `index`.
std::string font_command(std::size_t index) { return cat(R"(\inkmorphfont)", std::string(1, static_cast<char>('a' + index))); }
std::string class_name(std::size_t index) { return cat(R"(\inkmorphclass)", std::string(1, static_cast<char>('a' + index))); }

std::string hex(std::uint32_t code) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\"%04X", static_cast<unsigned>(code));
  return buffer;
}

// What the text's characters ask for.
struct Present {
  bool font[COVERAGE_FONT_COUNT] = {};
  bool math = false;
  bool placeholder = false;
  bool right_to_left = false;
  // For XeTeX's classes: the covered ranges that hold a character of the
  // text, per font (first, last), each once.
  LocalVector<std::pair<std::uint32_t, std::uint32_t>> ranges[COVERAGE_FONT_COUNT];
};

// The fonts after the main one that babel sets by script under LuaLaTeX.
bool babel_script(std::size_t font) { return *COVERAGE_FONTS[font].babel != '\0'; }

std::string fontspec_options(std::size_t font, bool lua) {
  std::string options;
  if (*COVERAGE_FONTS[font].script != '\0' && !lua) options = cat("Script=", COVERAGE_FONTS[font].script);
  if (lua && babel_script(font)) options = "Renderer=HarfBuzz";
  return options.empty() ? options : cat("[", options, "]");
}

constexpr const char* RTL_LINES[] = {
    R"(\TeXXeTstate=1)",
    R"(\newif\ifinkmorphrtl)",
    R"(\def\inkmorphrtlopen{\ifinkmorphrtl\else\inkmorphrtltrue)"
    R"(\expandafter\let\expandafter\inkmorphrtlfamily\csname f@family\endcsname\beginR\fi})",
    R"(\def\inkmorphrtlclose{\ifinkmorphrtl\inkmorphrtlfalse\endR\fontfamily{\inkmorphrtlfamily}\selectfont\fi})",
    R"(\def\inkmorphrtlpeek{\futurelet\inkmorphnext\inkmorphrtlcheck})",
    R"(\def\inkmorphrtlcheck{\expandafter\ifx\csname @sptoken\endcsname\inkmorphnext)"
    R"(\expandafter\inkmorphrtlspace\else\inkmorphrtlclose\fi})",
    R"(\def\inkmorphrtlspace{\afterassignment\inkmorphrtlafterspace\let\inkmorphnext= })",
    R"(\def\inkmorphrtlafterspace{\futurelet\inkmorphnext\inkmorphrtlspacecheck})",
    R"(\def\inkmorphrtlspacecheck{\ifx\inkmorphnext\par\inkmorphrtlclose\else)"
    R"(\ifx\inkmorphnext\egroup\inkmorphrtlclose\fi\space\fi})",
    R"(\XeTeXinterchartoks 4095 0 = {\inkmorphrtlclose})",
};

void xetex_lines(const Present& p, LocalVector<std::string>& lines, std::string* first_line) {
  bool classes = false;
  for (std::size_t f = 1; f < COVERAGE_FONT_COUNT; ++f) classes = classes || p.font[f];
  if (!classes) return;
  lines.push_back(R"(\XeTeXinterchartokenstate=1)");
  lines.push_back(R"(\newcount\inkmorphcode)");
  lines.push_back(R"(\def\inkmorphsetclass#1#2#3{\inkmorphcode=#1\relax\loop\XeTeXcharclass\inkmorphcode=#3\relax)"
                  R"(\ifnum\inkmorphcode<#2\advance\inkmorphcode by 1\repeat})");
  if (p.right_to_left) {
    // A right-to-left run is one TeX--XeT segment from its first letter to
    // the first left-to-right letter, across the spaces between its words
    // (so that the words come in right-to-left order), closed before the
    // end of a paragraph or group that it reaches. Its font is switched
    // without a group, the family it interrupted restored at its end.
    for (const char* line : RTL_LINES) lines.push_back(line);
  }
  // Entering a run of another font opens a group with that font; leaving
  // it, to another class or a boundary, closes it.
  const auto open = [](std::size_t f) {
    return cat(COVERAGE_FONTS[f].right_to_left ? R"(\inkmorphrtlopen)" : R"(\begingroup)", font_command(f));
  };
  const auto close = [](std::size_t f) {
    return std::string(COVERAGE_FONTS[f].right_to_left ? R"(\inkmorphrtlclose)" : R"(\endgroup)");
  };
  const auto close_at_boundary = [](std::size_t f) {
    return std::string(COVERAGE_FONTS[f].right_to_left ? R"(\inkmorphrtlpeek)" : R"(\endgroup)");
  };
  for (std::size_t f = 1; f < COVERAGE_FONT_COUNT; ++f) {
    if (!p.font[f]) continue;
    const std::string family_line =
        cat(R"(\newfontfamily)", font_command(f), "{", COVERAGE_FONTS[f].family, "}", fontspec_options(f, false));
    first_line[f] = family_line;
    lines.push_back(family_line);
    lines.push_back(cat(R"(\newXeTeXintercharclass)", class_name(f)));
    for (const auto& range : p.ranges[f]) {
      lines.push_back(cat(R"(\inkmorphsetclass{)", hex(range.first), "}{", hex(range.second), "}{", class_name(f), "}"));
    }
    lines.push_back(cat(R"(\XeTeXinterchartoks 0 )", class_name(f), " = {", open(f), "}"));
    lines.push_back(cat(R"(\XeTeXinterchartoks 4095 )", class_name(f), " = {", open(f), "}"));
    lines.push_back(cat(R"(\XeTeXinterchartoks )", class_name(f), " 0 = {", close(f), "}"));
    lines.push_back(cat(R"(\XeTeXinterchartoks )", class_name(f), " 4095 = {", close_at_boundary(f), "}"));
  }
  for (std::size_t f = 1; f < COVERAGE_FONT_COUNT; ++f) {
    for (std::size_t g = 1; g < COVERAGE_FONT_COUNT; ++g) {
      if (f == g || !p.font[f] || !p.font[g]) continue;
      const bool both_rtl = COVERAGE_FONTS[f].right_to_left && COVERAGE_FONTS[g].right_to_left;
      lines.push_back(cat(R"(\XeTeXinterchartoks )", class_name(f), " ", class_name(g), " = {",
                          both_rtl ? font_command(g) : cat(close(f), open(g)), "}"));
    }
  }
}

// LuaLaTeX: the scripts of a babel language by babel's onchar, the other
// fonts as luaotfload's fallback of the main font.
void luatex_lines(const Present& p, LocalVector<std::string>& lines, std::string* first_line, bool main) {
  bool babel = false;
  std::string fallback;
  for (std::size_t f = 1; f < COVERAGE_FONT_COUNT; ++f) {
    if (!p.font[f]) continue;
    if (babel_script(f)) {
      babel = true;
    } else {
      fallback.append(cat(fallback.empty() ? "" : ", ", "\"", COVERAGE_FONTS[f].family, ":mode=harf;\""));
    }
  }
  if (babel) {
    lines.push_back(p.right_to_left ? R"(\usepackage[bidi=basic]{babel})" : R"(\usepackage{babel})");
    lines.push_back(R"(\babelprovide[import, main]{english})");
  }
  if (!fallback.empty()) {
    lines.push_back(cat(R"(\directlua{luaotfload.add_fallback("inkmorph", {)", fallback, "})}"));
  }
  if (main || !fallback.empty()) {
    const std::string options = fallback.empty() ? "" : "[RawFeature={fallback=inkmorph}]";
    const std::string line = babel ? cat(R"(\babelfont{rm})", options, "{", COVERAGE_FONTS[0].family, "}")
                                   : cat(R"(\setmainfont{)", COVERAGE_FONTS[0].family, "}", options);
    lines.push_back(line);
    first_line[0] = line;
    for (std::size_t f = 1; f < COVERAGE_FONT_COUNT; ++f) {
      if (p.font[f] && !babel_script(f)) first_line[f] = line;
    }
  }
  for (std::size_t f = 1; f < COVERAGE_FONT_COUNT; ++f) {
    if (!p.font[f] || !babel_script(f)) continue;
    const std::string language = COVERAGE_FONTS[f].babel;
    lines.push_back(cat(R"(\babelprovide[import, onchar=ids fonts]{)", language, "}"));
    const std::string font_line =
        cat(R"(\babelfont[)", language, "]{rm}", fontspec_options(f, true), "{", COVERAGE_FONTS[f].family, "}");
    lines.push_back(font_line);
    first_line[f] = font_line;
  }
}

}  // namespace

PreambleNeeds unicode_requirements(const std::uint32_t* codes, std::size_t count, ConversionRules rules) {
  PreambleNeeds out;
  Present p;
  LocalVector<std::uint32_t> shown;
  LocalVector<UnicodePrint> prints;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t code = codes[i];
    if (code < 0x80) continue;
    const UnicodePrint print = ucd::is_dropped_format_char(code) ? UnicodePrint::None : unicode_print_of(code);
    shown.push_back(code);
    prints.push_back(print);
    if (print == UnicodePrint::Math) {
      p.math = true;
    } else if (print == UnicodePrint::Text) {
      const int f = text_font_of(code);
      p.font[f] = true;
      p.right_to_left = p.right_to_left || COVERAGE_FONTS[f].right_to_left;
      std::uint32_t first = 0, last = 0;
      if (f > 0 && text_font_range(code, &first, &last)) {
        auto& ranges = p.ranges[f];
        if (std::find(ranges.begin(), ranges.end(), std::make_pair(first, last)) == ranges.end()) {
          ranges.emplace_back(first, last);
        }
      }
    }
  }
  for (auto& ranges : p.ranges) std::sort(ranges.begin(), ranges.end());

  bool any_font = false;
  for (bool used : p.font) any_font = any_font || used;
  std::string first_line[COVERAGE_FONT_COUNT];
  const bool lua = rules.engine == Engine::LuaLatex;
  if (any_font || p.math) out.lines.push_back(R"(\usepackage{fontspec})");
  if (lua) {
    luatex_lines(p, out.lines, first_line, p.font[0]);
  } else {
    if (p.font[0] || any_font) {
      first_line[0] = cat(R"(\setmainfont{)", COVERAGE_FONTS[0].family, "}");
      out.lines.push_back(first_line[0]);
    }
    xetex_lines(p, out.lines, first_line);
  }
  if (p.math) {
    out.lines.push_back(MATH_LINES);
    out.lines.push_back(math_font_line());
  }

  // Each character: what it is written as, and the line of its font.
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const std::uint32_t code = shown[i];
    CharacterNeed need;
    need.code = code;
    need.for_support = false;
    need.math = prints[i] == UnicodePrint::Math;
    ResolvedUnit unit;
    resolve_unicode_unit(&code, 1, rules.from, Fallback::Placeholder, unit);
    need.latex.assign(unit.text, unit.length);
    need.non_ascii = unit.non_ascii;
    need.source = unit.source == RenderSource::Dropped ? "dropped" : prints[i] == UnicodePrint::None ? "fallback" : "font";
    std::string line;
    if (prints[i] == UnicodePrint::Math) {
      line = MATH_LINES;
    } else if (prints[i] == UnicodePrint::Text) {
      line = first_line[text_font_of(code)];
    } else if (unit.length != 0) {
      line = PLACEHOLDER_LINE;
      p.placeholder = true;
    }
    need.has_first_line = !line.empty();
    need.first_line = line;
    out.characters.push_back(std::move(need));
  }
  if (p.placeholder) {
    out.lines.push_back(PLACEHOLDER_LINE);
    out.placeholder = true;
  }
  return out;
}
