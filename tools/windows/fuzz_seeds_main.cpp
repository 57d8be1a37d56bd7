// A main() for a libFuzzer target where libFuzzer is not at hand (a
// MinGW-w64 build run under Wine): runs the target once on every file
// given, as libFuzzer runs the seeds of its corpus, and reports how many.
// A failed check of the target aborts, as under libFuzzer. Built with
// -DHAS_FUZZER_INITIALIZE for a target that defines LLVMFuzzerInitialize.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
#ifdef HAS_FUZZER_INITIALIZE
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
#endif

int main(int argc, char** argv) {
#ifdef HAS_FUZZER_INITIALIZE
  LLVMFuzzerInitialize(&argc, &argv);
#endif
  int run = 0;
  for (int i = 1; i < argc; ++i) {
    std::FILE* file = std::fopen(argv[i], "rb");
    if (file == nullptr) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    LLVMFuzzerTestOneInput(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    ++run;
  }
  std::printf("%d inputs run\n", run);
  return 0;
}
