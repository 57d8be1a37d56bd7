// libFuzzer target: a text converted by worker threads in chunks, against
// the same text converted in one piece by one state.
//
// The first two bytes choose the setting, the chunk size (1 to 64 bytes,
// so that a short input makes many chunks, chains of chunks without a
// restart point among them) and the number of workers (1 to 3); the rest
// is the text. Checked on every input:
// - where the whole conversion succeeds: the same bytes and the same
//   non-ASCII flag;
// - where it stops (invalid UTF-8, fallback Error): the same stop, at the
//   same offset, with the same fault or character;
// - nothing is read or written out of bounds, no thread outlives the call
//   (AddressSanitizer; run the target under ThreadSanitizer for the
//   threads' hand-overs).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "check.h"
#include "convert_harness.h"
#include "core/convert/chunked_text.h"

using namespace convert_harness;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const std::vector<ConversionRules> settings = all_settings();
  const ConversionRules& rules = settings[data[0] % settings.size()];
  const std::size_t chunk_size = 1 + data[1] % 64;
  const unsigned threads = 1 + (data[1] >> 6) % 3;
  const std::uint8_t* text = data + 2;
  const std::size_t n = size - 2;

  static Outcome whole;
  convert(text, n, rules, {n == 0 ? 1 : n, n * 64 + CONVERTER_MIN_ROOM, 0}, whole);

  const ChunkedResult chunked = convert_in_chunks(text, n, rules, threads, SIZE_MAX, nullptr, nullptr, chunk_size);
  if (whole.valid && !whole.unmapped) {
    FUZZ_CHECK(chunked.outcome == ChunkedOutcome::Done, "outcome %d where the whole run succeeds",
               static_cast<int>(chunked.outcome));
    const std::string got(chunked.output, chunked.produced);
    FUZZ_CHECK(got == whole.output, "chunks of %zu by %u workers give %zu bytes, the whole run %zu", chunk_size,
               threads, got.size(), whole.output.size());
    FUZZ_CHECK(chunked.wrote_non_ascii == whole.non_ascii, "non-ASCII flag %d, the whole run %d",
               chunked.wrote_non_ascii, whole.non_ascii);
    std::free(chunked.output);
    return 0;
  }
  FUZZ_CHECK(chunked.outcome == ChunkedOutcome::Failed && chunked.output == nullptr,
             "outcome %d where the whole run stops", static_cast<int>(chunked.outcome));
  const StepResult& stop = chunked.failure;
  FUZZ_CHECK(stop.error_offset == whole.offset, "stop at %llu, the whole run at %llu",
             static_cast<unsigned long long>(stop.error_offset), static_cast<unsigned long long>(whole.offset));
  if (whole.unmapped) {
    FUZZ_CHECK(stop.status == StepStatus::Unmapped && stop.unmapped_code == whole.unmapped_code,
               "stop %d for U+%04X where the whole run finds U+%04X unmapped", static_cast<int>(stop.status),
               stop.unmapped_code, whole.unmapped_code);
  } else {
    FUZZ_CHECK(stop.status == StepStatus::Invalid && stop.error.fault == whole.fault,
               "stop %d, fault %d where the whole run finds fault %d", static_cast<int>(stop.status),
               static_cast<int>(stop.error.fault), static_cast<int>(whole.fault));
  }
  return 0;
}
