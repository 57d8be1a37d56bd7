// The lookup done the slowest, most obvious way: read every key.
#ifndef INKMORPH_FUZZ_REFERENCE_LOOKUP_H
#define INKMORPH_FUZZ_REFERENCE_LOOKUP_H

#include <cstdint>

#include "core/table/latex_table.h"

inline int ref_find_latex(std::uint32_t code) {
  for (int i = 0; i < LATEX_TABLE_SIZE; ++i) {
    if (latex_codes[i] == code) return i;
  }
  return LATEX_NOT_FOUND;
}

#endif
