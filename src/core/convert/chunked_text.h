// The conversion of one long text in memory by worker threads: the text is
// cut into chunks at restart points, the workers convert them side by
// side, and the calling thread joins their outputs, in order, into one
// buffer. The result is the bytes of one conversion of the whole text.
#ifndef INKMORPH_CHUNKED_TEXT_H
#define INKMORPH_CHUNKED_TEXT_H

#include <cstddef>
#include <cstdint>

#include "core/convert/stream_converter.h"

enum class ChunkedOutcome : std::uint8_t {
  Done,
  Failed,       // the conversion stopped: `failure` (Invalid or Unmapped), offsets from the text's start
  TooLong,      // the output would pass `max_output` bytes
  OutOfMemory,
  Interrupted,  // `interrupted` said so
  NoThreads,    // no worker could be started: nothing was done
  Internal,     // a fault of ours
};

// Asks whether the user wants the conversion to stop; called from the
// calling thread only, every few megabytes. It must not unwind.
using ChunkedInterruptCheck = bool (*)(void* context);

struct ChunkedResult {
  ChunkedOutcome outcome;
  char* output;          // malloc()ed, `produced` bytes; the caller frees it (nullptr unless Done)
  std::size_t produced;
  bool wrote_non_ascii;  // some output byte is 0x80 or above
  StepResult failure;
};

// Chunks of a text in memory: large enough that handing one over costs
// nothing next to converting it.
constexpr std::size_t TEXT_CHUNK_SIZE = 1 << 18;

// Converts the n bytes at `text` under `rules` (math and space styles,
// input mode, brace protection, fallback) with up to `threads` workers, in
// chunks of up to `chunk_size` bytes.
ChunkedResult convert_in_chunks(const unsigned char* text, std::size_t n, const ConversionRules& rules,
                                unsigned threads, std::size_t max_output, ChunkedInterruptCheck interrupted,
                                void* context, std::size_t chunk_size = TEXT_CHUNK_SIZE) noexcept;

// The new size of an output buffer that is full after `produced` bytes of
// output for `consumed` of a text's `length` input bytes: the output so far
// plus the rest of the input at the rate seen so far and a sixteenth more,
// so that text of one kind is converted with one regrowth; at least half as
// much again as `capacity`, so that a text whose rate changes needs few.
std::size_t grown_capacity(std::size_t capacity, std::size_t produced, std::size_t consumed,
                           std::size_t length) noexcept;

#endif
