// The names people write for characters, besides the texts the converter
// itself writes (which the reverse table takes from the forward tables):
// letters and symbols of the LaTeX kernel, textcomp and amsmath, the
// accents of LGR and of math mode, the formatting commands whose argument
// is text, the declarations that print nothing, and the commands whose
// argument is read raw. A name the forward tables already give keeps
// their meaning; this list only adds.
//
// Columns: the name without its backslash, what it is, and up to eight
// code points (for Char, the characters; for Accent, the combining mark).
#ifndef INKMORPH_LATEX_NAMES_H
#define INKMORPH_LATEX_NAMES_H

#include <cstdint>

enum class NameKind : std::uint8_t {
  Char,         // prints its characters
  Accent,       // puts its mark on the argument's first character
  Format,       // prints its argument: the command itself vanishes
  Declaration,  // prints nothing, changes no text
  Verbatim,     // prints its argument as written (\url, \path)
  Href,         // \href{url}{text}: the text, decoded
  Verb,         // \verb|...|
  EnsureMath,   // its argument is math
  Placeholder,  // \inkmorphunmapped{XXXX}: the character U+XXXX
  CharSpan,     // \inkmorphchar{HEX}{rendering}: the character U+HEX
  LineBreak,    // \\ and \par
  MathOpen,     // \( and \[
  MathClose,    // \) and \]
};

struct LatexName {
  const char* name;
  NameKind kind;
  std::uint32_t codes[8];
};

