/*
 * Turns the settings a caller picked by name into one ConversionRules value, and answers questions
 * about which names exist. Names become 1-based indexes through rule_choice_index(), the indexes
 * are gathered in a RuleChoices, and rules_of_choices() checks them all before it reads a table
 * with them. Index 0 means that the caller chose nothing, which is why the tables are read at
 * index - 1. The position of a row is thus part of its meaning: moving one changes the index of
 * its name, and a new first row changes the default.
 */
#include "core/convert/conversion_rules.h"

#include <cstring>

namespace {

// What a choice of `from` sets: the input mode and brace protection, and
// whether the settings left at their defaults take the table's own rule.
struct FromChoice {
  const char* name;
  InputMode mode;
  bool protect_units;
  // True only for "table": settings left alone then come from a default ConversionRules instead of
  // the first row of their own table.
  bool exact;
};

template <class Value>
struct Choice {
  const char* name;
  Value value;
};

// The one list of each argument's choices, the default first.
constexpr FromChoice FROM_CHOICES[] = {
    {"text", InputMode::Text, false, false},
    {"latex", InputMode::Latex, false, false},
    {"table", InputMode::Table, false, true},
    // LaTeX input whose converted units are brace groups, for .bib fields.
    {"bibtex", InputMode::Latex, true, false},
};
constexpr Choice<MathStyle> MATH_CHOICES[] = {
    {"ensuremath", MathStyle::EnsureMath},
    {"bare", MathStyle::Bare},
    {"dollar", MathStyle::Dollar},
};
constexpr Choice<SpaceStyle> SPACES_CHOICES[] = {
    {"keep", SpaceStyle::Keep},
    {"bare", SpaceStyle::Bare},
};
// The first row here differs from the default member of ConversionRules: with `fallback` left
// alone, "text" gives Placeholder and "table" gives Keep.
constexpr Choice<Fallback> FALLBACK_CHOICES[] = {
    {"placeholder", Fallback::Placeholder},
    {"keep", Fallback::Keep},
    {"drop", Fallback::Drop},
    {"error", Fallback::Error},
};
constexpr Choice<Engine> ENGINE_CHOICES[] = {
    {"pdflatex", Engine::PdfLatex},
    {"xelatex", Engine::XeLatex},
    {"lualatex", Engine::LuaLatex},
};
// Whether TeX's quote and dash ligatures form ("tex") or are broken.
constexpr Choice<bool> LIGATURES_CHOICES[] = {
    {"break", false},
    {"tex", true},
};

// Takes the array by reference, so the count comes from its type and follows the table when a row
// is added; a plain pointer does not compile.
template <class T, std::size_t N>
constexpr std::size_t count_of(const T (&)[N]) {
  return N;
}

// The value of a chosen setting: the choice itself, the table's own rule
// (`exact`) or the first choice when it was left alone.
template <class Value, std::size_t N>
Value chosen(const Choice<Value> (&choices)[N], int index, bool exact, Value table_rule) {
  // Only a setting left alone looks at `exact`; an explicit choice wins under "table" too. For
  // math, index 0 gives EnsureMath, or Bare when `exact` is set, and index 3 gives Dollar in both
  // cases.
  if (index == 0) return exact ? table_rule : choices[0].value;
  return choices[index - 1].value;
}

}  // namespace

const char* rule_argument_name(RuleArgument argument) noexcept {
  switch (argument) {
    case RuleArgument::From: return "from";
    case RuleArgument::Math: return "math";
    case RuleArgument::Spaces: return "spaces";
    case RuleArgument::Fallback: return "fallback";
    case RuleArgument::Engine: return "engine";
    case RuleArgument::Ligatures: return "ligatures";
  }
  return "";
}

std::size_t rule_choice_count(RuleArgument argument) noexcept {
  switch (argument) {
    case RuleArgument::From: return count_of(FROM_CHOICES);
    case RuleArgument::Math: return count_of(MATH_CHOICES);
    case RuleArgument::Spaces: return count_of(SPACES_CHOICES);
    case RuleArgument::Fallback: return count_of(FALLBACK_CHOICES);
    case RuleArgument::Engine: return count_of(ENGINE_CHOICES);
    case RuleArgument::Ligatures: return count_of(LIGATURES_CHOICES);
  }
  return 0;
}

const char* rule_choice_name(RuleArgument argument, std::size_t choice) noexcept {
  // This `choice` is 0-based, so the count itself is already out of range, unlike in the 1-based
  // check of rules_of_choices().
  if (choice >= rule_choice_count(argument)) return nullptr;
  switch (argument) {
    case RuleArgument::From: return FROM_CHOICES[choice].name;
    case RuleArgument::Math: return MATH_CHOICES[choice].name;
    case RuleArgument::Spaces: return SPACES_CHOICES[choice].name;
    case RuleArgument::Fallback: return FALLBACK_CHOICES[choice].name;
    case RuleArgument::Engine: return ENGINE_CHOICES[choice].name;
    case RuleArgument::Ligatures: return LIGATURES_CHOICES[choice].name;
  }
  return nullptr;
}

// The comparison is exact, case included, and `name` must not be null because strcmp() reads it.
// The result can be stored in a RuleChoices as it is, but there the 0 of an unknown name would
// read as a setting left alone, so callers have to test for it first.
int rule_choice_index(RuleArgument argument, const char* name) noexcept {
  const std::size_t count = rule_choice_count(argument);
  for (std::size_t i = 0; i < count; ++i) {
    if (std::strcmp(rule_choice_name(argument, i), name) == 0) return static_cast<int>(i) + 1;
  }
  return 0;
}

bool rules_of_choices(const RuleChoices& choices, ConversionRules* rules, RuleArgument* bad) noexcept {
  for (std::size_t i = 0; i < RULE_ARGUMENT_COUNT; ++i) {
    const auto argument = static_cast<RuleArgument>(i);
    const int index = choices[argument];
    // An index equal to the count is valid, as it names the last row: 4 for `from` is "bibtex",
    // read from FROM_CHOICES[3]. The sign is tested first because a negative index would turn into
    // a huge unsigned value.
    if (index < 0 || static_cast<std::size_t>(index) > rule_choice_count(argument)) {
      *bad = argument;
      return false;
    }
  }
  const int from_index = choices[RuleArgument::From];
  const FromChoice& from = FROM_CHOICES[from_index == 0 ? 0 : from_index - 1];
  const ConversionRules table_rule{};
  // Starts from the member defaults, so a rule that no argument names, such as actualtext, keeps
  // its default.
  ConversionRules built;
  built.from = from.mode;
  built.protect_units = from.protect_units;
  built.math = chosen(MATH_CHOICES, choices[RuleArgument::Math], from.exact, table_rule.math);
  built.spaces = chosen(SPACES_CHOICES, choices[RuleArgument::Spaces], from.exact, table_rule.spaces);
  built.fallback = chosen(FALLBACK_CHOICES, choices[RuleArgument::Fallback], from.exact, table_rule.fallback);
  built.engine = chosen(ENGINE_CHOICES, choices[RuleArgument::Engine], from.exact, table_rule.engine);
  built.tex_ligatures =
      chosen(LIGATURES_CHOICES, choices[RuleArgument::Ligatures], from.exact, table_rule.tex_ligatures);
  *rules = built;
  return true;
}
