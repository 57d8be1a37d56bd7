// A check that stops the program with a message; libFuzzer counts the abort
// as a crash and keeps the input that caused it.
#ifndef INKMORPH_FUZZ_CHECK_H
#define INKMORPH_FUZZ_CHECK_H

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, ...)                                      \
  do {                                                                  \
    if (!(condition)) {                                                 \
      std::fprintf(stderr, "%s:%d: check failed: %s\n  ", __FILE__,     \
                   __LINE__, #condition);                               \
      std::fprintf(stderr, __VA_ARGS__);                                \
      std::fprintf(stderr, "\n");                                       \
      std::abort();                                                     \
    }                                                                   \
  } while (0)

#endif
