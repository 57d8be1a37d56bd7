// Times the conversion core alone, in memory: the whole input is read
// first, then converted block by block into one output buffer that is
// thrown away, so that neither the disk nor the kernel's copies count.
// What is left is the converter's own cost, for profiling it (perf record)
// and for comparing two builds of it.
//
// Build (from the package folder):
//   g++ -std=c++17 -O2 -g -Isrc bench/core_convert.cpp $(ls src/core/*/*.cpp) -o /tmp/core_convert
// Run:
//   /tmp/core_convert FILE [FROM] [MATH] [SPACES] [rounds]
// where FROM, MATH and SPACES are the choices of to_latex()'s arguments
// (text, latex, table, bibtex; ensuremath, bare, dollar; keep, bare), by
// default the first of each, as there.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/convert/stream_converter.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: core_convert FILE [FROM] [MATH] [SPACES] [rounds]\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::string input;
  file.seekg(0, std::ios::end);
  input.resize(static_cast<std::size_t>(file.tellg()));
  file.seekg(0);
  file.read(&input[0], static_cast<std::streamsize>(input.size()));
  const int rounds = argc > 5 ? std::atoi(argv[5]) : 5;

  RuleChoices choices;
  const RuleArgument named[] = {RuleArgument::From, RuleArgument::Math, RuleArgument::Spaces};
  for (int k = 0; k < 3 && k + 2 < argc; ++k) {
    choices[named[k]] = rule_choice_index(named[k], argv[k + 2]);
    if (choices[named[k]] == 0) {
      std::fprintf(stderr, "no %s choice named %s\n", rule_argument_name(named[k]), argv[k + 2]);
      return 2;
    }
  }
  ConversionRules rules;
  RuleArgument bad;
  if (!rules_of_choices(choices, &rules, &bad)) return 2;

  constexpr std::size_t BLOCK = 1 << 20;
  std::vector<char> out(BLOCK);
  double best = 1e30;
  std::uint64_t produced = 0;
  for (int r = 0; r < rounds; ++r) {
    ConverterState state(rules);
    produced = 0;
    const auto start = std::chrono::steady_clock::now();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(input.data());
    std::size_t left = input.size();
    for (;;) {
      const std::size_t n = left < BLOCK ? left : BLOCK;
      const bool at_end = n == left;
      std::size_t at = 0;
      std::size_t pending = 0;
      for (;;) {
        const StepResult step = convert_step(state, p + at, n - at, out.data() + pending, out.size() - pending, at_end);
        at += step.consumed;
        pending += step.produced;
        if (step.status == StepStatus::OutputFull) {
          produced += pending;
          pending = 0;
          continue;
        }
        if (step.status != StepStatus::Done && step.status != StepStatus::NeedInput) {
          std::fprintf(stderr, "conversion stopped at byte %llu\n", static_cast<unsigned long long>(step.error_offset));
          return 1;
        }
        break;
      }
      produced += pending;
      p += at;
      left -= at;
      if (at_end) break;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds < best) best = seconds;
  }
  const auto name = [&](RuleArgument argument) {
    const int index = choices[argument];
    return rule_choice_name(argument, index == 0 ? 0 : static_cast<std::size_t>(index) - 1);
  };
  std::printf("%s %s %s %s: %.0f MiB/s of input (best of %d), output %.2fx input\n", argv[1],
              name(RuleArgument::From), name(RuleArgument::Math), name(RuleArgument::Spaces),
              input.size() / best / 1048576.0, rounds,
              static_cast<double>(produced) / static_cast<double>(input.size()));
  return 0;
}
