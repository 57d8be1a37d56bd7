#include "r/strings.h"

#include <R_ext/Memory.h>
#include <R_ext/Riconv.h>

#include <cstring>

namespace {

bool all_ascii(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  }
  return true;
}

// Native text of a session whose encoding is not UTF-8, translated to
// UTF-8 by iconv, which (unlike R's own translation) stops at the first
// byte that is not valid in the native encoding instead of writing "<xx>"
// in its place.
const char* native_to_utf8(SEXP element, R_xlen_t index, std::size_t* length) {
  void* converter = Riconv_open("UTF-8", "");
  if (converter == reinterpret_cast<void*>(-1)) {
    const char* text = Rf_translateCharUTF8(element);
    *length = std::strlen(text);
    return text;
  }
  const std::size_t size = static_cast<std::size_t>(LENGTH(element));
  // A native character of n bytes is at most 4 bytes of UTF-8 for each.
  char* out = R_alloc(size * 4 + 1, 1);
  const char* in = R_CHAR(element);
  std::size_t in_left = size;
  char* next = out;
  std::size_t out_left = size * 4;
  const std::size_t done = Riconv(converter, &in, &in_left, &next, &out_left);
  Riconv_close(converter);
  if (done == static_cast<std::size_t>(-1)) {
    raise_native_encoding_error(index, reinterpret_cast<const unsigned char*>(R_CHAR(element)),
                                size - in_left);
  }
  *length = static_cast<std::size_t>(next - out);
  *next = '\0';
  return out;
}

}  // namespace

const char* element_utf8(SEXP element, bool native_utf8, R_xlen_t index, std::size_t* length) {
  const cetype_t encoding = Rf_getCharCE(element);
  const std::size_t size = static_cast<std::size_t>(LENGTH(element));
  if (encoding == CE_UTF8 || encoding == CE_BYTES || (encoding == CE_NATIVE && native_utf8) ||
      all_ascii(R_CHAR(element), size)) {
    *length = size;
    return R_CHAR(element);
  }
  if (encoding == CE_NATIVE) return native_to_utf8(element, index, length);
  const char* text = Rf_translateCharUTF8(element);
  *length = std::strlen(text);
  return text;
}

std::uint32_t element_first_code(SEXP element, const TextLocale& locale, WcharScratch& scratch) {
  if (Rf_getCharCE(element) == CE_BYTES) {
    // R refuses to translate "bytes"; they are read as UTF-8 instead.
    std::uint32_t code = REPLACEMENT_CODE;
    utf8_first_code(R_CHAR(element), code);
    return code;
  }
  // A translation is allocated on R's transient stack, which lives until
  // the .Call ends; release it at once, so that a loop over many elements
  // does not pile them up.
  const void* transient = vmaxget();
  const std::uint32_t code = first_char_code(Rf_translateChar(element), locale, scratch);
  vmaxset(transient);
  return code;
}
