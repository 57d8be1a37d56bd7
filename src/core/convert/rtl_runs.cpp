#include "core/convert/rtl_runs.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "core/table/latex_extra_rows.h"
#include "core/table/latex_table.h"
#include "core/unicode/bidi_class.h"
#include "core/utf8/utf8.h"

namespace {

constexpr char RUN_OPEN[] = "\\inkmorphrtl{";
constexpr char NUMBER_OPEN[] = "\\inkmorphltr{";
constexpr char WORD_OPEN[] = "\\inkmorpharabic{";
constexpr char CLOSE[] = "}";

// The Arabic block and its supplements and presentation forms, whose
// letters the support package joins in one font.
bool is_arabic_script(std::uint32_t code) {
  return (code >= 0x0600 && code <= 0x06FF) || (code >= 0x0750 && code <= 0x077F) ||
         (code >= 0x08A0 && code <= 0x08FF) || (code >= 0xFB50 && code <= 0xFDFF) ||
         (code >= 0xFE70 && code <= 0xFEFF);
}

bool in_rtl_blocks(std::uint32_t code) {
  return (code >= 0x0590 && code <= 0x05FF) || (code >= 0xFB1D && code <= 0xFB4F) || is_arabic_script(code);
}

// What a character does to a run.
enum class Role : std::uint8_t {
  Letter,     // opens or continues a run
  Number,     // European or Arabic digits: inside a run, a number of it
  Separator,  // a separator or terminator of numbers: part of a number between its digits, else neutral
  Follows,    // a mark or an invisible format character: goes with what precedes it
  Neutral,    // resolved by the strong characters around it
  Ends,       // a left-to-right letter, a line end, a tab; under LaTeX input a special character
};

// A letter opens a run when it prints: by a text of its own, or as the
// placeholder. Under the other fallbacks a letter without a text is left
// as the fallback makes it, outside any run it does not stand in.
bool prints(std::uint32_t code, Fallback fallback) {
  return fallback == Fallback::Placeholder || find_latex(code) != LATEX_NOT_FOUND ||
         find_latex_extra(code) != LATEX_NOT_FOUND;
}

Role role_of(std::uint32_t code, InputMode mode, Fallback fallback) {
  // The right-to-left and Arabic letter marks, which the converter drops,
  // change nothing either.
  if (code == 0x200F || code == 0x061C) return Role::Follows;
  if (mode == InputMode::Latex && code < 0x80 && std::strchr("\\{}$&#^_~%", static_cast<int>(code)) != nullptr) {
    return Role::Ends;
  }
  switch (bidi_class_of(code)) {
    case BidiClass::R:
    case BidiClass::AL:
      if (!in_rtl_blocks(code)) return Role::Ends;
      return prints(code, fallback) ? Role::Letter : Role::Neutral;
    case BidiClass::EN:
    case BidiClass::AN: return Role::Number;
    case BidiClass::ES:
    case BidiClass::CS:
    case BidiClass::ET: return Role::Separator;
    case BidiClass::NSM:
    case BidiClass::BN:
    case BidiClass::LRE:
    case BidiClass::LRO:
    case BidiClass::RLE:
    case BidiClass::RLO:
    case BidiClass::PDF:
    case BidiClass::LRI:
    case BidiClass::RLI:
    case BidiClass::FSI:
    case BidiClass::PDI: return Role::Follows;
    case BidiClass::WS:
    case BidiClass::ON: return Role::Neutral;
    case BidiClass::L:
    case BidiClass::B:
    case BidiClass::S: break;
  }
  return Role::Ends;
}

// The bracket whose glyph a bracket shows inside a run (TeX--XeT reverses
// the order of glyphs, not their shapes); 0 for any other character.
char mirrored(unsigned char byte) {
  switch (byte) {
    case '(': return ')';
    case ')': return '(';
    case '[': return ']';
    case ']': return '[';
    default: return 0;
  }
}

// The lead bytes of the UTF-8 forms of every code point that may open a
// run: U+0590 to U+07FF, and U+F000 to U+FFFF, which hold the
// presentation forms. Outside a run, every other byte is passed over.
constexpr std::array<bool, 256> build_may_open() {
  std::array<bool, 256> table{};
  for (int b = 0xD6; b <= 0xDF; ++b) table[b] = true;
  table[0xEF] = true;
  return table;
}
constexpr std::array<bool, 256> MAY_OPEN = build_may_open();

// One call of convert_marking_rtl_runs(): the caller's input and output,
// how far each has got, and the first status other than Done.
struct Marking {
  ConverterState& state;
  const unsigned char* in;
  std::size_t n;
  char* out;
  std::size_t room;
  std::size_t produced = 0;
  bool needs_input = false;  // the direct converter waits for the rest of a character
  StepResult stop{StepStatus::Done, 0, 0, {}, 0, 0};

