// Converts each input file given with the core's file job, in every
// setting of the conversion rules (every choice of from, math, spaces and
// fallback), and prints one line per conversion: the input's name, the
// setting, the outcome with its error, byte, line and character, and the
// size and FNV-1a hash of the output. Built natively and for Windows, the
// two runs on the same inputs must print the same lines: the same bytes
// out of every conversion, and the same failures.
//
// Usage: convert_every_setting WORK_DIR THREADS FILE...
//   WORK_DIR  where the output file is written (and replaced) each time
//   THREADS   worker threads of the file job (0: the calling thread alone)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/convert/conversion_rules.h"
#include "core/files/file_jobs.h"

namespace {

const char* base_name(const char* path) {
  const char* name = path;
  for (const char* c = path; *c != '\0'; ++c) {
    if (*c == '/' || *c == '\\') name = c + 1;
  }
  return name;
}

// The size and FNV-1a hash of a file's bytes, or false when it cannot be read.
bool hash_file(const std::string& path, std::uint64_t* size, std::uint64_t* hash) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  *size = 0;
  *hash = 0xcbf29ce484222325u;
  static unsigned char buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    for (std::size_t i = 0; i < got; ++i) *hash = (*hash ^ buffer[i]) * 0x100000001b3u;
    *size += got;
  }
  std::fclose(file);
  return true;
}

const char* outcome_name(FileOutcome outcome) {
  switch (outcome) {
    case FileOutcome::Done: return "done";
    case FileOutcome::FileError: return "file-error";
    case FileOutcome::InvalidUtf8: return "invalid-utf8";
    case FileOutcome::Interrupted: return "interrupted";
    case FileOutcome::OutOfMemory: return "out-of-memory";
    case FileOutcome::Unmapped: return "unmapped";
    case FileOutcome::Internal: return "internal";
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: convert_every_setting WORK_DIR THREADS FILE...\n");
    return 2;
  }
  const std::string output = std::string(argv[1]) + "/converted.tex";
  const unsigned threads = static_cast<unsigned>(std::atoi(argv[2]));
  const RuleArgument arguments[] = {RuleArgument::From, RuleArgument::Math, RuleArgument::Spaces,
                                    RuleArgument::Fallback};
  std::size_t counts[RULE_ARGUMENT_COUNT];
  std::size_t settings = 1;
  for (std::size_t a = 0; a < RULE_ARGUMENT_COUNT; ++a) {
    counts[a] = rule_choice_count(arguments[a]);
    settings *= counts[a];
  }
  static FileJobResult result;
  int failures = 0;
  for (int f = 3; f < argc; ++f) {
    for (std::size_t setting = 0; setting < settings; ++setting) {
      RuleChoices choices;
      std::string name;
      std::size_t rest = setting;
      for (std::size_t a = 0; a < RULE_ARGUMENT_COUNT; ++a) {
        const std::size_t choice = rest % counts[a];
        rest /= counts[a];
        choices[arguments[a]] = static_cast<int>(choice) + 1;
        name += std::string(a == 0 ? "" : ",") + rule_choice_name(arguments[a], choice);
      }
      ConversionRules rules;
      RuleArgument bad;
      if (!rules_of_choices(choices, &rules, &bad)) {
        std::fprintf(stderr, "no rules for %s\n", name.c_str());
        return 2;
      }
      std::remove(output.c_str());
      convert_file(argv[f], output.c_str(), rules, nullptr, nullptr, &result, false, threads);
      std::uint64_t size = 0, hash = 0;
      const bool written = result.outcome == FileOutcome::Done && hash_file(output, &size, &hash);
      if (result.outcome == FileOutcome::FileError || result.outcome == FileOutcome::Internal ||
          result.outcome == FileOutcome::OutOfMemory || (result.outcome == FileOutcome::Done && !written)) {
        std::fprintf(stderr, "%s %s: %s\n", base_name(argv[f]), name.c_str(), result.message);
        ++failures;
      }
      std::printf("%s %s %s byte=%llu line=%llu code=%X size=%llu fnv=%016llx\n", base_name(argv[f]), name.c_str(),
                  outcome_name(result.outcome), static_cast<unsigned long long>(result.byte),
                  static_cast<unsigned long long>(result.line), static_cast<unsigned>(result.code),
                  static_cast<unsigned long long>(size), static_cast<unsigned long long>(hash));
    }
  }
  std::remove(output.c_str());
  return failures == 0 ? 0 : 1;
}
