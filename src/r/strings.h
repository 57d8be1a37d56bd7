// Reading the elements of a character vector: their text as UTF-8 bytes,
// their first character, and the sliced walk through an element's bytes
// that the string doors (to_latex(), unmapped()) share.
//
// Strings declared "bytes" follow one rule in every function: their bytes
// are taken as UTF-8. Valid, they are decoded; invalid, they are what any
// invalid text is for the function (U+FFFD as a first character, an
// encoding error for the doors that read whole strings).
#ifndef INKMORPH_STRINGS_H
#define INKMORPH_STRINGS_H

#include <cstddef>
#include <cstdint>

#define R_NO_REMAP
#include <R_ext/Utils.h>
#include <Rinternals.h>

#include "core/utf8/locale_text.h"
#include "r/conditions.h"

// Element text as UTF-8 bytes. Text that is UTF-8 already (marked so, or
// native in a UTF-8 session, or "bytes", or ASCII) is taken as it is
// stored, so that bytes which are not UTF-8 reach the decoder instead of
// R's "<xx>" substitutes; latin1 and other native text is translated (on
// R's transient stack: release it with vmaxset()). Native text that is not
// valid in the session's encoding is the encoding error of element
// `index`, never R's escapes taken as text. `native_utf8` is
// locale_codeset_is_utf8(), asked once per call.
const char* element_utf8(SEXP element, bool native_utf8, R_xlen_t index, std::size_t* length);

// Calls visit(index, text, length) with the UTF-8 bytes (element_utf8())
// of every element of `x` that is not NA, releasing each translation after
// its visit.
template <class Visit>
void for_each_utf8_element(SEXP x, Visit&& visit) {
  const R_xlen_t n = Rf_xlength(x);
  const bool native_utf8 = locale_codeset_is_utf8();
  for (R_xlen_t i = 0; i < n; ++i) {
    const SEXP element = STRING_ELT(x, i);
    if (element == NA_STRING) continue;
    const void* vmax = vmaxget();
    std::size_t length = 0;
    const auto* text = reinterpret_cast<const unsigned char*>(element_utf8(element, native_utf8, i, &length));
    visit(i, text, length);
    vmaxset(vmax);
  }
}

// The code of the first character of `element` (a CHARSXP): translated to
// the native encoding and decoded as the locale decodes it, except for
// "bytes", decoded as UTF-8. An empty text gives 0, one whose first
// character does not decode REPLACEMENT_CODE, and R's missing string reads
// as "NA" (U+004E). Any translation is released before it returns.
std::uint32_t element_first_code(SEXP element, const TextLocale& locale, WcharScratch& scratch);

// Long elements are walked in slices of this many bytes, and an interrupt
// is looked for after as many bytes across elements.
constexpr std::size_t STRING_SLICE = 4u << 20;

enum class SliceStatus : std::uint8_t {
  Finished,  // the slice is used up
  Partial,   // call again with the rest (room ran out, or a character was cut)
  Invalid,   // not UTF-8: `error` at `error_offset` from the element's start
};

struct SliceStep {
  SliceStatus status;
  std::size_t consumed;
  Utf8Error error;
  std::uint64_t error_offset;
};

// Hands `step(bytes, n, at_end)` the `length` bytes of element `index` in
// slices until it has finished the last one. Raises the element's encoding
// error when a step finds invalid UTF-8, and lets R look for an interrupt
// every STRING_SLICE bytes (`since_check` carries the count across
// elements). Only R-owned memory, or memory under with_release(), may be
// live around the call: the interrupt and the error unwind it.
template <class Step>
void walk_element(const unsigned char* text, std::size_t length, R_xlen_t index, std::size_t& since_check,
                  Step&& step) {
  std::size_t position = 0;
  for (;;) {
    const std::size_t slice_end = length - position > STRING_SLICE ? position + STRING_SLICE : length;
    const bool at_end = slice_end == length;
    const SliceStep done = step(text + position, slice_end - position, at_end);
    position += done.consumed;
    since_check += done.consumed;
    if (done.status == SliceStatus::Invalid) {
      raise_element_encoding_error(index, text, done.error_offset, done.error);
    }
    if (since_check >= STRING_SLICE) {
      since_check = 0;
      R_CheckUserInterrupt();
    }
    if (at_end && done.status == SliceStatus::Finished) return;
  }
}

#endif