  std::size_t left() const { return room - produced; }

  // Converts bytes that the direct converter takes as they come; false
  // when it stopped (stop says why), with *consumed what it used.
  bool direct(const unsigned char* bytes, std::size_t count, bool at_end, std::size_t* consumed) {
    const StepResult step = convert_step_direct(state, bytes, count, out + produced, left(), at_end);
    produced += step.produced;
    *consumed = step.consumed;
    needs_input = step.status == StepStatus::NeedInput;
    if (step.status == StepStatus::Done || step.status == StepStatus::NeedInput) return true;
    stop = step;
    return false;
  }

  // Writes whatever the direct converter still holds, so that a mark may
  // follow.
  bool settle() {
    if (state.held == 0 && !state.in_math_run && !state.owes_space) return true;
    std::size_t ignored;
    return direct(nullptr, 0, true, &ignored);
  }

  // Writes a mark after everything before it; false when there is no room.
  bool mark(const char* text, std::size_t length) {
    if (left() < CONVERTER_MIN_ROOM) {
      stop.status = StepStatus::OutputFull;
      return false;
    }
    if (!settle()) return false;
    std::memcpy(out + produced, text, length);
    produced += length;
    return true;
  }
  template <std::size_t N>
  bool mark(const char (&text)[N]) {
    return mark(text, N - 1);
  }

  // The mirrored glyph of a bracket, carrying the bracket's text.
  bool mirror(unsigned char bracket) {
    char text[RTL_MARK_ROOM];
    const int length = std::snprintf(text, sizeof text, "\\inkmorphchar{%04X}{%c}", bracket, mirrored(bracket));
    return mark(text, static_cast<std::size_t>(length));
  }

  // Counts a bracket written inside the run.
  void count_bracket(unsigned char bracket) {
    RtlRunState& rtl = state.rtl;
    if (bracket == '(' || bracket == '[') {
      if (rtl.open_brackets < 255) ++rtl.open_brackets;
    } else if (rtl.open_brackets > 0) {
      --rtl.open_brackets;
    }
  }

  bool close_word() {
    RtlRunState& rtl = state.rtl;
    if (!rtl.in_word) return true;
    if (!mark(CLOSE)) return false;
    rtl.in_word = false;
    return true;
  }
  bool close_number() {
    RtlRunState& rtl = state.rtl;
    if (!rtl.in_number) return true;
    if (!mark(CLOSE)) return false;
    rtl.in_number = false;
    return true;
  }

  // Writes the waiting neutrals as rtl.writing says; false when it stopped.
  bool write_pending() {
    RtlRunState& rtl = state.rtl;
    while (rtl.pending_fed < rtl.pending_length) {
      const unsigned char* const from = rtl.pending + rtl.pending_fed;
      if (rtl.writing == RtlPending::Inside && mirrored(*from) != 0) {
        if (!mirror(*from)) return false;
        count_bracket(*from);
        ++rtl.pending_fed;
        continue;
      }
      std::size_t count = 1;
      while (rtl.pending_fed + count < rtl.pending_length &&
             !(rtl.writing == RtlPending::Inside && mirrored(from[count]) != 0)) {
        ++count;
      }
      // The direct converter counts its offsets from those of the neutrals.
      const std::uint64_t offset = state.offset;
      state.offset = rtl.pending_offset + rtl.pending_fed;
      std::size_t consumed = 0;
      const bool going = direct(from, count, false, &consumed);
      state.offset = offset;
      rtl.pending_fed = static_cast<std::uint8_t>(rtl.pending_fed + consumed);
      if (!going) return false;
      if (consumed < count) {
        stop.status = StepStatus::OutputFull;
        return false;
      }
    }
    rtl.pending_length = 0;
    rtl.pending_fed = 0;
    rtl.writing = RtlPending::Waiting;
    return true;
  }

