// Threads that convert the chunks of one text side by side. The calling
// thread cuts the text into chunks, submits them in order, and takes their
// outputs back in the same order; any number of chunks may be under
// conversion at once.
//
// A chunk that begins at a restart point (see restart_points.h) is
// converted with a fresh state and so by any thread. A chunk that does not
// continues the state where the one before it ended; such a chain of
// chunks goes to one thread, which converts its chunks one after another.
// A text without line feeds is thus converted in one thread, as fast as
// without a pool, and never wrongly.
//
// Workers block every signal, never ask about interrupts and touch no
// file: reading, writing and the questions to the user stay with the
// calling thread. They allocate with malloc() and report running out of
// memory as a chunk's outcome, so nothing is thrown across a thread.
#ifndef INKMORPH_CHUNK_POOL_H
#define INKMORPH_CHUNK_POOL_H


#include <cstddef>
#include <cstdint>

#include "core/convert/stream_converter.h"
#include "core/threads/worker_threads.h"

// Room kept before a chunk's input for the bytes of a character that the
// previous chunk of its chain ended in.
constexpr std::size_t CHUNK_LEAD_ROOM = 4;

enum class ChunkOutcome : std::uint8_t {
  Converted,
  Failed,       // `failure` is the step that stopped (Invalid or Unmapped)
  OutOfMemory,  // its output could not grow
  Stuck,        // the converter left more bytes than a character has (a fault of ours)
};

struct Chunk {
  // Set by the calling thread before submit().
  // `length` bytes. In place (a text in memory): the previous chunk's
  // bytes are right before them. Else CHUNK_LEAD_ROOM bytes before them are
  // writable, for the ones it ended in.
  const unsigned char* input = nullptr;
  std::size_t length = 0;
  bool in_place = false;
  std::uint64_t start = 0;  // offset of input[0] in the whole text
  bool fresh = true;        // begins at a restart point or the text's start
  bool at_end = true;       // ends at a restart point or the text's end

  // Set by the worker before the chunk is handed back.
  char* output = nullptr;  // malloc()ed, kept from use to use of the slot
  std::size_t capacity = 0;
  std::size_t produced = 0;
  ChunkOutcome outcome = ChunkOutcome::Converted;
  StepResult failure{};
  bool wrote_non_ascii = false;  // some output byte of the chunk (or its chain so far) is 0x80 or above
  bool converted = false;
};

class ChunkPool {
 public:
  // `slots` chunks may be submitted and not yet taken back. With an
  // `input_size`, each slot has an input buffer of its own (its chunk's
  // `input` points into it, at room for CHUNK_LEAD_ROOM + `input_size`
  // bytes, and input_buffer() gives it writable); without, the caller
  // points each chunk at its text. `output_guess`: the room a slot's output
  // starts with.
  ChunkPool(const ConversionRules& rules, unsigned slots, std::size_t input_size, std::size_t output_guess);
  ~ChunkPool();
  ChunkPool(const ChunkPool&) = delete;
  ChunkPool& operator=(const ChunkPool&) = delete;

  // Starts up to `workers` threads; how many started (0: none could be, and
  // the pool cannot be used).
  unsigned start(unsigned workers) noexcept;

  unsigned slots() const noexcept { return slot_count_; }
  std::size_t input_size() const noexcept { return input_size_; }
  // The n-th submission's own input buffer (see the constructor).
  unsigned char* input_buffer(std::uint64_t n) noexcept {
    return inputs_ + (n % slot_count_) * (CHUNK_LEAD_ROOM + input_size_) + CHUNK_LEAD_ROOM;
  }

  // The chunk that the n-th submission fills (n counted from 0). It is the
  // caller's while fewer than slots() chunks are out, counting this one.
  Chunk& chunk(std::uint64_t n) noexcept { return chunks_[n % slot_count_]; }
  // Hands the next chunk (the one chunk(submitted()) gave) to the workers.
  void submit() noexcept;
  std::uint64_t submitted() const noexcept { return submitted_; }
  // Waits until the n-th chunk is converted and returns it. From then on
  // its slot is the caller's again: what it submits next may reuse it.
  Chunk& take(std::uint64_t n) noexcept;
  // Ends every worker, whatever is left, and waits for them.
  void stop() noexcept;

  // Where one thread submits the chunks and another takes them back:
  // The submitting thread waits for a free slot (fewer than slots() chunks
  // submitted and not released); false once the pool is halted.
  bool wait_for_slot() noexcept;
  // The submitting thread: nothing follows what it submitted.
  void end_input() noexcept;
  // The taking thread: waits until the n-th chunk is converted; nullptr
  // when the input ended before it, or the pool was halted.
  Chunk* take_next(std::uint64_t n) noexcept;
  // The taking thread: the slot of the n-th chunk (the last one taken) is
  // free for another submission.
  void release(std::uint64_t n) noexcept;
  // Stops the workers and wakes every thread that waits on the pool; stop()
  // then waits for the workers.
  void halt() noexcept;

 private:
  static void* run(void* self);
  void work() noexcept;
  void convert(Chunk& chunk, ConverterState& state, unsigned char* carried, std::size_t* carried_count) noexcept;

  ConversionRules rules_;
  unsigned slot_count_;
  std::size_t input_size_;
  std::size_t output_guess_;
  Chunk* chunks_;
  unsigned char* inputs_;
  WorkerThread* threads_;
  unsigned running_ = 0;

  ThreadLock lock_;
  ThreadSignal changed_;
  bool ready_ = false;
  std::uint64_t submitted_ = 0;  // chunks handed to the workers
  std::uint64_t next_ = 0;       // the next chunk a worker takes
  std::uint64_t released_ = 0;   // chunks whose slots are free again (one submitter, one taker)
  bool input_ended_ = false;
  bool chain_held_ = false;      // chunk next_ continues a chain a worker converts
  bool halted_ = false;
};

#endif
