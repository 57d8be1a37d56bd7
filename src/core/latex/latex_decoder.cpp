#include "core/latex/latex_decoder.h"

#include <array>
#include <cstring>

#include "core/unicode/unicode_data.h"

namespace {

constexpr std::uint32_t NO_BREAK_SPACE = 0x00A0;
// Below this much room a step stops: one construct and the held
// character always fit in the rest.
constexpr std::size_t STEP_ROOM = DECODER_MIN_ROOM / 2;
constexpr std::size_t MAX_MARKS = 16;

inline bool is_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }
inline bool is_white(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The bytes that stand for themselves, in text and in math: every ASCII
// byte but those TeX reads specially or that begin a ligature, and, in a
// BibTeX field, white space.
struct PlainBytes {
  std::array<bool, 256> text{};
  std::array<bool, 256> math{};
  std::array<bool, 256> bib_text{};
  std::array<bool, 256> bib_math{};
};

constexpr PlainBytes build_plain_bytes() {
  PlainBytes t{};
  for (int c = 0; c < 0x80; ++c) {
    const bool special = c == '\\' || c == '{' || c == '}' || c == '$' || c == '%' || c == '~';
    const bool ligature = c == '-' || c == '`' || c == '\'' || c == '!' || c == '?' || c == '<' || c == '>' || c == ',';
    const bool white = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    // A script mark may begin a forward text ("^{-}").
    const bool script = c == '^' || c == '_';
    t.math[c] = !special && !script;
    t.text[c] = !special && !ligature && !script;
    t.bib_math[c] = t.math[c] && !white;
    t.bib_text[c] = t.text[c] && !white;
  }
  return t;
}
constexpr PlainBytes PLAIN = build_plain_bytes();

inline char* put_utf8(char* o, std::uint32_t c) { return o + utf8_encode(c, o); }

// The spacing form of an accent over a space (\^{ }), as Unicode spells it.
std::uint32_t spacing_accent(std::uint32_t mark) {
  switch (mark) {
    case 0x0300: return '`';
    case 0x0301: return 0x00B4;
    case 0x0302: return '^';
    case 0x0303: return '~';
    case 0x0304: return 0x00AF;
    case 0x0306: return 0x02D8;
    case 0x0307: return 0x02D9;
    case 0x0308: return 0x00A8;
    case 0x030A: return 0x02DA;
    case 0x030B: return 0x02DD;
    case 0x030C: return 0x02C7;
    case 0x0327: return 0x00B8;
    case 0x0328: return 0x02DB;
    default: return 0;
  }
}

// A control sequence: its name (after the backslash) and where reading
// goes on, past the spaces a control word swallows.
struct ControlSequence {
  const unsigned char* start;
  const unsigned char* name;
  std::size_t length;
  const unsigned char* after;
  bool word;
  bool skipped_space;
};

struct Reader {
  Reader(DecoderState& state, const ReverseTable& reverse, const unsigned char* begin, const unsigned char* stop,
         bool last, char* output)
      : s(state), table(reverse), in(begin), end(stop), at_end(last), o(output) {
    // The patterns that start with a byte, looked up once a step.
    for (const char first : {'{', '^', '_'}) {
      const char head[2] = {'\x01', first};
      const ReverseEntry* e = table.find(head, 2);
      byte_patterns[first == '{' ? 0 : first == '^' ? 1 : 2] =
          e != nullptr && e->pattern_head && s.use_patterns ? table.patterns_of(head, 2) : nullptr;
    }
  }
  const std::vector<PatternRef>* byte_patterns[3] = {};
  DecoderState& s;
  const ReverseTable& table;
  const unsigned char* in;
  const unsigned char* end;
  bool at_end;
  char* o;
  bool need_more = false;
  bool force = false;  // read the construct as if the input ended at `end`
  // A report of the construct, made once it is read whole.
  bool has_report = false;
  const unsigned char* report_at = nullptr;
  std::size_t report_length = 0;
  bool report_kept = false;
  // A failure: Invalid or Unknown at `fail_at`.
  LatexStepStatus failure = LatexStepStatus::Done;
  Utf8Error error{};
  const unsigned char* fail_at = nullptr;
  char name[DECODER_NAME_MAX] = {};  // Unknown: the control sequence at fault
  std::size_t name_length = 0;

  // Whether q is inside the input; when it is not and more input may
  // come, the construct waits for it.
  bool more(const unsigned char* q) {
    if (q < end) return true;
    if (!at_end && !force) need_more = true;
    return false;
  }

  // ---- output, through the composer ----
  void flush_cluster() {
    if (s.cluster_count == 0) return;
    if (s.cluster_count == 1) {
      o = put_utf8(o, s.cluster[0]);
    } else {
      std::uint32_t composed[ucd::cluster_capacity(DECODER_CLUSTER_MAX)];
      const std::size_t n = ucd::compose_cluster(s.cluster[0], s.cluster + 1, s.cluster_count - 1u, composed,
                                                 sizeof composed / sizeof composed[0]);
      if (n == 0) {
        for (std::size_t k = 0; k < s.cluster_count; ++k) o = put_utf8(o, s.cluster[k]);
      } else {
        for (std::size_t k = 0; k < n; ++k) o = put_utf8(o, composed[k]);
      }
    }
    s.cluster_count = 0;
  }
  void emit(std::uint32_t c) {
    if (s.cluster_count != 0) {
      // A mark joins the character before it; so do the Hangul vowels and
      // final consonants that compose with a syllable's first letters.
      // (Every character of a combining class above 0 is a mark.)
      const bool joins = ucd::is_combining_mark(c) ||
                         (c >= 0x1161 && c <= 0x11C2 && s.cluster_count == 1 &&
                          ucd::compose_pair(s.cluster[0], c) != 0);
      if (joins && s.cluster_count < DECODER_CLUSTER_MAX) {
        s.cluster[s.cluster_count++] = c;
        return;
      }
      flush_cluster();
    }
    s.cluster[0] = c;
    s.cluster_count = 1;
    s.last_space = c == ' ';
  }
  void emit_bytes(const unsigned char* b, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) emit(b[k]);
  }

  void fail_unknown(const ControlSequence& cs) {
    failure = LatexStepStatus::Unknown;
    fail_at = cs.start;
    const std::size_t n = cs.length + 1 < DECODER_NAME_MAX ? cs.length + 1 : DECODER_NAME_MAX;
    std::memcpy(name, cs.start, n);
    name_length = n;
  }
  void report(const unsigned char* at, std::size_t length, bool kept) {
    has_report = true;
    report_at = at;
    report_length = length;
    report_kept = kept;
  }

  // ---- reading ----
  // The control sequence at q (a backslash). False when the input cuts it.
  bool read_control(const unsigned char* q, ControlSequence& cs) {
    cs.start = q;
    cs.name = q + 1;
    cs.word = false;
    cs.skipped_space = false;
    if (!more(q + 1)) {
      if (need_more) return false;
      cs.length = 0;
      cs.after = q + 1;
      return true;
    }
    if (is_letter(q[1])) {
      const unsigned char* r = q + 1;
      while (r < end && is_letter(*r)) ++r;
      if (r == end && !more(r) && need_more) return false;
      cs.length = static_cast<std::size_t>(r - cs.name);
      cs.word = true;
      const unsigned char* const word_end = r;
      while (r < end && is_blank(*r)) ++r;
      if (r < end && *r == '\n') {
        ++r;
        while (r < end && is_blank(*r)) ++r;
      }
      if (r == end && !more(r) && need_more) return false;
      cs.skipped_space = r != word_end;
      cs.after = r;
      return true;
    }
    // A control symbol: one character, which may be of several bytes.
    std::size_t length = 1;
    if (q[1] >= 0x80) {
      Utf8Error ignored;
      const Utf8Char c = utf8_decode(q + 1, static_cast<std::size_t>(end - q - 1), at_end || force, &ignored);
      if (c.status == DecodeStatus::NeedMore) {
        need_more = true;
        return false;
      }
      if (c.status == DecodeStatus::Invalid) {
        failure = LatexStepStatus::Invalid;
        error = ignored;
        fail_at = q + 1;
        return false;
      }
      length = c.length;
    }
    cs.length = length;
    cs.after = q + 1 + length;
    return true;
  }

  const unsigned char* skip_blanks(const unsigned char* q) {
    while (more(q) && is_white(*q)) ++q;
    return q;
  }

  // One character of the input at q (UTF-8); 0 bytes when cut or invalid.
  std::size_t read_char(const unsigned char* q, std::uint32_t* code) {
    if (*q < 0x80) {
      *code = *q;
      return 1;
    }
    Utf8Error e;
    const Utf8Char c = utf8_decode(q, static_cast<std::size_t>(end - q), at_end || force, &e);
    if (c.status == DecodeStatus::NeedMore) {
      need_more = true;
      return 0;
    }
    if (c.status == DecodeStatus::Invalid) {
      failure = LatexStepStatus::Invalid;
      error = e;
      fail_at = q;
      return 0;
    }
    *code = c.code;
    return c.length;
  }

  // The codes of a Char entry in the current mode.
  void entry_codes(const ReverseEntry& e, const std::uint32_t** codes, std::size_t* count) const {
    const bool math = s.in_math ? e.has_math : !e.has_text;
    *codes = math ? e.math_codes : e.text_codes;
    *count = math ? e.math_count : e.text_count;
  }

  // A forward text of several tokens at q that starts with `cs`: where
  // it ends, or null.
  const unsigned char* match_patterns(const ControlSequence& cs, const std::vector<PatternRef>& list, int* which);

  // A forward text at q that starts with the byte there ("{}^{\prime}"):
  // its codes written and where it ends, or null.
  const unsigned char* read_byte_pattern(const unsigned char* q) {
    const std::vector<PatternRef>* list = byte_patterns[*q == '{' ? 0 : *q == '^' ? 1 : 2];
    if (list == nullptr) return nullptr;
    const ControlSequence at{q, q, 0, q, false, false};
    int which = -1;
    const unsigned char* const matched = match_patterns(at, *list, &which);
    if (matched == nullptr) return nullptr;
    const ReversePattern& pattern = table.pattern(which);
    for (std::size_t k = 0; k < pattern.count; ++k) emit(pattern.codes[k]);
    return matched;
  }

  bool read_accent(std::uint32_t mark, const unsigned char* q, const unsigned char** next);
  bool read_control_construct(const unsigned char* q, const unsigned char** next);
  bool read_hex_argument(const unsigned char* q, std::uint32_t* code, const unsigned char** next);
  void enter_raw(bool braces, bool output) {
    s.raw = true;
    s.raw_depth = 1;
    s.raw_braces = braces;
    s.raw_output = output;
  }
  void push_group(GroupKind kind) {
    if (s.depth < DECODER_GROUP_STACK) s.groups[s.depth] = kind;
    ++s.depth;
  }
};

