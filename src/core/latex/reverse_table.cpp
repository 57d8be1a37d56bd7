#include "core/latex/reverse_table.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/convert/rendering.h"
#include "core/latex/latex_decoder.h"
#include "core/table/latex_accents.h"
#include "core/table/latex_default_texts.h"
#include "core/table/latex_extra_rows.h"
#include "core/table/latex_table.h"
#include "core/unicode/unicode_data.h"

namespace {

std::uint64_t name_hash(const char* name, std::size_t length) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::size_t k = 0; k < length; ++k) h = (h ^ static_cast<unsigned char>(name[k])) * 1099511628211ull;
  return h;
}

void append_utf8(std::string& out, std::uint32_t c) {
  char bytes[4];
  out.append(bytes, utf8_encode(c, bytes));
}

// The NFC form of one character, as UTF-8.
std::string nfc_of(std::uint32_t code) {
  std::uint32_t decomposed[ucd::MAX_DECOMPOSITION];
  const std::size_t n = ucd::canonical_decomposition(code, decomposed, ucd::MAX_DECOMPOSITION);
  std::string out;
  if (n == 0) {
    append_utf8(out, code);
    return out;
  }
  std::uint32_t composed[ucd::cluster_capacity(ucd::MAX_DECOMPOSITION)];
  const std::size_t m = ucd::compose_cluster(decomposed[0], decomposed + 1, n - 1, composed,
                                             sizeof composed / sizeof composed[0]);
  for (std::size_t k = 0; k < m; ++k) append_utf8(out, composed[k]);
  return out;
}

// What a text reads as under the generic reading (no patterns) of the
// table built so far, `math` telling that it stands in math mode.
std::string generic_reading(const ReverseTable& table, const std::string& text, bool math) {
  DecoderState state;
  state.table = &table;
  state.use_patterns = false;
  state.in_math = math;
  state.math_close = 0;
  state.rules.unknown = UnknownPolicy::Keep;
  std::string out(DECODER_MIN_ROOM + text.size() * 4, '\0');
  const DecodeStep step = decode_step(state, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                                      &out[0], out.size(), true);
  out.resize(step.produced);
  return out;
}

// Whether t is one group from its first byte to its last.
bool one_group(const std::string& t) {
  if (t.size() < 2 || t.front() != '{' || t.back() != '}') return false;
  int depth = 0;
  for (std::size_t k = 0; k < t.size(); ++k) {
    if (t[k] == '\\') {
      ++k;
      continue;
    }
    if (t[k] == '{') ++depth;
    if (t[k] == '}' && --depth == 0 && k + 1 != t.size()) return false;
  }
  return true;
}

// A forward text: trailing spaces and a closing "{}" cut, as the reader
// skips them anyway, and a group around the whole (the reader opens and
// closes it on its own).
std::string trimmed(const char* text, std::size_t length) {
  std::string t(text, length);
  for (;;) {
    if (one_group(t)) {
      t = t.substr(1, t.size() - 2);
      continue;
    }
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (t.size() >= 3 && t.compare(t.size() - 2, 2, "{}") == 0) {
      t.resize(t.size() - 2);
      continue;
    }
    return t;
  }
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The name of a text that is one control sequence, or "" when it is not.
std::string single_name(const std::string& t) {
  if (t.size() < 2 || t[0] != '\\') return "";
  if (!is_letter(t[1])) return t.size() == 2 ? t.substr(1) : "";
  std::size_t k = 1;
  while (k < t.size() && is_letter(t[k])) ++k;
  return k == t.size() ? t.substr(1) : "";
}

std::string first_name(const std::string& t) {
  if (t.size() < 2 || t[0] != '\\') return "";
  if (!is_letter(t[1])) return t.substr(1, 1);
  std::size_t k = 1;
  while (k < t.size() && is_letter(t[k])) ++k;
  return t.substr(1, k - 1);
}

}  // namespace

