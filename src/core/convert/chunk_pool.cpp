/*
 * Runs a ring of chunk slots between the calling side, which submits chunks and takes them back in
 * order, and the workers that convert them. The n-th chunk lives in slot n modulo the slot count.
 * Counters and flags are guarded by one lock, and waiters of every kind share one signal, so each
 * checks its own condition again after waking. Conversion runs outside the lock, with a converter
 * state that a worker keeps from chunk to chunk of a chain. start() sets up the lock, so it comes
 * before any submission.
 */
#include "core/convert/chunk_pool.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "core/threads/worker_threads.h"

namespace {

// Makes room for at least `least` more bytes after the chunk's output;
// false when the memory is not there.
bool grow_output(Chunk& chunk, std::size_t least) noexcept {
  std::size_t wanted = chunk.capacity * 2;
  if (wanted < chunk.produced + least) wanted = chunk.produced + least;
  void* grown = std::realloc(chunk.output, wanted);
  // A failed realloc() leaves the old block alive and still owned by the chunk, whose fields
  // therefore stay as they are.
  if (grown == nullptr) return false;
  chunk.output = static_cast<char*>(grown);
  chunk.capacity = wanted;
  return true;
}

}  // namespace

ChunkPool::ChunkPool(const ConversionRules& rules, unsigned slots, std::size_t input_size,
                     std::size_t output_guess)
    : rules_(rules), slot_count_(slots), input_size_(input_size), output_guess_(output_guess),
      chunks_(nullptr), inputs_(nullptr), threads_(nullptr) {
  chunks_ = new Chunk[slots];
  if (input_size > 0) {
    inputs_ = new (std::nothrow) unsigned char[static_cast<std::size_t>(slots) * (CHUNK_LEAD_ROOM + input_size)];
    if (inputs_ == nullptr) {
      // The destructor does not run for an object whose constructor throws, so the chunks are
      // freed by hand.
      delete[] chunks_;
      throw std::bad_alloc();
    }
  }
}

ChunkPool::~ChunkPool() {
  stop();
  if (ready_) {
    thread_signal_destroy(&changed_);
    thread_lock_destroy(&lock_);
  }
  for (unsigned i = 0; i < slot_count_; ++i) std::free(chunks_[i].output);
  delete[] chunks_;
  delete[] inputs_;
  delete[] threads_;
}

unsigned ChunkPool::start(unsigned workers) noexcept {
  if (workers == 0) return 0;
  if (!thread_lock_init(&lock_)) return 0;
  if (!thread_signal_init(&changed_)) {
    thread_lock_destroy(&lock_);
    return 0;
  }
  // Set only once both lock and signal exist: the destructor destroys them by this flag, even when
  // no thread could be started.
  ready_ = true;
  threads_ = new (std::nothrow) WorkerThread[workers];
  if (threads_ == nullptr) return 0;
  while (running_ < workers && start_worker_thread(&threads_[running_], &ChunkPool::run, this)) ++running_;
  return running_;
}

void ChunkPool::submit() noexcept {
  thread_lock(&lock_);
  // A reused slot still has its earlier chunk's flag, which is cleared in the same locked step
  // that makes the new chunk visible.
  chunk(submitted_).converted = false;
  ++submitted_;
  thread_signal_broadcast(&changed_);
  thread_unlock(&lock_);
}

Chunk& ChunkPool::take(std::uint64_t n) noexcept {
  Chunk& wanted = chunk(n);
  thread_lock(&lock_);
  while (!wanted.converted) thread_signal_wait(&changed_, &lock_);
  thread_unlock(&lock_);
  return wanted;
}

void ChunkPool::halt() noexcept {
  if (!ready_) return;
  thread_lock(&lock_);
  halted_ = true;
  thread_signal_broadcast(&changed_);
  thread_unlock(&lock_);
}

void ChunkPool::stop() noexcept {
  if (running_ == 0) return;
  halt();
  for (unsigned i = 0; i < running_; ++i) join_worker_thread(threads_[i]);
  running_ = 0;
}

bool ChunkPool::wait_for_slot() noexcept {
  // With 4 slots, 6 submitted and 2 released, chunks 2 to 5 fill the ring; releasing chunk 2 frees
  // slot 2, where chunk 6 goes.
  thread_lock(&lock_);
  while (!halted_ && submitted_ - released_ >= slot_count_) thread_signal_wait(&changed_, &lock_);
  const bool free = !halted_;
  thread_unlock(&lock_);
  return free;
}

void ChunkPool::end_input() noexcept {
  thread_lock(&lock_);
  input_ended_ = true;
  thread_signal_broadcast(&changed_);
  thread_unlock(&lock_);
}

