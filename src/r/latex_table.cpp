// LatexTable: the whole table handed to R as four parallel columns, for
// latex_table() to turn into a data frame. The table itself stays compiled
// into the library; this only copies it out.
#include "r/entry.h"
#include "core/table/latex_table.h"

SEXP LatexTable() {
  const R_xlen_t n = LATEX_TABLE_SIZE;
  SEXP out = Rf_protect(Rf_allocVector(VECSXP, 4));
  SEXP codes = Rf_allocVector(INTSXP, n);
  SET_VECTOR_ELT(out, 0, codes);
  SEXP texts = Rf_allocVector(STRSXP, n);
  SET_VECTOR_ELT(out, 1, texts);
  SEXP blocks = Rf_allocVector(STRSXP, n);
  SET_VECTOR_ELT(out, 2, blocks);
  SEXP math = Rf_allocVector(LGLSXP, n);
  SET_VECTOR_ELT(out, 3, math);

  // The columns are reachable from `out`, so they stay protected while the
  // strings below are allocated. Texts and block names are ASCII.
  int* code_cells = INTEGER(codes);
  int* math_cells = LOGICAL(math);
  for (int i = 0; i < LATEX_TABLE_SIZE; ++i) {
    code_cells[i] = static_cast<int>(latex_codes[i]);
    math_cells[i] = latex_is_math(i) ? 1 : 0;
    SET_STRING_ELT(texts, i, Rf_mkChar(latex_texts[i]));
    SET_STRING_ELT(blocks, i, Rf_mkChar(latex_block_name(i)));
  }

  SEXP names = Rf_protect(Rf_allocVector(STRSXP, 4));
  SET_STRING_ELT(names, 0, Rf_mkChar("code"));
  SET_STRING_ELT(names, 1, Rf_mkChar("latex"));
  SET_STRING_ELT(names, 2, Rf_mkChar("block"));
  SET_STRING_ELT(names, 3, Rf_mkChar("math"));
  Rf_setAttrib(out, R_NamesSymbol, names);
  Rf_unprotect(2);
  return out;
}

// LatexRendering: for each code point, the text that the conversion writes
// for that character alone (under `from` and `math`, spaces bare, fallback
// the placeholder), where the text came from, its mode, and the packages
// and font encodings it needs beyond the base preamble. The text is the
// converter's own output; source, mode and needs come from the same
// resolution the converter runs.
#include <cstring>

#include "core/convert/stream_converter.h"
#include "core/table/fast_lookup.h"
#include "r/conditions.h"
#include "r/rule_arguments.h"