std::string byte_head(char first) { return std::string("\x01") + first; }

namespace {

struct Form {
  std::string text;
  std::uint32_t code;
  bool math;
  bool exact;  // the table's exact text, which may be shared
};

void set_codes(ReverseEntry& e, bool math, const std::uint32_t* codes, std::size_t count) {
  if (count > REVERSE_MAX_CODES) count = REVERSE_MAX_CODES;
  if (math) {
    e.has_math = true;
    e.math_count = static_cast<std::uint8_t>(count);
    std::copy(codes, codes + count, e.math_codes);
  } else {
    e.has_text = true;
    e.text_count = static_cast<std::uint8_t>(count);
    std::copy(codes, codes + count, e.text_codes);
  }
}

// Every character the forward direction writes a text for: the rows,
// extra rows and default texts, the ASCII escapes of plain text, and the
// blocks where decompositions and compatibility forms lie.
struct CodePoint {
  std::uint32_t value;
  bool operator<(CodePoint other) const { return value < other.value; }
  bool operator==(CodePoint other) const { return value == other.value; }
};

std::vector<CodePoint> forward_codes() {
  std::vector<CodePoint> codes;
  for (std::uint32_t c = 0x20; c < 0x7F; ++c) codes.push_back({c});
  const struct {
    std::uint32_t first;
    std::uint32_t second;
  } ranges[] = {
      {0x00A0, 0x33FF}, {0xA640, 0xA7FF}, {0xFB00, 0xFFFD}, {0x1D400, 0x1D7FF}, {0x1F100, 0x1F1FF}};
  for (const auto& range : ranges) {
    for (std::uint32_t c = range.first; c <= range.second; ++c) codes.push_back({c});
  }
  for (int i = 0; i < LATEX_TABLE_SIZE; ++i) codes.push_back({latex_codes[i]});
  for (const auto& row : latex_extra_rows) codes.push_back({row.code});
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  return codes;
}

// The forms each character is written in, under plain-text and LaTeX
// input, and its exact table text.
std::vector<Form> forward_forms() {
  std::vector<Form> forms;
  auto unit = std::make_unique<ResolvedUnit>();
  for (const CodePoint point : forward_codes()) {
    const std::uint32_t code = point.value;
    for (const InputMode mode : {InputMode::Text, InputMode::Latex}) {
      if (mode == InputMode::Latex && code < 0x80) continue;
      resolve_unit(&code, 1, mode, Fallback::Placeholder, *unit);
      if (unit->source == RenderSource::Fallback || unit->source == RenderSource::Dropped || unit->length == 0) continue;
      if (unit->piece_count == 1) {
        forms.push_back({trimmed(unit->text, unit->length), code, unit->pieces[0].mode == Mode::Math, false});
        continue;
      }
      std::string text;
      for (std::size_t k = 0; k < unit->piece_count; ++k) {
        const RenderPiece& piece = unit->pieces[k];
        const bool math = piece.mode == Mode::Math;
        if (math) text += "\\ensuremath{";
        text.append(unit->text + piece.start, piece.length);
        if (math) text += "}";
      }
      forms.push_back({trimmed(text.data(), text.size()), code, false, false});
    }
    const int row = find_latex(code);
    if (row != LATEX_NOT_FOUND && code >= 0x80) {
      forms.push_back({trimmed(latex_texts[row], std::strlen(latex_texts[row])), code, latex_is_math(row), true});
    }
  }
  return forms;
}

ReverseTable build_table() {
  ReverseTable table;
  // Structure first: accents, formatting, raw arguments.
  for (const auto& accent : latex_accents) {
    ReverseEntry& e = table.entry(std::string(accent.command + 1));
    e.kind = NameKind::Accent;
    set_codes(e, false, &accent.mark, 1);
    set_codes(e, true, &accent.mark, 1);
  }
  for (const auto& name : latex_names) {
    if (name.kind == NameKind::Char) continue;
    ReverseEntry& e = table.entry(name.name);
    if (e.kind == NameKind::Accent && e.has_text) continue;
    e.kind = name.kind;
    if (name.kind == NameKind::Accent) {
      set_codes(e, false, name.codes, 1);
      set_codes(e, true, name.codes, 1);
    }
  }
  // The forward texts of one control sequence.
  // What the conversion writes is read first: a table text that another
  // character's running text also is (\textmu, the Greek mu's, the micro
  // sign's in the table) reads as that character.
  std::vector<Form> forms = forward_forms();
  std::stable_partition(forms.begin(), forms.end(), [](const Form& form) { return !form.exact; });
  std::vector<const Form*> multi;
  for (const Form& form : forms) {
    if (form.text.empty()) continue;
    const std::string name = single_name(form.text);
    if (name.empty()) {
      if (form.text.size() > 1 || static_cast<unsigned char>(form.text[0]) >= 0x80 || !form.exact) multi.push_back(&form);
      continue;
    }
    ReverseEntry& e = table.entry(name);
    // A forward text names a character even where people write the
    // name for nothing (\- is the soft hyphen).
    if (e.kind == NameKind::Declaration) e.kind = NameKind::Char;
    if (e.kind != NameKind::Char) continue;
    const bool has = form.math ? e.has_math : e.has_text;
    const std::uint32_t* codes = form.math ? e.math_codes : e.text_codes;
    if (!has) {
      set_codes(e, form.math, &form.code, 1);
      // Known in one mode, a name means the same in the other until a
      // text of that mode says otherwise.
    } else if (!form.exact && codes[0] != form.code && nfc_of(codes[0]) != nfc_of(form.code)) {
      // Of two characters one text stands for, the letter of a script
      // (Greek μ, Cyrillic Ә, the quotes of punctuation) is read back
      // rather than its IPA or Latin extension look-alike.
      const std::uint32_t had = codes[0];
      const bool had_lookalike = had >= 0x0180 && had <= 0x02FF;
      const bool new_lookalike = form.code >= 0x0180 && form.code <= 0x02FF;
      if (had_lookalike && !new_lookalike) {
        set_codes(e, form.math, &form.code, 1);
        table.add_shared({form.text, form.code, had, nfc_of(form.code)});
      } else {
        table.add_shared({form.text, had, form.code, nfc_of(had)});
      }
    }
  }
  // A name the forward texts give in one mode only means the same in the
  // other (\colon, written bare, is read in running text).
  for (const auto& forward : forms) {
    const std::string name = single_name(forward.text);
    if (name.empty()) continue;
    ReverseEntry& e = table.entry(name);
    if (e.has_math && !e.has_text) set_codes(e, false, e.math_codes, e.math_count);
    if (e.has_text && !e.has_math) set_codes(e, true, e.text_codes, e.text_count);
  }
  // The names people write, where the forward texts say nothing.
  for (const auto& name : latex_names) {
    if (name.kind != NameKind::Char) continue;
    ReverseEntry& e = table.entry(name.name);
    if (e.kind != NameKind::Char) continue;
    std::size_t count = 0;
    while (count < 8 && name.codes[count] != 0) ++count;
    if (!e.has_text) set_codes(e, false, name.codes, count);
    if (!e.has_math) set_codes(e, true, name.codes, count);
  }
  // A name known in one mode only reads the same in the other.
  table.seal();
  // Texts of several tokens that the generic reading does not give back.
  struct Registered {
    std::string text;
    std::size_t form;  // the form whose text the pattern is
  };
  std::vector<Registered> registered;
  for (const Form* form : multi) {
    const std::string want = nfc_of(form->code);
    const std::string got = generic_reading(table, form->text, form->math);
    if (got == want) continue;
    std::string head = first_name(form->text);
    // A text that starts with a group or a script mark ("{}^{\prime}",
    // "^{-}") is found by that byte: its name is no name a control
    // sequence can have.
    const char first = form->text[0];
    if (head.empty() && (first == '{' || first == '^' || first == '_')) head = byte_head(first);
    if (head.empty()) {
      if (!form->exact) table.add_shared({form->text, 0, form->code, got});
      continue;
    }
    bool seen = false;
    for (const auto& r : registered) {
      if (r.text != form->text) continue;
      seen = true;
      const Form& other = forms[r.form];
      if (!form->exact && nfc_of(other.code) != want) table.add_shared({form->text, other.code, form->code, nfc_of(other.code)});
    }
    if (seen) continue;
    ReversePattern pattern;
    pattern.text = form->text;
    pattern.codes[0] = form->code;
    pattern.count = 1;
    pattern.math = form->math;
    registered.push_back({form->text, static_cast<std::size_t>(form - forms.data())});
    table.add_pattern(head, std::move(pattern));
  }
  table.seal();
  return table;
}

}  // namespace