// Tokens compared when a forward text is matched: a control word with the
// spaces after it, a control symbol, or one byte.
const unsigned char* next_token(const unsigned char* q, const unsigned char* end, std::size_t* length) {
  if (*q != '\\' || q + 1 >= end) {
    *length = 1;
    return q + 1;
  }
  if (!is_letter(q[1])) {
    *length = 2;
    return q + 2;
  }
  const unsigned char* r = q + 1;
  while (r < end && is_letter(*r)) ++r;
  *length = static_cast<std::size_t>(r - q);
  while (r < end && is_blank(*r)) ++r;
  return r;
}

const unsigned char* Reader::match_patterns(const ControlSequence& cs, const std::vector<PatternRef>& list, int* which) {
  for (const PatternRef ref : list) {
    const int index = ref.index;
    const ReversePattern& pattern = table.pattern(index);
    const auto* p = reinterpret_cast<const unsigned char*>(pattern.text.data());
    const unsigned char* const p_end = p + pattern.text.size();
    const unsigned char* q = cs.start;
    bool matched = true;
    while (p < p_end) {
      if (q >= end) {
        if (!at_end && !force) {
          need_more = true;
          return nullptr;
        }
        matched = false;
        break;
      }
      std::size_t pl = 0;
      std::size_t ql = 0;
      const unsigned char* const p_next = next_token(p, p_end, &pl);
      const unsigned char* const q_next = next_token(q, end, &ql);
      if (pl != ql || std::memcmp(p, q, pl) != 0) {
        // A word cut by the block's end may still become this one.
        if (q_next >= end && !at_end && !force && ql <= pl && std::memcmp(p, q, ql) == 0) {
          need_more = true;
          return nullptr;
        }
        matched = false;
        break;
      }
      p = p_next;
      q = q_next;
    }
    if (matched) {
      *which = index;
      return q;
    }
  }
  return nullptr;
}

