// libFuzzer target: first-character decoding and the lookup, on arbitrary
// bytes under a UTF-8 character-type locale.
//
// Properties checked on every input (the bytes up to the first NUL, as an
// R string holds them):
// - nothing is read or written out of bounds (the text and the scratch are
//   heap blocks of their exact size, watched by AddressSanitizer);
// - the code does not depend on what the scratch held before the call;
// - an empty text gives 0; a text whose first character is valid UTF-8
//   gives that character's code point, whatever follows it;
// - an overlong form, a surrogate, a truncated character or a stray
//   continuation byte first gives the replacement code; otherwise the code
//   is what the C library decodes for the first character alone;
// - find_latex() on the code agrees with a scan of every key.
#include <clocale>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

#include "core/utf8/locale_text.h"
#include "check.h"
#include "reference_lookup.h"
#include "reference_utf8.h"

namespace {

std::uint32_t decode(const std::string& text, wchar_t fill) {
  std::unique_ptr<char[]> bytes(new char[text.size() + 1]);
  std::memcpy(bytes.get(), text.c_str(), text.size() + 1);
  std::unique_ptr<WcharScratch> scratch(new WcharScratch);
  for (wchar_t& unit : scratch->units) unit = fill;
  return decode_first_char(bytes.get(), *scratch);
}

// What the C library makes of the first character on its own.
std::uint32_t library_first_char(const std::string& text) {
  std::mbstate_t state{};
  wchar_t first = 0;
  const std::size_t used = std::mbrtowc(&first, text.c_str(), text.size() + 1, &state);
  if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
    return REPLACEMENT_CODE;
  }
  return wchar_code(first);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
    std::fprintf(stderr, "fuzz_first_char: the C.UTF-8 locale is missing\n");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(std::strlen(text.c_str()));

  const std::uint32_t code = decode(text, 0);
  const std::uint32_t after_other = decode(text, static_cast<wchar_t>(0x00E9));
  FUZZ_CHECK(code == after_other, "code %#x, but %#x after a scratch full of U+00E9", code,
             after_other);

  std::unique_ptr<WcharScratch> scratch(new WcharScratch());
  const std::uint32_t strict = first_char_code(text.c_str(), TextLocale{true, false}, *scratch);
  if (text.empty()) {
    FUZZ_CHECK(code == 0, "empty text gave %#x", code);
    FUZZ_CHECK(strict == 0, "strict decoding of the empty text gave %#x", strict);
  } else {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const RefChar first = ref_decode(bytes, text.size());
    switch (first.fault) {
      case RefFault::None:
        FUZZ_CHECK(code == first.code, "gave %#x, the first character is U+%04X", code,
                   first.code);
        FUZZ_CHECK(strict == first.code, "strict decoding gave %#x, the first character is U+%04X",
                   strict, first.code);
        break;
      case RefFault::StrayContinuation:
      case RefFault::Truncated:
      case RefFault::BadContinuation:
      case RefFault::Overlong:
      case RefFault::Surrogate:
        FUZZ_CHECK(code == REPLACEMENT_CODE, "malformed first character gave %#x", code);
        FUZZ_CHECK(strict == REPLACEMENT_CODE, "strict decoding of a malformed first character gave %#x",
                   strict);
        break;
      case RefFault::BadLead:
      case RefFault::TooLarge:
        // glibc still decodes the old 5- and 6-byte forms and values above
        // U+10FFFF; the decoding follows the C library here.
        FUZZ_CHECK(code == library_first_char(text), "gave %#x, the C library %#x", code,
                   library_first_char(text));
        FUZZ_CHECK(strict == REPLACEMENT_CODE, "strict decoding of a malformed first character gave %#x",
                   strict);
        break;
    }
  }

  FUZZ_CHECK(find_latex(code) == ref_find_latex(code), "find_latex(%#x) = %d, a scan finds %d",
             code, find_latex(code), ref_find_latex(code));
  return 0;
}