namespace latex_name_data {
constexpr NameKind C = NameKind::Char;
constexpr NameKind A = NameKind::Accent;
constexpr NameKind F = NameKind::Format;
constexpr NameKind D = NameKind::Declaration;

inline constexpr LatexName latex_names[] = {
    // Letters.
    {"i", C, {0x0131}}, {"j", C, {0x0237}}, {"aa", C, {0x00E5}}, {"AA", C, {0x00C5}},
    {"ae", C, {0x00E6}}, {"AE", C, {0x00C6}}, {"oe", C, {0x0153}}, {"OE", C, {0x0152}},
    {"o", C, {0x00F8}}, {"O", C, {0x00D8}}, {"ss", C, {0x00DF}}, {"SS", C, {0x1E9E}},
    {"l", C, {0x0142}}, {"L", C, {0x0141}}, {"dh", C, {0x00F0}}, {"DH", C, {0x00D0}},
    {"th", C, {0x00FE}}, {"TH", C, {0x00DE}}, {"dj", C, {0x0111}}, {"DJ", C, {0x0110}},
    {"ng", C, {0x014B}}, {"NG", C, {0x014A}},
    // Symbols of running text.
    {"S", C, {0x00A7}}, {"P", C, {0x00B6}}, {"pounds", C, {0x00A3}}, {"copyright", C, {0x00A9}},
    {"dag", C, {0x2020}}, {"ddag", C, {0x2021}}, {"ldots", C, {0x2026}}, {"dots", C, {0x2026}},
    {"textellipsis", C, {0x2026}}, {"euro", C, {0x20AC}}, {"textbackslash", C, {'\\'}},
    {"textasciitilde", C, {'~'}}, {"textasciicircum", C, {'^'}}, {"textunderscore", C, {'_'}},
    {"textbar", C, {'|'}}, {"textless", C, {'<'}}, {"textgreater", C, {'>'}},
    {"textbraceleft", C, {'{'}}, {"textbraceright", C, {'}'}}, {"textdollar", C, {'$'}},
    {"slash", C, {'/'}}, {"textslash", C, {'/'}}, {"nobreakspace", C, {0x00A0}},
    {"textexclamdown", C, {0x00A1}}, {"textquestiondown", C, {0x00BF}},
    {"guillemetleft", C, {0x00AB}}, {"guillemetright", C, {0x00BB}},
    {"textemdash", C, {0x2014}}, {"textendash", C, {0x2013}}, {"textbullet", C, {0x2022}},
    {"quad", C, {0x2003}}, {"qquad", C, {0x2003, 0x2003}}, {"enspace", C, {0x2002}},
    {"TeX", C, {'T', 'e', 'X'}}, {"LaTeX", C, {'L', 'a', 'T', 'e', 'X'}},
    {"BibTeX", C, {'B', 'i', 'b', 'T', 'e', 'X'}},
    // Math.
    {"alpha", C, {0x03B1}}, {"beta", C, {0x03B2}}, {"gamma", C, {0x03B3}}, {"delta", C, {0x03B4}},
    {"epsilon", C, {0x03F5}}, {"varepsilon", C, {0x03B5}}, {"zeta", C, {0x03B6}}, {"eta", C, {0x03B7}},
    {"theta", C, {0x03B8}}, {"vartheta", C, {0x03D1}}, {"iota", C, {0x03B9}}, {"kappa", C, {0x03BA}},
    {"lambda", C, {0x03BB}}, {"mu", C, {0x03BC}}, {"nu", C, {0x03BD}}, {"xi", C, {0x03BE}},
    {"pi", C, {0x03C0}}, {"varpi", C, {0x03D6}}, {"rho", C, {0x03C1}}, {"varrho", C, {0x03F1}},
    {"sigma", C, {0x03C3}}, {"varsigma", C, {0x03C2}}, {"tau", C, {0x03C4}}, {"upsilon", C, {0x03C5}},
    {"phi", C, {0x03D5}}, {"varphi", C, {0x03C6}}, {"chi", C, {0x03C7}}, {"psi", C, {0x03C8}},
    {"omega", C, {0x03C9}}, {"Gamma", C, {0x0393}}, {"Delta", C, {0x0394}}, {"Theta", C, {0x0398}},
    {"Lambda", C, {0x039B}}, {"Xi", C, {0x039E}}, {"Pi", C, {0x03A0}}, {"Sigma", C, {0x03A3}},
    {"Upsilon", C, {0x03A5}}, {"Phi", C, {0x03A6}}, {"Psi", C, {0x03A8}}, {"Omega", C, {0x03A9}},
    {"le", C, {0x2264}}, {"leq", C, {0x2264}}, {"ge", C, {0x2265}}, {"geq", C, {0x2265}},
    {"ne", C, {0x2260}}, {"neq", C, {0x2260}}, {"times", C, {0x00D7}}, {"div", C, {0x00F7}},
    {"pm", C, {0x00B1}}, {"mp", C, {0x2213}}, {"infty", C, {0x221E}}, {"sum", C, {0x2211}},
    {"prod", C, {0x220F}}, {"int", C, {0x222B}}, {"partial", C, {0x2202}}, {"nabla", C, {0x2207}},
    {"cdot", C, {0x22C5}}, {"cdots", C, {0x22EF}}, {"to", C, {0x2192}}, {"rightarrow", C, {0x2192}},
    {"leftarrow", C, {0x2190}}, {"gets", C, {0x2190}}, {"Rightarrow", C, {0x21D2}}, {"Leftarrow", C, {0x21D0}},
    {"leftrightarrow", C, {0x2194}}, {"in", C, {0x2208}}, {"notin", C, {0x2209}}, {"subset", C, {0x2282}},
    {"subseteq", C, {0x2286}}, {"cup", C, {0x222A}}, {"cap", C, {0x2229}}, {"emptyset", C, {0x2205}},
    {"forall", C, {0x2200}}, {"exists", C, {0x2203}}, {"neg", C, {0x00AC}}, {"lnot", C, {0x00AC}},
    {"wedge", C, {0x2227}}, {"vee", C, {0x2228}}, {"approx", C, {0x2248}}, {"equiv", C, {0x2261}},
    {"sim", C, {0x223C}}, {"propto", C, {0x221D}}, {"ell", C, {0x2113}}, {"hbar", C, {0x210F}},
    {"circ", C, {0x2218}}, {"ast", C, {0x2217}}, {"star", C, {0x22C6}}, {"langle", C, {0x27E8}},
    {"rangle", C, {0x27E9}}, {"mid", C, {0x2223}}, {"prime", C, {0x2032}}, {"colon", C, {':'}},
    {"lbrace", C, {'{'}}, {"rbrace", C, {'}'}}, {"backslash", C, {'\\'}},
    // Spaces.
    {",", C, {0x2009}}, {" ", C, {' '}}, {"&", C, {'&'}}, {"%", C, {'%'}}, {"$", C, {'$'}},
    {"#", C, {'#'}}, {"_", C, {'_'}}, {"{", C, {'{'}}, {"}", C, {'}'}},
    // Accents of math mode and of Greek text.
    {"hat", A, {0x0302}}, {"widehat", A, {0x0302}}, {"bar", A, {0x0304}}, {"overline", A, {0x0305}},
    {"tilde", A, {0x0303}}, {"widetilde", A, {0x0303}}, {"dot", A, {0x0307}}, {"ddot", A, {0x0308}},
    {"vec", A, {0x20D7}}, {"acute", A, {0x0301}}, {"grave", A, {0x0300}}, {"breve", A, {0x0306}},
    {"check", A, {0x030C}}, {"t", A, {0x0361}}, {"<", A, {0x0314}}, {">", A, {0x0313}},
    // Formatting whose argument is the text.
    {"emph", F, {}}, {"textit", F, {}}, {"textbf", F, {}}, {"texttt", F, {}}, {"textrm", F, {}},
    {"textsf", F, {}}, {"textsc", F, {}}, {"textup", F, {}}, {"textsl", F, {}}, {"textmd", F, {}},
    {"textnormal", F, {}}, {"mbox", F, {}}, {"hbox", F, {}}, {"text", F, {}}, {"underline", F, {}},
    {"uline", F, {}}, {"mathrm", F, {}}, {"mathit", F, {}}, {"mathbf", F, {}}, {"mathsf", F, {}},
    {"mathtt", F, {}}, {"mathnormal", F, {}}, {"operatorname", F, {}}, {"inkmorphrtl", F, {}},
    {"inkmorphltr", F, {}}, {"inkmorpharabic", F, {}},
    {"textRL", F, {}}, {"textLR", F, {}}, {"NoCaseChange", F, {}}, {"nocase", F, {}}, {"textnc", F, {}},
    // Declarations and commands that print nothing.
    {"itshape", D, {}}, {"bfseries", D, {}}, {"em", D, {}}, {"it", D, {}}, {"bf", D, {}},
    {"rm", D, {}}, {"sf", D, {}}, {"tt", D, {}}, {"sc", D, {}}, {"sl", D, {}}, {"upshape", D, {}},
    {"mdseries", D, {}}, {"scshape", D, {}}, {"normalfont", D, {}}, {"relax", D, {}},
    {"protect", D, {}}, {"noindent", D, {}}, {"null", D, {}}, {"xspace", D, {}}, {"/", D, {}},
    {"-", D, {}}, {"@", D, {}}, {"displaystyle", D, {}}, {"left", D, {}}, {"right", D, {}},
    // Read raw, and the package's own commands.
    {"url", NameKind::Verbatim, {}}, {"path", NameKind::Verbatim, {}}, {"nolinkurl", NameKind::Verbatim, {}},
    {"href", NameKind::Href, {}}, {"verb", NameKind::Verb, {}}, {"ensuremath", NameKind::EnsureMath, {}},
    {"inkmorphunmapped", NameKind::Placeholder, {}}, {"inkmorphchar", NameKind::CharSpan, {}},
    {"\\", NameKind::LineBreak, {}}, {"par", NameKind::LineBreak, {}}, {"newline", NameKind::LineBreak, {}},
    {"(", NameKind::MathOpen, {}}, {"[", NameKind::MathOpen, {}},
    {")", NameKind::MathClose, {}}, {"]", NameKind::MathClose, {}},
};
}  // namespace latex_name_data

using latex_name_data::latex_names;

#endif