// An accent's argument: a character, a name of one, another accent, or a
// group that starts with one of these; the marks go on its first
// character, the innermost first, as TeX stacks them.
bool Reader::read_accent(std::uint32_t mark, const unsigned char* q, const unsigned char** next) {
  std::uint32_t marks[MAX_MARKS];
  std::size_t mark_count = 0;
  marks[mark_count++] = mark;
  std::size_t braces = 0;
  const std::uint32_t* base = nullptr;
  std::size_t base_count = 0;
  std::uint32_t single = 0;
  bool spacing = false;
  for (;;) {
    q = skip_blanks(q);
    if (!more(q)) {
      if (need_more) return false;
      break;
    }
    const unsigned char c = *q;
    if (c == '{') {
      ++braces;
      ++q;
      if (more(q) && *q == ' ' && more(q + 1) && q[1] == '}' && mark_count == 1) {
        spacing = true;
        ++q;
      }
      if (need_more) return false;
      continue;
    }
    if (c == '}') break;
    if (c == '\\') {
      ControlSequence cs;
      if (!read_control(q, cs)) return false;
      const ReverseEntry* e = table.find(reinterpret_cast<const char*>(cs.name), cs.length);
      if (e != nullptr && e->kind == NameKind::Accent && mark_count < MAX_MARKS) {
        marks[mark_count++] = e->text_codes[0];
        q = cs.after;
        continue;
      }
      if (e != nullptr && e->kind == NameKind::Char) {
        entry_codes(*e, &base, &base_count);
        q = cs.after;
        // A control word's own "{}" belongs to it.
        if (more(q) && *q == '{' && more(q + 1) && q[1] == '}') q += 2;
        if (need_more) return false;
      }
      break;
    }
    const std::size_t length = read_char(q, &single);
    if (length == 0) return false;
    base = &single;
    base_count = 1;
    q += length;
    break;
  }
  if (spacing) {
    const std::uint32_t form = spacing_accent(marks[0]);
    q = skip_blanks(q);
    if (more(q) && *q == '}') ++q;
    if (need_more) return false;
    emit(form != 0 ? form : ' ');
    if (form == 0) emit(marks[0]);
    *next = q;
    return true;
  }
  // The groups opened in the argument close after it, where they do.
  std::size_t open = braces;
  while (open > 0) {
    const unsigned char* r = skip_blanks(q);
    if (!more(r)) {
      if (need_more) return false;
      break;
    }
    if (*r != '}') break;
    q = r + 1;
    --open;
  }
  if (base_count != 0) {
    // Under an accent the dotless letters are the letters.
    std::uint32_t first = base[0];
    if (first == 0x0131) first = 'i';
    if (first == 0x0237) first = 'j';
    emit(first);
    for (std::size_t k = mark_count; k > 0; --k) emit(marks[k - 1]);
    for (std::size_t k = 1; k < base_count; ++k) emit(base[k]);
  } else {
    for (std::size_t k = mark_count; k > 0; --k) emit(marks[k - 1]);
  }
  for (std::size_t k = 0; k < open; ++k) push_group(GroupKind::Plain);
  *next = q;
  return true;
}

