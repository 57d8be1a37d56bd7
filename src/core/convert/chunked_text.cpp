/*
 * Splits a text into consecutive chunks, has a pool of workers convert them, and copies the
 * results in text order into one malloc()ed buffer. The calling thread does both the cutting and
 * the joining: it fills the free slots, takes the oldest chunk, appends its output, and only then
 * submits more, so a slot is not refilled while its output is still being copied. The counts of
 * chunks submitted and taken tie the two sides together, and their difference never passes the
 * number of slots. The early exits free the partial output, so only a Done result carries a
 * buffer.
 */
#include "core/convert/chunked_text.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/convert/chunk_pool.h"
#include "core/convert/restart_points.h"

namespace {

// The calling thread asks about an interrupt after this much input.
constexpr std::size_t TEXT_INTERRUPT_EVERY = 4u << 20;

// Takes ownership of `output`; free() ignores a nullptr. The result is value-initialised, so its
// buffer pointer is null and the caller has nothing to free.
ChunkedResult ended(ChunkedOutcome outcome, char* output) noexcept {
  std::free(output);
  ChunkedResult result{};
  result.outcome = outcome;
  return result;
}

// Hands out chunks of the text in order, each up to `chunk_size` bytes and
// cut at a restart point where there is one.
class TextCutter {
 public:
  TextCutter(const unsigned char* text, std::size_t n, std::size_t chunk_size)
      : text_(text), n_(n), chunk_size_(chunk_size) {}
  bool finished() const noexcept { return finished_; }
  void next(Chunk& chunk) noexcept {
    const std::size_t left = n_ - position_;
    bool at_restart = false;
    // An empty text still yields one chunk, of length 0, because finished_ turns true only once a
    // last chunk has been handed out.
    const bool last = left <= chunk_size_;
    const std::size_t length = last ? left : chunk_length(text_ + position_, chunk_size_, &at_restart);
    chunk.input = text_ + position_;
    chunk.length = length;
    chunk.in_place = true;
    chunk.start = position_;
    // A chunk is fresh when the one before it ended at a restart point; the first always is. After
    // a cut elsewhere, the earlier chunk's at_end and this flag are both false.
    chunk.fresh = next_fresh_;
    chunk.at_end = last || at_restart;
    next_fresh_ = chunk.at_end;
    position_ += length;
    finished_ = last;
  }

 private:
  const unsigned char* text_;
  std::size_t n_;
  std::size_t chunk_size_;
  std::size_t position_ = 0;
  bool next_fresh_ = true;
  bool finished_ = false;
};

}  // namespace

std::size_t grown_capacity(std::size_t capacity, std::size_t produced, std::size_t consumed,
                           std::size_t length) noexcept {
  const std::size_t rest = length > consumed ? length - consumed : 0;
  // With nothing consumed there is no rate yet, so two output bytes per input byte are assumed. If
  // the first 1,000,000 of 2,000,000 bytes gave 3,000,000, the rate is 3 and the estimate
  // 3,000,000 + 1,000,000 * 3 * 1.0625 = 6,187,500, plus the fixed room.
  const double rate = consumed > 0 ? static_cast<double>(produced) / static_cast<double>(consumed) : 2.0;
  const double estimate = static_cast<double>(produced) + static_cast<double>(rest) * rate * 1.0625 +
                          static_cast<double>(CONVERTER_MIN_ROOM) + 4096.0;
  const double least = static_cast<double>(capacity) * 1.5;
  return static_cast<std::size_t>(estimate > least ? estimate : least);
}

ChunkedResult convert_in_chunks(const unsigned char* text, std::size_t n, const ConversionRules& rules,
                                unsigned threads, std::size_t max_output, ChunkedInterruptCheck interrupted,
                                void* context, std::size_t chunk_size) noexcept {
  // Declared outside the try block so that the handlers can free it.
  char* output = nullptr;
  if (chunk_size == 0) chunk_size = 1;
  // LaTeX input carries its own state across line ends (math, raw
  // arguments, groups), so no line end is a restart point there: it is
  // converted as one chunk.
  if (rules.from == InputMode::Latex && n > chunk_size) chunk_size = n;
  try {
    ChunkPool pool(rules, 2 * threads + 2, 0, 2 * chunk_size);
    if (pool.start(threads) == 0) return ended(ChunkedOutcome::NoThreads, nullptr);

    // Most text grows little (accents, a few symbols): room for a quarter
    // more than the input is made at once, so it needs no regrowth.
    std::size_t capacity = n + n / 4 + CONVERTER_MIN_ROOM;
    output = static_cast<char*>(std::malloc(capacity));
    if (output == nullptr) return ended(ChunkedOutcome::OutOfMemory, nullptr);
    std::size_t produced = 0;
    std::size_t consumed = 0;
    bool non_ascii = false;
    std::size_t since_check = 0;
    TextCutter cutter(text, n, chunk_size);
    std::uint64_t taken = 0;

    for (;;) {
      while (!cutter.finished() && pool.submitted() - taken < pool.slots()) {
        cutter.next(pool.chunk(pool.submitted()));
        pool.submit();
      }
      // The loop above submits at least one chunk while text is left, so equal counts mean that
      // all of it has been cut and joined.
      if (taken == pool.submitted()) break;
      const Chunk& done = pool.take(taken++);
      switch (done.outcome) {
        case ChunkOutcome::Converted: break;
        // All earlier chunks were converted, so this is the first failure in text order, whichever
        // worker met one first.
        case ChunkOutcome::Failed: {
          pool.stop();
          ChunkedResult result = ended(ChunkedOutcome::Failed, output);
          result.failure = done.failure;
          return result;
        }
        case ChunkOutcome::OutOfMemory: pool.stop(); return ended(ChunkedOutcome::OutOfMemory, output);
        case ChunkOutcome::Stuck: pool.stop(); return ended(ChunkedOutcome::Internal, output);
      }
      if (done.produced > max_output - produced || produced + done.produced > max_output) {
        pool.stop();
        return ended(ChunkedOutcome::TooLong, output);
      }
      if (capacity - produced < done.produced) {
        std::size_t grown = grown_capacity(capacity, produced, consumed, n);
        // The estimate does not count the chunk in hand, whose output may be denser than the text
        // before it.
        if (grown < produced + done.produced) grown = produced + done.produced;
        char* bigger = static_cast<char*>(std::realloc(output, grown));
        // A failed realloc() leaves the old block allocated, and ended() frees it.
        if (bigger == nullptr) {
          pool.stop();
          return ended(ChunkedOutcome::OutOfMemory, output);
        }
        output = bigger;
        capacity = grown;
      }
      std::memcpy(output + produced, done.output, done.produced);
      produced += done.produced;
      consumed += done.length;
      non_ascii = non_ascii || done.wrote_non_ascii;
      since_check += done.length;
      // Tested once per chunk: with full chunks of 262,144 bytes, that is a call after every 16.
      if (since_check >= TEXT_INTERRUPT_EVERY) {
        since_check = 0;
        if (interrupted != nullptr && interrupted(context)) {
          pool.stop();
          return ended(ChunkedOutcome::Interrupted, output);
        }
      }
    }
    pool.stop();
    ChunkedResult result{};
    result.outcome = ChunkedOutcome::Done;
    result.output = output;
    result.produced = produced;
    result.wrote_non_ascii = non_ascii;
    return result;
  } catch (const std::bad_alloc&) {
    return ended(ChunkedOutcome::OutOfMemory, output);
  } catch (...) {
    return ended(ChunkedOutcome::Internal, output);
  }
}
