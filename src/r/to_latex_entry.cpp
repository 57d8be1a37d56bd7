// ToLatex: every character of every element of a character vector
// converted by the same core as the file conversion.
//
// This layer holds no C++ object with a destructor: the converter state is
// a plain struct and the output buffer is an R raw vector, so an R error
// or interrupt raised here (by R's allocator, by translation, or on
// purpose) unwinds nothing that needs cleaning up.
#include <climits>
#include <cstring>

#include "r/arguments.h"
#include "r/element_utf8.h"
#include "r/entry.h"
#include "r/errors.h"
#include "r/style_arguments.h"
#include "core/convert/stream_converter.h"

namespace {

constexpr std::size_t INITIAL_BUFFER = 1 << 16;
constexpr std::size_t INTERRUPT_EVERY = 4u << 20;

void copy_shape(SEXP from, SEXP to) {
  const SEXP names = Rf_getAttrib(from, R_NamesSymbol);
  if (names != R_NilValue) Rf_setAttrib(to, R_NamesSymbol, names);
  const SEXP dim = Rf_getAttrib(from, R_DimSymbol);
  if (dim != R_NilValue) Rf_setAttrib(to, R_DimSymbol, dim);
  const SEXP dimnames = Rf_getAttrib(from, R_DimNamesSymbol);
  if (dimnames != R_NilValue) Rf_setAttrib(to, R_DimNamesSymbol, dimnames);
}

}  // namespace

SEXP ToLatex(SEXP x, SEXP math, SEXP spaces) {
  require_character(x, "x");
  const MathStyle style = math_style_argument(math);
  const SpaceStyle space_style = space_style_argument(spaces);
  const R_xlen_t n = Rf_xlength(x);

  SEXP result = PROTECT(Rf_allocVector(STRSXP, n));
  copy_shape(x, result);
  PROTECT_INDEX buffer_index;
  SEXP buffer = Rf_allocVector(RAWSXP, static_cast<R_xlen_t>(INITIAL_BUFFER));
  PROTECT_WITH_INDEX(buffer, &buffer_index);
  std::size_t capacity = INITIAL_BUFFER;
  std::size_t since_check = 0;
  const bool native_utf8 = native_is_utf8();

  for (R_xlen_t i = 0; i < n; ++i) {
    const SEXP element = STRING_ELT(x, i);
    if (element == NA_STRING) {
      SET_STRING_ELT(result, i, NA_STRING);
      continue;
    }
    // Translations live on R's transient stack; release each one after use.
    const void* vmax = vmaxget();
    std::size_t length = 0;
    const unsigned char* text =
        reinterpret_cast<const unsigned char*>(element_utf8(element, native_utf8, &length));

    ConverterState state;
    state.math = style;
    state.spaces = space_style;
    std::size_t position = 0;
    std::size_t produced = 0;
    for (;;) {
      // Long elements go in slices, so that an interrupt is seen within one.
      const std::size_t slice_end =
          length - position > INTERRUPT_EVERY ? position + INTERRUPT_EVERY : length;
      const bool at_end = slice_end == length;
      char* out = reinterpret_cast<char*>(RAW(buffer));
      const StepResult step = convert_step(state, text + position, slice_end - position,
                                           out + produced, capacity - produced, at_end);
      position += step.consumed;
      produced += step.produced;
      since_check += step.consumed;
      if (step.status == StepStatus::Invalid) {
        char fault[128];
        describe_utf8_error(step.error, fault, sizeof fault);
        raise_errorf("inkmorph_error_encoding", "invalid UTF-8 in element %lld of `x` at byte %llu: %s",
                     static_cast<long long>(i) + 1,
                     static_cast<unsigned long long>(step.error_offset) + 1, fault);
      }
      if (step.status == StepStatus::OutputFull) {
        const std::size_t grown = capacity * 2;
        SEXP bigger = Rf_allocVector(RAWSXP, static_cast<R_xlen_t>(grown));
        std::memcpy(RAW(bigger), RAW(buffer), produced);
        REPROTECT(buffer = bigger, buffer_index);
        capacity = grown;
        continue;
      }
      if (since_check >= INTERRUPT_EVERY) {
        since_check = 0;
        R_CheckUserInterrupt();
      }
      if (step.status == StepStatus::Done && at_end) break;
      // NeedInput at a slice end, or a slice done: go on with the rest.
    }
    if (produced > static_cast<std::size_t>(INT_MAX)) {
      raise_errorf("inkmorph_error_size", "the conversion of element %lld of `x` exceeds R's string limit",
                   static_cast<long long>(i) + 1);
    }
    const char* converted = reinterpret_cast<const char*>(RAW(buffer));
    const cetype_t declared = Rf_getCharCE(element);
    const bool same_mark = declared == CE_UTF8 || (!state.wrote_non_ascii && declared != CE_BYTES);
    if (same_mark && reinterpret_cast<const char*>(text) == R_CHAR(element) && produced == length &&
        std::memcmp(converted, text, length) == 0) {
      // Nothing changed: the element itself is the result (the same bytes,
      // and ASCII or marked UTF-8), which saves R's string cache a lookup.
      SET_STRING_ELT(result, i, element);
    } else {
      const cetype_t encoding = state.wrote_non_ascii ? CE_UTF8 : CE_NATIVE;
      SET_STRING_ELT(result, i, Rf_mkCharLenCE(converted, static_cast<int>(produced), encoding));
    }
    vmaxset(vmax);
  }

  UNPROTECT(2);
  return result;
}