// {XXXX}: up to six hex digits in one group.
bool Reader::read_hex_argument(const unsigned char* q, std::uint32_t* code, const unsigned char** next) {
  q = skip_blanks(q);
  if (!more(q) || *q != '{') return false;
  ++q;
  std::uint32_t value = 0;
  std::size_t digits = 0;
  while (more(q) && digits <= 6) {
    const unsigned char c = *q;
    std::uint32_t d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else break;
    value = value * 16 + d;
    ++digits;
    ++q;
  }
  if (!more(q) || *q != '}' || digits == 0 || digits > 6 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return false;
  }
  *code = value;
  *next = q + 1;
  return true;
}

// A control sequence and what it takes. False when the input cuts it or
// it fails; *next is where reading goes on.
bool Reader::read_control_construct(const unsigned char* q, const unsigned char** next) {
  ControlSequence cs;
  if (!read_control(q, cs)) return false;
  const ReverseEntry* e = table.find(reinterpret_cast<const char*>(cs.name), cs.length);
  if (e != nullptr && e->pattern_head && s.use_patterns) {
    const std::vector<PatternRef>* list = table.patterns_of(reinterpret_cast<const char*>(cs.name), cs.length);
    int which = -1;
    const unsigned char* const matched = list != nullptr ? match_patterns(cs, *list, &which) : nullptr;
    if (need_more) return false;
    if (matched != nullptr) {
      const ReversePattern& pattern = table.pattern(which);
      for (std::size_t k = 0; k < pattern.count; ++k) emit(pattern.codes[k]);
      *next = matched;
      return true;
    }
  }
  if (e == nullptr || (e->kind == NameKind::Char && !e->has_text && !e->has_math)) {
    const std::size_t length = cs.length + 1;
    if (s.rules.unknown == UnknownPolicy::Error) {
      fail_unknown(cs);
      return false;
    }
    const bool keep = s.rules.unknown == UnknownPolicy::Keep;
    report(cs.start, length, keep);
    if (keep) {
      emit_bytes(cs.start, length);
      const bool argument = more(cs.after) && *cs.after == '{';
      if (need_more) return false;
      if (argument) {
        emit('{');
        enter_raw(true, true);
        *next = cs.after + 1;
        return true;
      }
      // The closing brace that ends the word disappears: "{}" keeps the
      // name apart from letters that may follow it.
      const bool closes = cs.word && !cs.skipped_space && more(cs.after) && *cs.after == '}';
      if (cs.skipped_space) emit(' ');
      if (closes) {
        emit('{');
        emit('}');
      }
    }
    *next = cs.after;
    return true;
  }
  switch (e->kind) {
    case NameKind::Char: {
      const std::uint32_t* codes;
      std::size_t count;
      entry_codes(*e, &codes, &count);
      for (std::size_t k = 0; k < count; ++k) emit(codes[k]);
      *next = cs.after;
      return true;
    }
    case NameKind::Accent: return read_accent(e->text_codes[0], cs.after, next);
    case NameKind::Format:
    case NameKind::Declaration: *next = cs.after; return true;
    case NameKind::Verbatim:
    case NameKind::Href:
    case NameKind::CharSpan: {
      const unsigned char* r = cs.after;
      if (e->kind == NameKind::CharSpan) {
        std::uint32_t code = 0;
        const unsigned char* after_hex = nullptr;
        if (!read_hex_argument(r, &code, &after_hex)) {
          if (need_more) return false;
          *next = cs.after;  // not the package's span: its arguments read as text
          return true;
        }
        emit(code);
        r = skip_blanks(after_hex);
      }
      if (!more(r) || *r != '{') {
        if (need_more) return false;
        *next = r;
        return true;
      }
      // \url's text is written; \href's url and a span's rendering are not.
      enter_raw(false, e->kind == NameKind::Verbatim);
      *next = r + 1;
      return true;
    }
    case NameKind::Verb: {
      const unsigned char* r = cs.name + cs.length;  // \verb takes the very next byte
      if (more(r) && *r == '*') ++r;
      if (!more(r)) {
        if (need_more) return false;
        *next = r;
        return true;
      }
      s.verb_delimiter = static_cast<char>(*r);
      *next = r + 1;
      return true;
    }
    case NameKind::EnsureMath: {
      const unsigned char* r = cs.after;
      if (!more(r) || *r != '{') {
        if (need_more) return false;
        *next = r;
        return true;
      }
      if (s.rules.math == MathReading::Keep && !s.in_math) {
        emit_bytes(cs.start, static_cast<std::size_t>(r - cs.start) + 1);
        enter_raw(true, true);
        s.math_raw = true;
      } else {
        push_group(s.in_math ? GroupKind::Plain : GroupKind::EnsureMath);
        if (!s.in_math) {
          s.in_math = true;
          s.math_close = 0;
        }
      }
      *next = r + 1;
      return true;
    }
    case NameKind::Placeholder: {
      std::uint32_t code = 0;
      if (read_hex_argument(cs.after, &code, next)) {
        emit(code);
        return true;
      }
      if (need_more) return false;
      *next = cs.after;
      return true;
    }
    case NameKind::LineBreak: emit('\n'); *next = cs.after; return true;
    case NameKind::MathOpen: {
      const char close = cs.name[0] == '(' ? ')' : ']';
      if (s.in_math) {
        *next = cs.after;
        return true;
      }
      if (s.rules.math == MathReading::Keep) {
        emit_bytes(cs.start, 2);
        s.math_raw = true;
      }
      s.in_math = true;
      s.math_close = close;
      *next = cs.after;
      return true;
    }
    case NameKind::MathClose:
      if (s.in_math && s.math_close == cs.name[0]) s.in_math = false;
      *next = cs.after;
      return true;
  }
  *next = cs.after;
  return true;
}

}  // namespace