  // The waiting neutrals belong to the run: written inside it.
  bool take_pending_inside() {
    RtlRunState& rtl = state.rtl;
    if (rtl.pending_length == 0) return true;
    if (rtl.writing == RtlPending::Waiting) rtl.writing = RtlPending::Inside;
    return write_pending();
  }

  // The run ends before the character at hand: closed, then the waiting
  // neutrals written after it.
  bool end_run() {
    RtlRunState& rtl = state.rtl;
    if (rtl.writing == RtlPending::Waiting) {
      if (!rtl.in_run) return true;
      if (!close_word() || !close_number() || !mark(CLOSE)) return false;
      rtl.in_run = false;
      rtl.open_brackets = 0;
      rtl.writing = RtlPending::Outside;
    }
    return write_pending();
  }
};

}  // namespace

bool opens_rtl_run(std::uint32_t code) noexcept {
  if (!in_rtl_blocks(code)) return false;
  const BidiClass c = bidi_class_of(code);
  return c == BidiClass::R || c == BidiClass::AL;
}

StepResult convert_marking_rtl_runs(ConverterState& state, const unsigned char* in, std::size_t n, char* out,
                                    std::size_t room, bool at_end) noexcept {
  Marking m{state, in, n, out, room};
  const std::uint64_t start = state.offset;
  RtlRunState& rtl = state.rtl;
  const InputMode mode = state.rules.from;
  const Fallback fallback = state.rules.fallback;
  const unsigned char* p = in;
  const unsigned char* const end = in + n;
  const unsigned char* segment = in;  // read, and not yet given to the direct converter
  bool need_input = false;

  // Gives [segment, p) to the direct converter (`last`: and the end of the
  // text); false when it stopped, p then moved back to where it did.
  const auto pass_segment = [&](bool last) {
    if (segment == p && !last) return true;
    state.offset = start + static_cast<std::uint64_t>(segment - in);
    std::size_t consumed = 0;
    const bool going = m.direct(segment, static_cast<std::size_t>(p - segment), last, &consumed);
    segment += consumed;
    if (going && m.needs_input && segment != p && p < end) {
      // Bytes passed over unread end in the lead of a sequence that the
      // byte at p breaks: the converter reports it, seeing what follows.
      state.offset = start + static_cast<std::uint64_t>(segment - in);
      m.direct(segment, static_cast<std::size_t>(end - segment), at_end, &consumed);
      segment += consumed;
      p = segment;
      if (m.stop.status == StepStatus::Done) need_input = m.needs_input;
      return false;
    }
    if (!going || segment != p) {
      // The rest of a character that the input cuts short, or no room.
      if (going && m.needs_input) {
        need_input = true;
      } else if (going) {
        m.stop.status = StepStatus::OutputFull;
      }
      p = segment;
      return false;
    }
    return true;
  };
  // Stops the call before the character at p.
  const auto stopped = [&]() {
    p = segment;
    return false;
  };

  // Neutrals still being written from an earlier call.
  bool going = rtl.writing == RtlPending::Waiting || m.write_pending();

  while (going && p < end) {
    if (!rtl.in_run && rtl.pending_length == 0) {
      while (p < end && !MAY_OPEN[*p]) ++p;
      if (p == end) break;
    }
    Utf8Error error;
    const Utf8Char c = utf8_decode(p, static_cast<std::size_t>(end - p), at_end, &error);
    if (c.status == DecodeStatus::NeedMore) {
      need_input = true;
      break;
    }
    if (c.status == DecodeStatus::Invalid) {
      // The direct converter reports it, after the run ends.
      if (!pass_segment(false) || !m.end_run()) {
        going = false;
        break;
      }
      std::size_t consumed = 0;
      state.offset = start + static_cast<std::uint64_t>(p - in);
      m.direct(p, static_cast<std::size_t>(end - p), at_end, &consumed);
      p += consumed;
      segment = p;
      going = false;
      break;
    }
    const std::uint32_t code = c.code;
    const unsigned char* const after = p + c.length;
    Role role = role_of(code, mode, fallback);

    if (!rtl.in_run) {
      if (role == Role::Letter) {
        if (!pass_segment(false) || !m.mark(RUN_OPEN)) { going = stopped(); break; }
        rtl.in_run = true;
        if (is_arabic_script(code)) {
          if (!m.mark(WORD_OPEN)) { going = stopped(); break; }
          rtl.in_word = true;
        }
      }
      p = after;
      continue;
    }

    if (role == Role::Separator && rtl.in_number) {
      // Between two digits, part of the number.
      Utf8Error ignored;
      Utf8Char next{0, 0, DecodeStatus::NeedMore};
      if (after < end) {
        next = utf8_decode(after, static_cast<std::size_t>(end - after), at_end, &ignored);
      } else if (at_end) {
        next.status = DecodeStatus::Invalid;  // nothing follows
      }
      if (next.status == DecodeStatus::NeedMore && static_cast<std::size_t>(end - p) <= 4) {
        need_input = true;
        break;
      }
      if (next.status == DecodeStatus::Ok && role_of(next.code, mode, fallback) == Role::Number) {
        p = after;
        continue;
      }
    }
    if (role == Role::Follows) {
      if (rtl.pending_length == 0) {
        p = after;
        continue;
      }
      role = Role::Neutral;
    }

    switch (role) {
      case Role::Letter: {
        const bool arabic = is_arabic_script(code);
        if (!pass_segment(false) || !m.close_number() || !m.take_pending_inside()) { going = stopped(); break; }
        if (arabic && !rtl.in_word) {
          if (!m.mark(WORD_OPEN)) { going = stopped(); break; }
          rtl.in_word = true;
        } else if (!arabic && !m.close_word()) {
          going = stopped();
          break;
        }
        p = after;
        continue;
      }
      case Role::Number:
        if (!pass_segment(false) || !m.close_word() || !m.take_pending_inside()) { going = stopped(); break; }
        if (!rtl.in_number) {
          if (!m.mark(NUMBER_OPEN)) { going = stopped(); break; }
          rtl.in_number = true;
        }
        p = after;
        continue;
      case Role::Separator:
      case Role::Follows:
      case Role::Neutral:
        if (!pass_segment(false) || !m.close_word() || !m.close_number()) { going = stopped(); break; }
        if (rtl.open_brackets > 0 && (code == ')' || code == ']')) {
          // It closes a bracket of the run: inside it, as its letters are.
          if (!m.take_pending_inside() || !m.mirror(static_cast<unsigned char>(code))) { going = stopped(); break; }
          m.count_bracket(static_cast<unsigned char>(code));
          p = after;
          segment = p;
          continue;
        }
        if (rtl.pending_length + c.length > RTL_PENDING_BYTES) {
          // Too long a stretch of neutrals to wait for: the run ends.
          if (!m.end_run()) { going = stopped(); break; }
          continue;
        }
        if (rtl.pending_length == 0) rtl.pending_offset = start + static_cast<std::uint64_t>(p - in);
        std::memcpy(rtl.pending + rtl.pending_length, p, c.length);
        rtl.pending_length = static_cast<std::uint8_t>(rtl.pending_length + c.length);
        p = after;
        segment = p;
        continue;
      case Role::Ends:
        if (!pass_segment(false) || !m.end_run()) { going = stopped(); break; }
        p = after;
        continue;
    }
    break;
  }

  if (going) {
    if (at_end && !need_input) {
      going = pass_segment(true) && m.end_run();
      if (going) {
        std::size_t ignored;
        going = m.direct(nullptr, 0, true, &ignored);
      }
    } else {
      going = pass_segment(false);
    }
  }
  // The neutrals taken into the state are consumed, though not written.
  StepResult result = m.stop;
  if (result.status == StepStatus::Done && need_input) result.status = StepStatus::NeedInput;
  result.consumed = static_cast<std::size_t>(segment - in);
  result.produced = m.produced;
  state.offset = start + result.consumed;
  return result;
}