int ReverseTable::lookup(const char* name, std::size_t length) const noexcept {
  if (slots_.empty()) return -1;
  const std::uint64_t h = name_hash(name, length);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.index < 0) return -1;
    if (slot.hash == h) {
      const std::string& n = names_[static_cast<std::size_t>(slot.index)].text;
      if (n.size() == length && std::memcmp(n.data(), name, length) == 0) return slot.index;
    }
  }
}

const ReverseEntry* ReverseTable::find(const char* name, std::size_t length) const noexcept {
  const int index = lookup(name, length);
  return index < 0 ? nullptr : &entries_[static_cast<std::size_t>(index)];
}

std::size_t NameTextHash::operator()(const NameText& name) const noexcept {
  return static_cast<std::size_t>(name_hash(name.text.data(), name.text.size()));
}

const std::vector<PatternRef>* ReverseTable::patterns_of(const char* name, std::size_t length) const noexcept {
  const int index = lookup(name, length);
  return index < 0 ? nullptr : &heads_[static_cast<std::size_t>(index)];
}

ReverseEntry& ReverseTable::entry(const std::string& name) {
  NameText key{name};
  const auto found = index_.find(key);
  if (found != index_.end()) return entries_[found->second];
  index_.emplace(key, names_.size());
  names_.push_back(std::move(key));
  entries_.emplace_back();
  heads_.emplace_back();
  return entries_.back();
}

