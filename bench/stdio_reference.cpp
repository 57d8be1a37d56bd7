// The character-at-a-time algorithm that inkmorph_file() must match byte
// for byte on valid input: set LC_CTYPE to C.UTF-8, read wide characters
// with fgetwc, write a row's text with fputs, an unmapped character above
// 127 with "%lc" and any other with fputc. Built against the package's own
// table header, so both sides use the same rows.
//   stdio_reference INPUT OUTPUT     -> prints "seconds <elapsed>"
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cwchar>

#include "core/table/latex_table.h"

int main(int argc, char** argv) {
  if (argc != 3) { std::fprintf(stderr, "usage: stdio_reference INPUT OUTPUT\n"); return 2; }
  const auto t0 = std::chrono::steady_clock::now();
  std::setlocale(LC_CTYPE, "C.UTF-8");
  FILE* in = std::fopen(argv[1], "r, ccs=UTF-8");
  FILE* out = std::fopen(argv[2], "w");
  if (in == nullptr || out == nullptr) { std::perror("stdio_reference"); return 1; }
  for (;;) {
    const wint_t c = std::fgetwc(in);
    if (c == WEOF) break;
    const std::uint32_t code = static_cast<std::uint32_t>(c);
    const int row = find_latex(code);
    if (row != LATEX_NOT_FOUND) {
      std::fputs(latex_texts[row], out);
    } else if (code > 127) {
      std::fprintf(out, "%lc", static_cast<wint_t>(c));
    } else {
      std::fputc(static_cast<int>(code), out);
    }
  }
  std::fclose(in);
  std::fclose(out);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("seconds %.6f\n", s);
  return 0;
}