Chunk* ChunkPool::take_next(std::uint64_t n) noexcept {
  Chunk* wanted = &chunk(n);
  thread_lock(&lock_);
  // The count is checked before the flag, since until the n-th chunk is submitted the flag in its
  // slot belongs to the slot's earlier chunk.
  while (!halted_ && !(n < submitted_ && wanted->converted) && !(input_ended_ && n >= submitted_)) {
    thread_signal_wait(&changed_, &lock_);
  }
  if (halted_ || n >= submitted_) wanted = nullptr;
  thread_unlock(&lock_);
  return wanted;
}

void ChunkPool::release(std::uint64_t n) noexcept {
  thread_lock(&lock_);
  released_ = n + 1;
  thread_signal_broadcast(&changed_);
  thread_unlock(&lock_);
}

void* ChunkPool::run(void* self) {
  static_cast<ChunkPool*>(self)->work();
  return nullptr;
}

void ChunkPool::work() noexcept {
  // The state of the chain this worker converts, and the bytes of a
  // character that its last chunk ended in.
  ConverterState state;
  unsigned char carried[CHUNK_LEAD_ROOM];
  std::size_t carried_count = 0;
  bool owns_chain = false;
  for (;;) {
    thread_lock(&lock_);
    // The next chunk of a held chain is left to the worker that has its state; the others wait
    // even though a chunk is there.
    while (!halted_ && (next_ == submitted_ || (chain_held_ && !owns_chain))) {
      thread_signal_wait(&changed_, &lock_);
    }
    if (halted_) {
      thread_unlock(&lock_);
      return;
    }
    Chunk& chunk = this->chunk(next_++);
    // A chunk that does not end at a restart point binds the next one to
    // this worker, which alone has the state to convert it with.
    owns_chain = !chunk.at_end;
    chain_held_ = owns_chain;
    thread_unlock(&lock_);

    if (chunk.fresh) {
      state = ConverterState(rules_);
      state.offset = chunk.start;
      carried_count = 0;
    }
    convert(chunk, state, carried, &carried_count);
    chunk.wrote_non_ascii = state.wrote_non_ascii;

    // Until the flag is set the chunk is this worker's alone; setting it last, under the lock,
    // shows the taking thread a finished output.
    thread_lock(&lock_);
    chunk.converted = true;
    thread_signal_broadcast(&changed_);
    thread_unlock(&lock_);
  }
}

void ChunkPool::convert(Chunk& chunk, ConverterState& state, unsigned char* carried,
                        std::size_t* carried_count) noexcept {
  chunk.produced = 0;
  chunk.outcome = ChunkOutcome::Converted;
  const unsigned char* in = chunk.input;
  std::size_t n = chunk.length;
  // The character cut at the last chunk's end is read with this chunk: 2 bytes carried before 100
  // make 102. In place they already stand before the input; otherwise they are copied into the
  // lead room.
  if (*carried_count > 0) {
    in -= *carried_count;
    if (!chunk.in_place) std::memcpy(const_cast<unsigned char*>(in), carried, *carried_count);
    n += *carried_count;
    *carried_count = 0;
  }
  if (chunk.capacity < CONVERTER_MIN_ROOM && !grow_output(chunk, output_guess_ + CONVERTER_MIN_ROOM)) {
    chunk.outcome = ChunkOutcome::OutOfMemory;
    return;
  }
  std::size_t position = 0;
  for (;;) {
    const StepResult step = convert_step(state, in + position, n - position, chunk.output + chunk.produced,
                                         chunk.capacity - chunk.produced, chunk.at_end);
    position += step.consumed;
    chunk.produced += step.produced;
    switch (step.status) {
      // What the step consumed and produced is already counted, so the next round goes on from
      // there into the larger output.
      case StepStatus::OutputFull:
        if (!grow_output(chunk, 2 * CONVERTER_MIN_ROOM)) {
          chunk.outcome = ChunkOutcome::OutOfMemory;
          return;
        }
        continue;
      case StepStatus::Done:
        return;
      case StepStatus::NeedInput: {
        // The chunk ends inside a character, which the chain's next chunk
        // completes (or shows to be cut short).
        const std::size_t left = n - position;
        // carried holds CHUNK_LEAD_ROOM bytes, so a longer rest would be copied past its end.
        if (left > CHUNK_LEAD_ROOM) {
          chunk.outcome = ChunkOutcome::Stuck;
          return;
        }
        std::memcpy(carried, in + position, left);
        *carried_count = left;
        return;
      }
      case StepStatus::Invalid:
      case StepStatus::Unmapped:
        chunk.outcome = ChunkOutcome::Failed;
        chunk.failure = step;
        return;
    }
  }
}
