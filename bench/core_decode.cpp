// Times the LaTeX reader alone, in memory and in one thread: the whole
// input is read first, then decoded block by block into one output buffer
// that is thrown away, so that neither the disk nor R counts.
//
// Build (from the package folder):
//   g++ -std=c++17 -O2 -Isrc bench/core_decode.cpp $(ls src/core/*/*.cpp src/core/threads/posix/*.cpp) -o /tmp/core_decode
// Run:
//   /tmp/core_decode FILE [latex|bibtex] [rounds]
// Prints the median of the rounds in MB/s (10^6 bytes of input a second).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/latex/latex_decoder.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: core_decode FILE [latex|bibtex] [rounds]\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  DecodeRules rules;
  rules.bibtex = argc > 2 && std::strcmp(argv[2], "bibtex") == 0;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
  reverse_table();  // built once, outside the timing
  constexpr std::size_t BLOCK = 1 << 18;
  std::vector<char> out(BLOCK * 2 + DECODER_MIN_ROOM);
  std::vector<double> rates;
  std::size_t produced_total = 0;
  for (int r = 0; r < rounds; ++r) {
    DecoderState state(rules);
    const auto* p = reinterpret_cast<const unsigned char*>(input.data());
    std::size_t at = 0;
    produced_total = 0;
    const auto start = std::chrono::steady_clock::now();
    while (true) {
      const std::size_t n = std::min(BLOCK, input.size() - at);
      const bool at_end = at + n == input.size();
      const DecodeStep step = decode_step(state, p + at, n, out.data(), out.size(), at_end);
      at += step.consumed;
      produced_total += step.produced;
      if (step.status == LatexStepStatus::Invalid || step.status == LatexStepStatus::Unknown) {
        std::fprintf(stderr, "stopped at byte %llu\n", static_cast<unsigned long long>(step.error_offset));
        return 1;
      }
      if (at_end && step.status == LatexStepStatus::Done) break;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rates.push_back(static_cast<double>(input.size()) / seconds / 1e6);
  }
  std::sort(rates.begin(), rates.end());
  std::printf("%s: %.1f MB in, %.1f MB out, median %.1f MB/s over %d rounds\n", argv[1], input.size() / 1e6,
              produced_total / 1e6, rates[rates.size() / 2], rounds);
  return 0;
}
