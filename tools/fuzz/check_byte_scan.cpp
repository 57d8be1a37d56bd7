// One-shot exhaustive check of the converter's run copy: for every vector
// unit this processor has (and the plain loop), for every input length up
// to 80 bytes and the lengths around each multiple of 32 up to 200 (where
// the blocks of 16 and 32 bytes and the switch to the wide scan fall), every position of the byte that ends
// the run, every value of that byte and a few misalignments of the input,
// the run's length is the one the plain byte loop finds, the run's bytes are
// copied, and nothing is read or written outside the input and the output
// (each is a heap block of its exact size, watched by AddressSanitizer).
// The scan that the converter calls, copy_run(), is checked the same way
// with each unit selected in turn; all of it for the copy set of each
// input mode. Exits with status 1 on a disagreement.
#include <array>
#include <cstdio>
#include <string>
#include <cstring>
#include <memory>
#include <vector>

#include "core/convert/byte_scan.h"

namespace {

int failures = 0;

using Scan = std::size_t (*)(const unsigned char*, char*, std::size_t) noexcept;

template <CopySet SET>
std::size_t dispatched(const unsigned char* p, char* o, std::size_t limit) noexcept {
  return copy_run<SET>(p, o, limit);
}

// The length by the definition: bytes up to the first one that is not
// ASCII or that the set does not copy.
std::size_t expected_run(const std::array<bool, 256>& copy, const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n && p[i] < 0x80 && copy[p[i]]) ++i;
  return i;
}

void check_scan(const char* name, const std::array<bool, 256>& copy, Scan scan,
                const std::vector<unsigned char>& copied) {
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 80; ++n) lengths.push_back(n);
  for (std::size_t n = 96; n <= 192; n += 32) {
    for (std::size_t k = n - 1; k <= n + 1; ++k) lengths.push_back(k);
  }
  lengths.push_back(200);
  const std::size_t shifts[] = {0, 1, 31};
  long calls = 0;
  for (const std::size_t shift : shifts) {
    for (const std::size_t length : lengths) {
      std::unique_ptr<unsigned char[]> block(new unsigned char[shift + length]);
      unsigned char* in = block.get() + shift;
      std::unique_ptr<char[]> out(new char[length == 0 ? 1 : length]);
      // The stop position `length` means no stop byte: the run is the whole input.
      for (std::size_t stop = 0; stop <= length; ++stop) {
        for (unsigned value = 0; value < 256; ++value) {
          if (stop == length && value > 0) break;
          for (std::size_t i = 0; i < length; ++i) in[i] = copied[(i * 7 + length + value) % copied.size()];
          if (stop < length) in[stop] = static_cast<unsigned char>(value);
          std::memset(out.get(), 0, length);
          const std::size_t want = expected_run(copy, in, length);
          const std::size_t got = scan(in, out.get(), length);
          ++calls;
          if (got != want || std::memcmp(out.get(), in, got) != 0) {
            if (++failures <= 20) {
              std::fprintf(stderr,
                           "check_byte_scan: %s, length %zu, shift %zu, byte 0x%02X at %zu: run %zu, expected %zu%s\n",
                           name, length, shift, value, stop, got, want,
                           got == want ? " (bytes differ)" : "");
            }
          }
        }
      }
    }
  }
  std::printf("check_byte_scan: %s agrees with the byte loop in %ld runs\n", name, calls);
}

template <CopySet SET>
void check_set(const char* set_name) {
  const std::array<bool, 256>& copy = copy_set<SET>();
  std::vector<unsigned char> copied;
  for (unsigned b = 0; b < 0x80; ++b) {
    if (copy[b]) copied.push_back(static_cast<unsigned char>(b));
  }
  const auto named = [&](const char* unit) { return std::string(set_name) + ", " + unit; };
  check_scan(named("the byte loop").c_str(), copy, copy_run_plain<SET>, copied);
  if (byte_scan_available(ByteScanUnit::Sse2)) check_scan(named("SSE2").c_str(), copy, copy_run_sse2<SET>, copied);
  if (byte_scan_available(ByteScanUnit::Avx2)) check_scan(named("AVX2").c_str(), copy, copy_run_avx2<SET>, copied);
  const struct {
    ByteScanUnit unit;
    const char* name;
  } units[] = {{ByteScanUnit::Plain, "copy_run, plain"},
               {ByteScanUnit::Sse2, "copy_run, SSE2"},
               {ByteScanUnit::Avx2, "copy_run, AVX2"}};
  const ByteScanUnit widest = selected_byte_scan();
  for (const auto& u : units) {
    if (!select_byte_scan(u.unit)) {
      std::printf("check_byte_scan: %s not available here\n", u.name);
      continue;
    }
    check_scan(named(u.name).c_str(), copy, dispatched<SET>, copied);
  }
  select_byte_scan(widest);
}

}  // namespace

int main() {
  check_set<CopySet::Table>("table's rule");
  check_set<CopySet::Latex>("LaTeX input");
  check_set<CopySet::Text>("plain text");
  if (failures != 0) {
    std::fprintf(stderr, "check_byte_scan: %d failures\n", failures);
    return 1;
  }
  return 0;
}