namespace {

std::size_t encode_utf8(std::uint32_t code, unsigned char* out) {
  if (code < 0x80) {
    out[0] = static_cast<unsigned char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | (code >> 6));
    out[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<unsigned char>(0xE0 | (code >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<unsigned char>(0xF0 | (code >> 18));
  out[1] = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
  out[3] = static_cast<unsigned char>(0x80 | (code & 0x3F));
  return 4;
}

// "a, b" of a list of names.
void join_names(const char* const* names, std::size_t count, char* out, std::size_t size) {
  std::size_t n = 0;
  out[0] = '\0';
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t length = std::strlen(names[i]);
    if (n + length + 3 >= size) break;
    if (i > 0) {
      std::memcpy(out + n, ", ", 2);
      n += 2;
    }
    std::memcpy(out + n, names[i], length);
    n += length;
    out[n] = '\0';
  }
}

}  // namespace

SEXP LatexRendering(SEXP codes, SEXP from, SEXP math) {
  if (TYPEOF(codes) != INTSXP) {
    raise_argument_errorf("codes", "`codes` must be an integer vector, not %s", describe_type(codes));
  }
  // Each character alone, as it stands: no "{}" after a control word, and
  // the placeholder for a character without a text.
  ConversionRules rules = rules_argument(from, math, nullptr, nullptr);
  rules.spaces = SpaceStyle::Bare;
  rules.fallback = Fallback::Placeholder;
  const InputMode mode = rules.from;
  const R_xlen_t n = Rf_xlength(codes);

  SEXP out = PROTECT(Rf_allocVector(VECSXP, 7));
  SEXP code_column = Rf_allocVector(INTSXP, n);
  SET_VECTOR_ELT(out, 0, code_column);
  SEXP texts = Rf_allocVector(STRSXP, n);
  SET_VECTOR_ELT(out, 1, texts);
  SEXP sources = Rf_allocVector(STRSXP, n);
  SET_VECTOR_ELT(out, 2, sources);
  SEXP modes = Rf_allocVector(STRSXP, n);
  SET_VECTOR_ELT(out, 3, modes);
  SEXP packages = Rf_allocVector(STRSXP, n);
  SET_VECTOR_ELT(out, 4, packages);
  SEXP encodings = Rf_allocVector(STRSXP, n);
  SET_VECTOR_ELT(out, 5, encodings);
  SEXP row_lists = Rf_allocVector(VECSXP, n);
  SET_VECTOR_ELT(out, 6, row_lists);

  // R-owned scratch: an R error below leaves nothing to free.
  char* buffer = R_alloc(CONVERTER_MIN_ROOM * 2, 1);
  auto* unit = reinterpret_cast<ResolvedUnit*>(R_alloc(1, sizeof(ResolvedUnit)));
  for (R_xlen_t i = 0; i < n; ++i) {
    const int value = INTEGER(codes)[i];
    INTEGER(code_column)[i] = value;
    if (value == NA_INTEGER || value < 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      SET_STRING_ELT(texts, i, NA_STRING);
      SET_STRING_ELT(sources, i, NA_STRING);
      SET_STRING_ELT(modes, i, NA_STRING);
      SET_STRING_ELT(packages, i, NA_STRING);
      SET_STRING_ELT(encodings, i, NA_STRING);
      SET_VECTOR_ELT(row_lists, i, Rf_allocVector(INTSXP, 0));
      continue;
    }
    const auto code = static_cast<std::uint32_t>(value);
    unsigned char bytes[4];
    const std::size_t length = encode_utf8(code, bytes);
    ConverterState state(rules);
    const StepResult step = convert_step(state, bytes, length, buffer, CONVERTER_MIN_ROOM * 2, true);
    if (step.status != StepStatus::Done) raise_error("inkmorph_error_internal", "a single character did not convert");
    SET_STRING_ELT(texts, i, Rf_mkCharLenCE(buffer, static_cast<int>(step.produced),
                                             state.wrote_non_ascii ? CE_UTF8 : CE_NATIVE));

    const char* source = "table";
    bool is_math = false;
    char package_list[256] = "";
    char encoding_list[256] = "";
    SEXP used_rows = R_NilValue;
    if (mode == InputMode::Table) {
      const int row = latex_fast_find(code);
      source = row == LATEX_NOT_FOUND ? "fallback" : "table";
      is_math = row != LATEX_NOT_FOUND && latex_is_math(row);
    } else {
      resolve_unit(&code, 1, mode, rules.fallback, *unit);
      source = render_source_name(unit->source);
      for (std::size_t k = 0; k < unit->piece_count; ++k) is_math = is_math || unit->pieces[k].mode == Mode::Math;
      join_names(unit->packages, unit->package_count, package_list, sizeof package_list);
      join_names(unit->encodings, unit->encoding_count, encoding_list, sizeof encoding_list);
      // The rows the text is built from, other than the character's own.
      std::size_t other = 0;
      for (std::size_t k = 0; k < unit->row_count; ++k) other += unit->rows[k] != code;
      used_rows = Rf_allocVector(INTSXP, static_cast<R_xlen_t>(other));
      SET_VECTOR_ELT(row_lists, i, used_rows);
      other = 0;
      for (std::size_t k = 0; k < unit->row_count; ++k) {
        if (unit->rows[k] != code) INTEGER(used_rows)[other++] = static_cast<int>(unit->rows[k]);
      }
    }
    if (used_rows == R_NilValue) SET_VECTOR_ELT(row_lists, i, Rf_allocVector(INTSXP, 0));
    SET_STRING_ELT(sources, i, Rf_mkChar(source));
    SET_STRING_ELT(modes, i, Rf_mkChar(is_math ? "math" : "text"));
    SET_STRING_ELT(packages, i, Rf_mkChar(package_list));
    SET_STRING_ELT(encodings, i, Rf_mkChar(encoding_list));
  }

  SEXP names = PROTECT(Rf_allocVector(STRSXP, 7));
  const char* const column_names[] = {"code", "text", "source", "mode", "package", "encoding", "rows"};
  for (int k = 0; k < 7; ++k) SET_STRING_ELT(names, k, Rf_mkChar(column_names[k]));
  Rf_setAttrib(out, R_NamesSymbol, names);
  UNPROTECT(2);
  return out;
}