DecodeStep decode_step(DecoderState& state, const unsigned char* in, std::size_t n, char* out, std::size_t room,
                       bool at_end) noexcept {
  Reader r(state, state.table != nullptr ? *state.table : reverse_table(), in, in + n, at_end, out);
  DecoderState& s = state;
  const unsigned char* p = in;
  const unsigned char* const end = in + n;
  char* const out_end = out + room;
  DecodeStep result{LatexStepStatus::Done, 0, 0, {}, 0};
  // Takes the character at p, written out when `emit`; false when the
  // input cuts it, so that the step ends there.
  const auto take_char = [&](bool emit) {
    std::uint32_t code;
    const std::size_t length = r.read_char(p, &code);
    if (length == 0) return false;
    if (emit) r.emit(code);
    p += length;
    return true;
  };

  while (p < end) {
    if (static_cast<std::size_t>(out_end - r.o) < STEP_ROOM) {
      result.status = LatexStepStatus::OutputFull;
      break;
    }
    const unsigned char c = *p;
    if (s.in_comment) {
      const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
      if (nl == nullptr) {
        p = end;
        continue;
      }
      p = static_cast<const unsigned char*>(nl) + 1;
      s.in_comment = false;
      while (p < end && is_blank(*p)) ++p;
      continue;
    }
    if (s.verb_delimiter != 0) {
      if (c == static_cast<unsigned char>(s.verb_delimiter)) {
        s.verb_delimiter = 0;
        ++p;
        continue;
      }
      if (!take_char(true)) break;
      continue;
    }
    if (s.raw) {
      // Raw text: braces counted, a backslash's next byte taken with it;
      // math kept as written ends at its own delimiter.
      if (c == '{') {
        ++s.raw_depth;
      } else if (c == '}') {
        if (--s.raw_depth == 0) {
          s.raw = false;
          if (s.raw_braces) r.emit('}');
          s.more_kept_arguments = s.raw_braces && !s.math_raw;
          s.math_raw = false;
          ++p;
          continue;
        }
      } else if (c == '\\' && p + 1 < end) {
        if (s.raw_output) r.emit(c);
        ++p;
      } else if (c == '\\' && !at_end) {
        break;
      }
      if (!take_char(s.raw_output)) break;
      continue;
    }
    if (s.math_raw) {
      // $...$, $$...$$, \(...\) or \[...\] kept as written.
      if (c == '\\') {
        if (p + 1 >= end && !at_end) break;
        r.emit('\\');
        ++p;
        if (p >= end) continue;
        if (s.math_close != '$' && *p == static_cast<unsigned char>(s.math_close)) {
          r.emit(*p);
          s.math_raw = false;
          s.in_math = false;
          ++p;
          continue;
        }
      } else if (c == '$' && s.math_close == '$') {
        if (s.math_double && p + 1 >= end && !at_end) break;
        r.emit('$');
        if (s.math_double && p + 1 < end && p[1] == '$') {
          r.emit('$');
          ++p;
        }
        s.math_raw = false;
        s.in_math = false;
        ++p;
        continue;
      }
      if (!take_char(true)) break;
      continue;
    }
    if (s.more_kept_arguments) {
      s.more_kept_arguments = false;
      if (c == '{') {
        r.emit('{');
        r.enter_raw(true, true);
        ++p;
        continue;
      }
    }

    const bool bib = s.rules.bibtex;
    const std::array<bool, 256>& plain = s.in_math ? (bib ? PLAIN.bib_math : PLAIN.math) : (bib ? PLAIN.bib_text : PLAIN.text);
    if (plain[c]) {
      // A run of bytes that stand for themselves: the last is held, since
      // a mark may follow it.
      const unsigned char* q = p + 1;
      const std::size_t room_left = static_cast<std::size_t>(out_end - r.o) - STEP_ROOM / 2;
      const unsigned char* const limit = static_cast<std::size_t>(end - p) < room_left ? end : p + room_left;
      while (q < limit && plain[*q]) ++q;
      r.flush_cluster();
      const std::size_t run = static_cast<std::size_t>(q - p);
      std::memcpy(r.o, p, run - 1);
      r.o += run - 1;
      s.cluster[0] = q[-1];
      s.cluster_count = 1;
      s.last_space = false;
      p = q;
      continue;
    }
    if (c >= 0x80) {
      if (!take_char(true)) break;
      continue;
    }
    if (bib && is_white(c)) {
      if (!s.last_space) r.emit(' ');
      ++p;
      continue;
    }

    // A construct: read whole, or not at all when the block cuts it. Far
    // from the block's end (or at the input's) none can be cut: one longer
    // than DECODER_CONSTRUCT_MAX is read as if the input ended there, and
    // the state need not be kept for a second reading.
    const bool may_cut = !at_end && static_cast<std::size_t>(end - p) < DECODER_CONSTRUCT_MAX;
    DecoderState saved;
    if (may_cut) saved = s;
    char* const saved_out = r.o;
    r.force = !may_cut && !at_end;
    const unsigned char* next = p + 1;
    bool ok = true;
    {
      r.need_more = false;
      r.has_report = false;
      ok = true;
      const unsigned char c1 = p + 1 < end ? p[1] : 0;
      const bool have_next = r.more(p + 1);
      if (r.need_more) {
        ok = false;
      } else {
        switch (c) {
          case '\\': ok = r.read_control_construct(p, &next); break;
          case '{':
          case '^':
          case '_': {
            const unsigned char* const matched = r.read_byte_pattern(p);
            if (r.need_more) {
              ok = false;
            } else if (matched != nullptr) {
              next = matched;
            } else if (c == '{') {
              r.push_group(GroupKind::Plain);
            } else {
              r.emit(c);
            }
            break;
          }
          case '}':
            next = p + 1;
            if (s.depth == 0) {
              if (s.rules.unknown == UnknownPolicy::Error) {
                r.failure = LatexStepStatus::Unknown;
                r.fail_at = p;
                r.name[0] = '}';
                r.name_length = 1;
                ok = false;
              } else {
                r.report(p, 1, false);
              }
            } else {
              --s.depth;
              if (s.depth < DECODER_GROUP_STACK && s.groups[s.depth] == GroupKind::EnsureMath) s.in_math = false;
            }
            break;
          case '$': {
            const bool doubled = have_next && c1 == '$';
            if (s.in_math && s.math_close == '$') {
              s.in_math = false;
              next = p + (s.math_double && doubled ? 2 : 1);
            } else if (!s.in_math) {
              next = p + (doubled ? 2 : 1);
              if (s.rules.math == MathReading::Keep) {
                r.emit_bytes(p, static_cast<std::size_t>(next - p));
                s.math_raw = true;
              }
              s.in_math = true;
              s.math_close = '$';
              s.math_double = doubled;
            } else {
              r.emit('$');
            }
            break;
          }
          case '%': s.in_comment = true; break;
          case '~': r.emit(NO_BREAK_SPACE); break;
          case '-':
            if (have_next && c1 == '-') {
              const bool triple = r.more(p + 2) && p[2] == '-';
              if (r.need_more) {
                ok = false;
                break;
              }
              r.emit(triple ? 0x2014 : 0x2013);
              next = p + (triple ? 3 : 2);
            } else {
              r.emit('-');
            }
            break;
          default: {
            // The pairs of the T1 ligatures.
            std::uint32_t ligature = 0;
            if (have_next) {
              if (c == '`' && c1 == '`') ligature = 0x201C;
              if (c == '\'' && c1 == '\'') ligature = 0x201D;
              if (c == '!' && c1 == '`') ligature = 0x00A1;
              if (c == '?' && c1 == '`') ligature = 0x00BF;
              if (c == '<' && c1 == '<') ligature = 0x00AB;
              if (c == '>' && c1 == '>') ligature = 0x00BB;
              if (c == ',' && c1 == ',') ligature = 0x201E;
            }
            if (ligature != 0) {
              r.emit(ligature);
              next = p + 2;
            } else {
              r.emit(c);
            }
            break;
          }
        }
      }
    }
    r.force = false;
    if (!ok) {
      if (may_cut) s = saved;
      r.o = saved_out;
      if (r.failure == LatexStepStatus::Done) result.status = LatexStepStatus::NeedInput;
      break;
    }
    if (r.has_report && s.report != nullptr) {
      s.report(s.report_context, reinterpret_cast<const char*>(r.report_at), r.report_length,
               s.offset + static_cast<std::uint64_t>(r.report_at - in), r.report_kept);
    }
    p = next;
  }

  if (r.failure != LatexStepStatus::Done) {
    result.status = r.failure;
    result.error = r.error;
    result.error_offset = s.offset + static_cast<std::uint64_t>(r.fail_at - in);
    std::memcpy(s.name, r.name, r.name_length);
    s.name[r.name_length] = '\0';
    s.name_length = r.name_length;
  } else if (p < end && result.status == LatexStepStatus::Done) {
    result.status = LatexStepStatus::NeedInput;
  }
  if (result.status == LatexStepStatus::Done && at_end) r.flush_cluster();
  result.consumed = static_cast<std::size_t>(p - in);
  result.produced = static_cast<std::size_t>(r.o - out);
  s.offset += result.consumed;
  return result;
}
