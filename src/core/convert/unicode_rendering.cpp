#include "core/convert/unicode_rendering.h"

#include <cstring>

#include "core/requirements/font_choice.h"
#include "core/table/fast_lookup.h"
#include "core/unicode/unicode_data.h"
#include "core/utf8/utf8.h"

namespace {

// Appends text in a mode, joining it to the last piece of the same mode.
bool append(ResolvedUnit& unit, const char* text, std::size_t n, Mode mode) {
  if (n == 0) return true;
  if (unit.length + n > UNIT_TEXT_MAX) return false;
  if (unit.piece_count > 0 && unit.pieces[unit.piece_count - 1].mode == mode) {
    unit.pieces[unit.piece_count - 1].length = static_cast<std::uint16_t>(unit.pieces[unit.piece_count - 1].length + n);
  } else {
    if (unit.piece_count == UNIT_MAX_PIECES) return false;
    unit.pieces[unit.piece_count++] = RenderPiece{static_cast<std::uint16_t>(unit.length), static_cast<std::uint16_t>(n), mode};
  }
  std::memcpy(unit.text + unit.length, text, n);
  unit.length += n;
  for (std::size_t i = 0; i < n; ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) unit.non_ascii = true;
  }
  return true;
}

// One code as resolve_unit() writes it alone (ASCII, a dropped format
// character, the fallback), into `unit`.
bool append_resolved(ResolvedUnit& unit, std::uint32_t code, InputMode mode, Fallback fallback, std::size_t index) {
  static thread_local ResolvedUnit one;
  resolve_unit(&code, 1, mode, fallback, one);
  if (one.unmapped) {
    unit.unmapped = true;
    unit.unmapped_index = index;
    return false;
  }
  for (std::size_t k = 0; k < one.piece_count; ++k) {
    const RenderPiece& piece = one.pieces[k];
    if (!append(unit, one.text + piece.start, piece.length, piece.mode)) return false;
  }
  return true;
}

// A code beyond ASCII that no font prints: the fallback, on its own.
bool append_fallback(ResolvedUnit& unit, std::uint32_t code, Fallback fallback, std::size_t index) {
  char text[32];
  switch (fallback) {
    case Fallback::Placeholder: return append(unit, text, placeholder_text(code, text), Mode::Text);
    case Fallback::Keep: return append(unit, text, utf8_encode(code, text), Mode::Text);
    case Fallback::Drop: return true;
    case Fallback::Error:
      unit.unmapped = true;
      unit.unmapped_index = index;
      return false;
  }
  return true;
}

}  // namespace

const char* unicode_ascii_text(std::uint32_t code) noexcept {
  switch (code) {
    case '"': return R"(\textquotedbl{})";
    case '~': return R"(\textasciitilde{})";
    default: return nullptr;
  }
}

UnicodePrint unicode_print_of(std::uint32_t code) noexcept {
  const int row = latex_fast_find(code);
  // Below U+2000 a math-mode row is a letter of a script (dotless i, the
  // Greek capitals that pdfLaTeX sets in math) or a sign that text sets as
  // well (plus-minus, times) or a combining mark, which joins its base:
  // text, where unicode-math would restyle a letter (a dotless i becomes
  // the mathematical italic one). From U+2000 on math rows are symbols.
  const bool math_row = row != LATEX_NOT_FOUND && latex_rows[row].mode == Mode::Math && code >= 0x2000;
  if (math_row && math_font_covers(code)) return UnicodePrint::Math;
  if (text_font_of(code) >= 0) return UnicodePrint::Text;
  if (math_font_covers(code)) return UnicodePrint::Math;
  return UnicodePrint::None;
}

void resolve_unicode_unit(const std::uint32_t* codes, std::size_t count, InputMode mode, Fallback fallback,
                          ResolvedUnit& unit) noexcept {
  unit.clear();
  if (count > UNIT_MAX_CODES) count = UNIT_MAX_CODES;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t code = codes[i];
    bool ok;
    const char* ascii = mode == InputMode::Text ? unicode_ascii_text(code) : nullptr;
    if (ascii != nullptr) {
      ok = append(unit, ascii, std::strlen(ascii), Mode::Text);
    } else if (code < 0x80 || ucd::is_dropped_format_char(code)) {
      ok = append_resolved(unit, code, mode, fallback, i);
      if (i == 0 && code >= 0x80) unit.source = RenderSource::Dropped;
    } else {
      const UnicodePrint print = unicode_print_of(code);
      if (print == UnicodePrint::None) {
        if (i == 0) unit.source = RenderSource::Fallback;
        ok = append_fallback(unit, code, fallback, i);
      } else {
        char bytes[4];
        ok = append(unit, bytes, utf8_encode(code, bytes), print == UnicodePrint::Math ? Mode::Math : Mode::Text);
      }
    }
    if (!ok) return;
  }
}
