// The thirteen character classes, one type per class, each with a static
// `holds(code)`: the code of a first character in, TRUE or FALSE out.
// Plain C++17, no R headers.
//
// The locale-dependent classes ask the wide-character classifiers of the
// current character-type locale. The byte classifiers (`isalpha` and so on)
// would be wrong here: they classify one byte of the locale's multibyte
// encoding, so in a UTF-8 locale they call U+00E9 no letter, and codes
// above 255 lie outside their domain. In the POSIX locale both give the
// same answers for the codes 0 to 127, and the wide ones FALSE from 128 on.
#ifndef INKMORPH_CHAR_CLASSES_H
#define INKMORPH_CHAR_CLASSES_H

#include <cstdint>
#include <cwctype>

namespace char_class {

inline std::wint_t as_wint(std::uint32_t code) noexcept {
  return static_cast<std::wint_t>(code);
}

struct Alnum {
  static bool holds(std::uint32_t code) noexcept { return std::iswalnum(as_wint(code)) != 0; }
};
struct Alpha {
  static bool holds(std::uint32_t code) noexcept { return std::iswalpha(as_wint(code)) != 0; }
};
// Fixed test, the same in every locale.
struct Ascii {
  static constexpr bool holds(std::uint32_t code) noexcept { return code <= 127; }
};
// Horizontal tab counts as blank in every locale, also where the locale's
// blank class lacks it.
struct Blank {
  static bool holds(std::uint32_t code) noexcept {
    return code == 9 || std::iswblank(as_wint(code)) != 0;
  }
};
struct Cntrl {
  static bool holds(std::uint32_t code) noexcept { return std::iswcntrl(as_wint(code)) != 0; }
};
// Fixed test: the ten ASCII digits only, no other decimal digit. Codes
// below 48 wrap around to large numbers.
struct Digit {
  static constexpr bool holds(std::uint32_t code) noexcept { return code - 48u <= 9u; }
};
struct Graph {
  static bool holds(std::uint32_t code) noexcept { return std::iswgraph(as_wint(code)) != 0; }
};
struct Lower {
  static bool holds(std::uint32_t code) noexcept { return std::iswlower(as_wint(code)) != 0; }
};
struct Print {
  static bool holds(std::uint32_t code) noexcept { return std::iswprint(as_wint(code)) != 0; }
};
struct Punct {
  static bool holds(std::uint32_t code) noexcept { return std::iswpunct(as_wint(code)) != 0; }
};
struct Space {
  static bool holds(std::uint32_t code) noexcept { return std::iswspace(as_wint(code)) != 0; }
};
struct Upper {
  static bool holds(std::uint32_t code) noexcept { return std::iswupper(as_wint(code)) != 0; }
};
struct Xdigit {
  static bool holds(std::uint32_t code) noexcept { return std::iswxdigit(as_wint(code)) != 0; }
};

static_assert(Digit::holds(48) && Digit::holds(57) && !Digit::holds(47) && !Digit::holds(58));
static_assert(!Digit::holds(0) && !Digit::holds(0x0665));
static_assert(Ascii::holds(0) && Ascii::holds(127) && !Ascii::holds(128));

}  // namespace char_class

// The list of the classes, one line each: the name of the predicate
// (is_<name>) and its type above. The entry points, their declarations
// and their registration are all made from this list, so a class is added
// in this file alone (and in the R list of classes, R/char_classes.R).
// Calls X(name, Type) for each class, in alphabetical order.
#define INKMORPH_CHAR_CLASSES(X) \
  X(alnum, Alnum)                \
  X(alpha, Alpha)                \
  X(ascii, Ascii)                \
  X(blank, Blank)                \
  X(cntrl, Cntrl)                \
  X(digit, Digit)                \
  X(graph, Graph)                \
  X(lower, Lower)                \
  X(print, Print)                \
  X(punct, Punct)                \
  X(space, Space)                \
  X(upper, Upper)                \
  X(xdigit, Xdigit)


#endif
