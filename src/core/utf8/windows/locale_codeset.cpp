// The locale's encoding on Windows: the code page that ends the name of
// the C library's character-type locale ("English_United States.utf8",
// ".1252").
#ifdef _WIN32
#include <clocale>
#include <cstring>

#include "core/utf8/locale_text.h"

const char* locale_codeset_name() noexcept {
  const char* name = std::setlocale(LC_CTYPE, nullptr);
  if (name == nullptr) return nullptr;
  const char* dot = std::strrchr(name, '.');
  return dot != nullptr ? dot + 1 : name;
}
#endif