void ReverseTable::add_pattern(const std::string& head, ReversePattern pattern) {
  ReverseEntry& e = entry(head);
  e.pattern_head = true;
  const std::size_t index = static_cast<std::size_t>(&e - entries_.data());
  patterns_.push_back(std::move(pattern));
  heads_[index].push_back({static_cast<int>(patterns_.size() - 1)});
}

void ReverseTable::add_shared(SharedText shared) {
  for (const SharedText& known : shared_) {
    if (known.text == shared.text && known.second == shared.second) return;
  }
  shared_.push_back(std::move(shared));
}

void ReverseTable::seal() {
  std::size_t size = 16;
  while (size < names_.size() * 2) size <<= 1;
  slots_.assign(size, Slot{});
  for (std::size_t i = 0; i < names_.size(); ++i) {
    const std::uint64_t h = name_hash(names_[i].text.data(), names_[i].text.size());
    std::size_t at = h & (size - 1);
    while (slots_[at].index >= 0) at = (at + 1) & (size - 1);
    slots_[at] = Slot{h, static_cast<int>(i)};
  }
  for (auto& list : heads_) {
    std::stable_sort(list.begin(), list.end(), [&](PatternRef a, PatternRef b) {
      return patterns_[static_cast<std::size_t>(a.index)].text.size() >
             patterns_[static_cast<std::size_t>(b.index)].text.size();
    });
  }
}

const ReverseTable& reverse_table() {
  static const ReverseTable table = build_table();
  return table;
}
