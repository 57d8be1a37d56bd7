// The reverse table: what each control sequence, and each text of several
// tokens, means when LaTeX is read back as Unicode. Built once, at first
// use, from the forward tables themselves (every row, extra row and
// default text, and the converter's own rendering of each character under
// plain-text and LaTeX input), then the accents as functions of their
// argument and the names people write (latex_names.h). When a forward
// text changes, the reverse follows without an edit here.
// Plain C++17, no R.
#ifndef INKMORPH_REVERSE_TABLE_H
#define INKMORPH_REVERSE_TABLE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/latex/latex_names.h"

constexpr std::size_t REVERSE_MAX_CODES = 8;

// What one name means, in text and in math (a name may mean different
// characters in each, or be known in one only: `has_*` false).
struct ReverseEntry {
  NameKind kind = NameKind::Char;
  bool has_text = false;
  bool has_math = false;
  std::uint8_t text_count = 0;
  std::uint8_t math_count = 0;
  std::uint32_t text_codes[REVERSE_MAX_CODES] = {};
  std::uint32_t math_codes[REVERSE_MAX_CODES] = {};
  // Some forward text of several tokens starts with this name.
  bool pattern_head = false;
};

// A forward text of several tokens that the generic reading (accents on
// their argument, names one by one) does not give back: read as a whole.
struct ReversePattern {
  std::string text;  // the forward text, trailing spaces cut
  std::uint32_t codes[REVERSE_MAX_CODES];
  std::uint8_t count;
  bool math;
};

// Two characters of different NFC that one forward text stands for: no
// reader can tell them apart. `setting` names the forward form.
struct SharedText {
  std::string text;
  std::uint32_t first;   // the character the reverse table gives back
  std::uint32_t second;  // the one it cannot (0: the text reads as other text)
  std::string reads_as;  // what the text reads as, UTF-8
};

// The index of a pattern, and a name as the table keeps it: types of
// their own, so that the containers of them stay inside the library.
struct PatternRef {
  int index;
};
struct NameText {
  std::string text;
  bool operator==(const NameText& other) const { return text == other.text; }
};
struct NameTextHash {
  std::size_t operator()(const NameText& name) const noexcept;
};

class ReverseTable {
 public:
  // The entry of a name (without its backslash), or null.
  const ReverseEntry* find(const char* name, std::size_t length) const noexcept;
  // The patterns that start with a name, longest first.
  const std::vector<PatternRef>* patterns_of(const char* name, std::size_t length) const noexcept;
  const ReversePattern& pattern(int index) const noexcept { return patterns_[static_cast<std::size_t>(index)]; }
  const std::vector<SharedText>& shared() const noexcept { return shared_; }

  // Builders, used once by reverse_table().
  ReverseEntry& entry(const std::string& name);
  void add_pattern(const std::string& head, ReversePattern pattern);
  void add_shared(SharedText shared);
  void seal();

 private:
  struct Slot {
    std::uint64_t hash = 0;
    int index = -1;
  };
  std::vector<NameText> names_;
  std::unordered_map<NameText, std::size_t, NameTextHash> index_;  // while building
  std::vector<ReverseEntry> entries_;
  std::vector<std::vector<PatternRef>> heads_;  // by entry index
  std::vector<ReversePattern> patterns_;
  std::vector<Slot> slots_;
  std::vector<SharedText> shared_;
  int lookup(const char* name, std::size_t length) const noexcept;
};

// The name under which the patterns that start with the byte `first`
// ("{", "^", "_") are kept.
std::string byte_head(char first);

// The one reverse table, built on first use (thread-safe).
const ReverseTable& reverse_table();

#endif
