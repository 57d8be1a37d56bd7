// The file jobs: conversion of a file into another and the scan for
// characters without a row, both reading the input by one loop.
//
// Converting is the slow part of a job, and it is what threads can share.
// Where both ends are plain files (a regular input of more than two
// blocks, an output that is replaced or written through a descriptor that
// never waits), a reader thread reads the input in chunks cut at restart
// points, worker threads convert them side by side (see chunk_pool.h),
// and the calling thread writes their outputs in order. It alone writes,
// asks about interrupts and touches the output before and after (open,
// commit, abandon); the reader and the workers block every signal and are
// always stopped and joined before the job returns. The
// first failure in the order of the input is the one reported, as in one
// thread. Small files, pipes, FIFOs and terminals, a job given no worker
// threads, and any job for which no thread can be started run in the
// calling thread as one loop.
#include "core/files/file_jobs.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/convert/restart_points.h"
#include "core/convert/chunk_pool.h"
#include "core/files/input_file.h"
#include "core/files/output_file.h"
#include "core/threads/worker_threads.h"
#include "core/utf8/line_count.h"

namespace {

#ifdef __GNUC__
__attribute__((format(printf, 3, 4)))
#endif
void fail(FileJobResult* result, FileOutcome outcome, const char* format, ...) {
  result->outcome = outcome;
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(result->message, FILE_MESSAGE_SIZE, format, args);
  va_end(args);
}

// "File error: cannot <action> '<path>': <reason of errno>", or with a
// detail: "...: <detail> (<reason of errno>)".
void fail_file(FileJobResult* result, const char* action, const char* path, int error,
               const char* detail = nullptr) {
  result->error = error;
  result->path = path;
  if (detail != nullptr) {
    fail(result, FileOutcome::FileError, "File error: cannot %s '%s': %s (%s)", action, path, detail,
         std::strerror(error));
  } else {
    fail(result, FileOutcome::FileError, "File error: cannot %s '%s': %s", action, path,
         std::strerror(error));
  }
}

// "invalid UTF-8 in '<path>' at byte <byte> (line <line>): <fault>", both
// positions counted from 1.
void fail_encoding(FileJobResult* result, const char* path, std::uint64_t byte, std::uint64_t line,
                   const Utf8Error& error) {
  char fault[128];
  describe_utf8_error(error, fault, sizeof fault);
  result->path = path;
  result->byte = byte;
  result->line = line;
  fail(result, FileOutcome::InvalidUtf8, "invalid UTF-8 in '%s' at byte %llu (line %llu): %s", path,
       static_cast<unsigned long long>(byte), static_cast<unsigned long long>(line), fault);
}

// "no LaTeX text for U+<code> in '<path>' at byte <byte> (line <line>)".
void fail_unmapped(FileJobResult* result, const char* path, std::uint64_t byte, std::uint64_t line,
                   std::uint32_t code) {
  result->path = path;
  result->byte = byte;
  result->line = line;
  result->code = code;
  fail(result, FileOutcome::Unmapped, "no LaTeX text for U+%04X in '%s' at byte %llu (line %llu)",
       static_cast<unsigned>(code), path, static_cast<unsigned long long>(byte),
       static_cast<unsigned long long>(line));
}

const char* output_action(OutputStep step) {
  switch (step) {
    case OutputStep::Create: return "create";
    case OutputStep::Write: return "write";
    case OutputStep::Sync: return "flush to disk";
    case OutputStep::Close: return "close";
    case OutputStep::Replace: return "replace";
    case OutputStep::Interrupted:
    case OutputStep::None: break;
  }
  return "write";
}

// A fault's line is counted over the bytes that were read and converted,
// never from the file read again: a pipe cannot be, and a file that
// changed meanwhile would give another count. The longest stretch before
// the block at hand in which a fault can lie: a unit held over, its codes
// at most four bytes each, after the cut start of a character.
static_assert(LINE_TAIL >= UNIT_MAX_CODES * 4 + FILE_CARRY_MAX, "a held unit must fit the kept tail");

// What a block handler returns when it has set the result to a failure.
constexpr std::size_t TAKE_FAILED = static_cast<std::size_t>(-1);

// A heap buffer, left uninitialised (only bytes read or converted into it
// are ever looked at) and released however the job ends. Plain new[]: a
// standard container's template would be emitted into the library's
// exports.
class Buffer {
 public:
  explicit Buffer(std::size_t size) : data_(new unsigned char[size]), size_(size) {}
  ~Buffer() { delete[] data_; }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  unsigned char* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }

 private:
  unsigned char* data_;
  std::size_t size_;
};

// The input read in the calling thread, each read into one buffer after
// the bytes that the previous block carried over.
class DirectInput {
 public:
  // `buffer` has room for FILE_CARRY_MAX bytes and a block of `block`.
  DirectInput(const InputFile& input, unsigned char* buffer, std::size_t block, InterruptCheck interrupted,
              void* context)
      : input_(input), buffer_(buffer), block_(block), interrupted_(interrupted), context_(context) {}
  // Reads the next block; *block is where it starts, with the carried
  // bytes. Returns what read_retrying() returns.
  std::ptrdiff_t next(const unsigned char** block) noexcept {
    *block = buffer_;
    return read_retrying(input_, buffer_ + carried_, block_, interrupted_, context_);
  }
  std::size_t carried() const noexcept { return carried_; }
  // Keeps the n bytes at `from`, the end of the block just taken, for the
  // next one; false when there are more than FILE_CARRY_MAX.
  bool carry(const unsigned char* from, std::size_t n) noexcept {
    if (n > FILE_CARRY_MAX) return false;
    if (n > 0) std::memmove(buffer_, from, n);
    carried_ = n;
    return true;
  }

 private:
  const InputFile& input_;
  unsigned char* buffer_;
  std::size_t block_;
  InterruptCheck interrupted_;
  void* context_;
  std::size_t carried_ = 0;
};

// The output written in the calling thread, from one buffer.
class DirectOutput {
 public:
  DirectOutput(OutputFile& output, unsigned char* buffer, std::size_t size)
      : output_(output), buffer_(reinterpret_cast<char*>(buffer)), size_(size) {}
  char* buffer() const noexcept { return buffer_; }
  std::size_t size() const noexcept { return size_; }
  // Writes the first n bytes of the buffer, which is then free again.
  OutputFailure submit(std::size_t n) { return output_.write(buffer_, n); }
  // Everything submitted is written by now.
  OutputFailure finish() noexcept { return {}; }

 private:
  OutputFile& output_;
  char* buffer_;
  std::size_t size_;
};

// Inputs of at most this size are converted without threads: starting
// them would cost more than the overlap gains.
constexpr long long POOLED_MIN_INPUT = 2 * static_cast<long long>(FILE_BLOCK_SIZE);

// The one read loop of the file jobs. Hands `take(block, available,
// at_end)` each block, after the bytes of a character that the previous
// block cut; `take` returns how many bytes it consumed (the rest is carried
// into the next block) or TAKE_FAILED. Asks about an interrupt every
// FILE_INTERRUPT_EVERY bytes. True when the whole input was taken.
template <class Source, class Take>
bool read_blocks(Source& source, bool polled, const char* path, InterruptCheck interrupted, void* context,
                 FileJobResult* result, Take&& take) {
  std::uint64_t since_check = 0;
  for (;;) {
    const unsigned char* block = nullptr;
    const std::ptrdiff_t got = source.next(&block);
    if (got == READ_INTERRUPTED) {
      fail(result, FileOutcome::Interrupted, "interrupted");
      return false;
    }
    if (got < 0) {
      fail_file(result, "read", path, errno);
      return false;
    }
    const bool at_end = got == 0;
    const std::size_t available = source.carried() + static_cast<std::size_t>(got);
    const std::size_t consumed = take(block, available, at_end);
    if (consumed == TAKE_FAILED) return false;
    if (!source.carry(block + consumed, available - consumed)) {
      fail(result, FileOutcome::Internal, "unexpected failure while reading '%s'", path);
      return false;
    }
    if (at_end) return true;

    // An input that makes us wait may trickle: asked after every block.
    since_check += static_cast<std::uint64_t>(got);
    if (since_check >= FILE_INTERRUPT_EVERY || polled) {
      since_check = 0;
      if (interrupted != nullptr && interrupted(context)) {
        fail(result, FileOutcome::Interrupted, "interrupted");
        return false;
      }
    }
  }
}

// Opens the input and runs `job(input)`. The input is opened first: when
// it cannot be read, nothing else is touched. Running out of memory is
// reported as such; any other exception as a failure of our own, never as
// something it is not.
template <class Job>
void run_file_job(const char* input_path, const char* doing, FileJobResult* result, Job&& job) noexcept {
  result->outcome = FileOutcome::Done;
  result->error = 0;
  result->path = nullptr;
  result->byte = 0;
  result->line = 0;
  result->code = 0;
  result->command[0] = '\0';
  result->message[0] = '\0';
  try {
    InputFile input;
    const int open_error = open_input(input_path, &input);
    if (open_error != 0) return fail_file(result, "open", input_path, open_error);
    job(input);
  } catch (const std::bad_alloc&) {
    fail(result, FileOutcome::OutOfMemory, "out of memory while %s '%s'", doing, input_path);
  } catch (...) {
    fail(result, FileOutcome::Internal, "unexpected failure while %s '%s'", doing, input_path);
  }
}

// What convert_file() does once both files are open: reads from `source`,
// converts, and submits full output buffers to `sink`; the last one and
// the commit are the caller's. True when the whole input was converted;
// else the result says why. `failed(failure)` records an output failure
// in the result and tells whether there was one.
template <class Source, class Sink, class Failed>
bool convert_blocks(const InputFile& input, const char* input_path, const ConversionRules& rules, Source& source,
                    Sink& sink, std::size_t* pending_out, InterruptCheck interrupted, void* context,
                    FileJobResult* result, Failed&& failed) {
  ConverterState state(rules);
  std::size_t pending = 0;  // converted bytes not yet submitted
  LineCount lines;          // of the input consumed before this block, which begins at lines.passed

  const bool read_all = read_blocks(
      source, input.polled, input_path, interrupted, context, result,
      [&](const unsigned char* block, std::size_t available, bool at_end) -> std::size_t {
        std::size_t position = 0;
        for (;;) {
          const StepResult step = convert_step(state, block + position, available - position,
                                               sink.buffer() + pending, sink.size() - pending, at_end);
          position += step.consumed;
          pending += step.produced;
          if (step.status == StepStatus::OutputFull) {
            if (failed(sink.submit(pending))) return TAKE_FAILED;
            pending = 0;
            continue;
          }
          if (step.status == StepStatus::Invalid) {
            fail_encoding(result, input_path, step.error_offset + 1,
                          lines.line_of(step.error_offset, block, available), step.error);
            return TAKE_FAILED;
          }
          if (step.status == StepStatus::Unmapped) {
            // No output file is left behind: the job fails before commit.
            fail_unmapped(result, input_path, step.error_offset + 1,
                          lines.line_of(step.error_offset, block, available), step.unmapped_code);
            return TAKE_FAILED;
          }
          break;  // Done, or NeedInput with the split character left over
        }
        lines.pass(block, position);
        return position;
      });
  *pending_out = pending;
  return read_all;
}

// Reads a regular file into the chunks of a pool, in a thread of its own:
// each chunk is cut at its last restart point (the bytes after it begin
// the next chunk), or, where it has none, before its last character, and
// the next chunk continues its chain. A regular file never makes a read
// wait for a writer, so the thread never has to ask about an interrupt.
//
// The reader also counts the line feeds of what it reads: with each chunk
// goes the count of the bytes before it, by which the calling thread names
// the line of a fault in that chunk.
struct ChunkReader {
  ChunkReader(const InputFile& input, ChunkPool& pool)
      : input(input), pool(pool), rest(pool.input_size()), lines_before(new LineCount[pool.slots()]) {}
  ~ChunkReader() { delete[] lines_before; }
  ChunkReader(const ChunkReader&) = delete;
  ChunkReader& operator=(const ChunkReader&) = delete;

  // The lines before the n-th chunk, once it is taken and until its slot
  // is released.
  const LineCount& lines_at(std::uint64_t n) const noexcept { return lines_before[n % pool.slots()]; }

  static void* run(void* self) {
    static_cast<ChunkReader*>(self)->read_all();
    return nullptr;
  }

  void read_all() noexcept {
    const std::size_t chunk_size = pool.input_size();
    std::size_t rest_count = 0;
    std::uint64_t rest_start = 0;
    bool next_fresh = true;
    for (bool input_ended = false; !input_ended;) {
      if (!pool.wait_for_slot()) return;
      const std::uint64_t n = pool.submitted();
      Chunk& chunk = pool.chunk(n);
      unsigned char* const buffer = pool.input_buffer(n);
      if (rest_count > 0) std::memcpy(buffer, rest.data(), rest_count);
      std::size_t have = rest_count;
      while (have < chunk_size) {
        const std::ptrdiff_t got = read_regular(input, buffer + have, chunk_size - have);
        if (got < 0) {
          error = errno;
          pool.end_input();
          return;
        }
        if (got == 0) {
          input_ended = true;
          break;
        }
        have += static_cast<std::size_t>(got);
      }
      bool at_restart = false;
      const std::size_t length = input_ended ? have : chunk_length(buffer, have, &at_restart);
      chunk.input = buffer;
      chunk.length = length;
      chunk.start = rest_start;
      chunk.fresh = next_fresh;
      chunk.at_end = input_ended || at_restart;
      next_fresh = chunk.at_end;
      rest_count = have - length;
      if (rest_count > 0) std::memcpy(rest.data(), buffer + length, rest_count);
      rest_start += length;
      lines_before[n % pool.slots()] = lines;
      lines.pass(buffer, length);
      pool.submit();
    }
    pool.end_input();
  }

  const InputFile& input;
  ChunkPool& pool;
  Buffer rest;    // the bytes read after the last chunk's end
  int error = 0;  // the errno of a failed read; no chunk follows it
  LineCount lines;            // of the chunks submitted so far
  LineCount* lines_before;    // per slot: `lines` as its chunk was submitted
};

// The conversion of a regular file by a pool of worker threads: a reader
// thread cuts the input into chunks, the workers convert them side by
// side, and this thread writes their outputs in order as they come back.
// Returns false with `*started` false when the reader cannot be started
// (nothing was read or written); else true when the whole input was
// converted and written, or false with the result saying why. Every thread
// has ended when it returns.
template <class Failed>
bool convert_in_chunks(const InputFile& input, const char* input_path, ChunkPool& pool,
                       OutputFile& output, InterruptCheck interrupted, void* context, FileJobResult* result,
                       Failed&& failed, bool* started) {
  ChunkReader reader(input, pool);
  WorkerThread reader_thread;
  *started = start_worker_thread(&reader_thread, &ChunkReader::run, &reader);
  if (!*started) {
    pool.stop();
    return false;
  }
  // Ends the reader and the workers, on every way out of this frame.
  struct Finish {
    ChunkPool& pool;
    WorkerThread thread;
    bool done = false;
    void operator()() noexcept {
      if (done) return;
      done = true;
      pool.halt();
      join_worker_thread(thread);
      pool.stop();
    }
    ~Finish() { (*this)(); }
  } finish{pool, reader_thread};
  std::uint64_t since_check = 0;
  for (std::uint64_t written = 0;; ++written) {
    Chunk* const done = pool.take_next(written);
    if (done == nullptr) break;  // every chunk is written
    if (done->outcome != ChunkOutcome::Converted) {
      finish();
      if (done->outcome == ChunkOutcome::OutOfMemory) {
        fail(result, FileOutcome::OutOfMemory, "out of memory while converting '%s'", input_path);
        return false;
      }
      if (done->outcome == ChunkOutcome::Stuck) {
        fail(result, FileOutcome::Internal, "unexpected failure while converting '%s'", input_path);
        return false;
      }
      const StepResult& step = done->failure;
      const std::uint64_t line = reader.lines_at(written).line_of(step.error_offset, done->input, done->length);
      if (step.status == StepStatus::Invalid) {
        fail_encoding(result, input_path, step.error_offset + 1, line, step.error);
      } else {
        fail_unmapped(result, input_path, step.error_offset + 1, line, step.unmapped_code);
      }
      return false;
    }
    if (failed(output.write(done->output, done->produced))) {
      finish();
      return false;
    }
    since_check += done->length;
    pool.release(written);
    if (since_check >= FILE_INTERRUPT_EVERY) {
      since_check = 0;
      if (interrupted != nullptr && interrupted(context)) {
        finish();
        fail(result, FileOutcome::Interrupted, "interrupted");
        return false;
      }
    }
  }
  finish();
  if (reader.error != 0) {
    // What was read before the failure is written; the failure ends the job.
    fail_file(result, "read", input_path, reader.error);
    return false;
  }
  return true;
}

// Records an output failure in the result; false when there was none.
bool output_failed(FileJobResult* result, const char* output_path, const OutputFailure& failure) {
  if (failure.step == OutputStep::None) return false;
  if (failure.step == OutputStep::Interrupted) {
    fail(result, FileOutcome::Interrupted, "interrupted");
  } else {
    fail_file(result, output_action(failure.step), output_path, failure.error, failure.detail);
  }
  return true;
}

}  // namespace

void convert_file(const char* input_path, const char* output_path, const ConversionRules& rules,
                  InterruptCheck interrupted, void* context, FileJobResult* result,
                  bool durable, unsigned threads) noexcept {
  run_file_job(input_path, "converting", result, [&](InputFile& input) {
    OutputFile output;
    output.set_wait_check(interrupted, context);
    const auto failed = [&](const OutputFailure& failure) { return output_failed(result, output_path, failure); };
    if (failed(output.open(output_path, input.identity, durable))) return;

    // A large regular file, written to a file that never makes us wait, is
    // converted by worker threads, chunk by chunk, while this thread reads
    // and writes.
    // LaTeX input carries its own state across line ends (math, raw
    // arguments), so it is not cut into chunks: one state reads it all.
    if (threads > 0 && rules.from != InputMode::Latex && !input.polled && !output.may_wait() &&
        input.size > POOLED_MIN_INPUT) {
      // A chunk's output starts with room for the expansion of the densest
      // text that is common (markup for most characters of a non-Latin
      // script), so that most chunks never regrow it.
      ChunkPool pool(rules, 2 * threads + 2, FILE_BLOCK_SIZE, 3 * FILE_BLOCK_SIZE);
      bool started = pool.start(threads) > 0;
      if (started) {
        const bool converted =
            convert_in_chunks(input, input_path, pool, output, interrupted, context, result, failed, &started);
        if (started) {
          if (!converted) return;
          input.close();  // read to its end; Windows replaces no file that is open
          if (failed(output.commit())) return;
          result->outcome = FileOutcome::Done;
          return;
        }
      }
      // No thread could be started: the job runs in this thread alone.
      // Neither file has been read or written yet.
    }

    // A small file gets buffers to its size (a read of its size and one
    // more byte meets its end), which the allocator hands out again call
    // after call without asking the kernel for pages.
    std::size_t block = FILE_BLOCK_SIZE;
    std::size_t out_size = FILE_BLOCK_SIZE;
    if (!input.polled && input.size < static_cast<long long>(FILE_BLOCK_SIZE)) {
      block = (static_cast<std::size_t>(input.size) / 4096 + 1) * 4096;
      const std::size_t least = 2 * CONVERTER_MIN_ROOM;
      out_size = 4 * block < least ? least : (4 * block < FILE_BLOCK_SIZE ? 4 * block : FILE_BLOCK_SIZE);
    }
    Buffer in_buffer(FILE_CARRY_MAX + block);
    Buffer out_buffer(out_size);
    DirectInput source(input, in_buffer.data(), block, interrupted, context);
    DirectOutput sink(output, out_buffer.data(), out_buffer.size());
    std::size_t pending = 0;
    if (!convert_blocks(input, input_path, rules, source, sink, &pending, interrupted, context, result, failed)) {
      return;
    }
    if (pending > 0 && failed(sink.submit(pending))) return;
    input.close();  // read to its end; Windows replaces no file that is open
    if (failed(output.commit())) return;
    result->outcome = FileOutcome::Done;
  });
}

void decode_file(const char* input_path, const char* output_path, const DecodeRules& rules,
                 InterruptCheck interrupted, void* context, FileJobResult* result, bool durable) noexcept {
  run_file_job(input_path, "decoding", result, [&](const InputFile& input) {
    OutputFile output;
    output.set_wait_check(interrupted, context);
    const auto failed = [&](const OutputFailure& failure) { return output_failed(result, output_path, failure); };
    if (failed(output.open(output_path, input.identity, durable))) return;
    Buffer in_buffer(FILE_CARRY_MAX + FILE_BLOCK_SIZE);
    Buffer out_buffer(FILE_BLOCK_SIZE + DECODER_MIN_ROOM);
    DirectInput source(input, in_buffer.data(), FILE_BLOCK_SIZE, interrupted, context);
    DirectOutput sink(output, out_buffer.data(), out_buffer.size());
    // The decoder leaves a construct that a block cuts (at most
    // DECODER_CONSTRUCT_MAX bytes) for the next block: it is kept here,
    // before the next block's bytes.
    Buffer window_buffer(DECODER_CONSTRUCT_MAX + FILE_CARRY_MAX + FILE_BLOCK_SIZE);
    unsigned char* const window = window_buffer.data();
    std::size_t window_length = 0;
    DecoderState state(rules);
    std::size_t pending = 0;
    std::uint64_t lines_passed = 0;
    // The line of an input offset within the window, which starts at
    // input offset window_start.
    const auto line_at = [&](std::uint64_t window_start, std::uint64_t offset) {
      std::uint64_t line = lines_passed + 1;
      for (std::uint64_t k = window_start; k < offset && k - window_start < window_length; ++k) {
        if (window[static_cast<std::size_t>(k - window_start)] == '\n') ++line;
      }
      return line;
    };
    const bool read_all = read_blocks(
        source, input.polled, input_path, interrupted, context, result,
        [&](const unsigned char* block, std::size_t available, bool at_end) -> std::size_t {
          std::memcpy(window + window_length, block, available);
          window_length += available;
          std::size_t position = 0;
          for (;;) {
            const std::uint64_t window_start = state.offset - position;
            const DecodeStep step = decode_step(state, window + position, window_length - position,
                                                sink.buffer() + pending, sink.size() - pending, at_end);
            position += step.consumed;
            pending += step.produced;
            if (step.status == LatexStepStatus::OutputFull) {
              if (failed(sink.submit(pending))) return TAKE_FAILED;
              pending = 0;
              continue;
            }
            if (step.status == LatexStepStatus::Invalid || step.status == LatexStepStatus::Unknown) {
              const std::uint64_t line = line_at(window_start, step.error_offset);
              if (step.status == LatexStepStatus::Invalid) {
                fail_encoding(result, input_path, step.error_offset + 1, line, step.error);
              } else {
                result->path = input_path;
                result->byte = step.error_offset + 1;
                result->line = line;
                const std::size_t name_length = std::min(std::strlen(state.name), sizeof result->command - 1);
                std::memcpy(result->command, state.name, name_length);
                result->command[name_length] = '\0';
                fail(result, FileOutcome::Undecoded, "unknown control sequence '%s' in '%s' at byte %llu (line %llu)",
                     state.name, input_path, static_cast<unsigned long long>(step.error_offset + 1),
                     static_cast<unsigned long long>(line));
              }
              return TAKE_FAILED;
            }
            break;  // Done, or NeedInput with a cut construct left over
          }
          lines_passed += count_line_feeds(window, position);
          std::memmove(window, window + position, window_length - position);
          window_length -= position;
          return available;
        });
    if (!read_all) return;
    if (pending > 0 && failed(sink.submit(pending))) return;
    if (failed(output.commit())) return;
    result->outcome = FileOutcome::Done;
  });
}

namespace {

// What one block of a file scan came to, whichever scan it was.
struct BlockScan {
  enum Kind : std::uint8_t { Taken, Invalid, OutOfMemory } kind;
  std::size_t consumed;
  const Utf8Error* error;
  std::uint64_t error_offset;  // 0-based
  std::uint64_t error_line;    // 1-based
};

// The scans of a file that read it and write nothing: `scan(block,
// available, at_end)` reads each block and returns a BlockScan.
template <class Scan>
void scan_file(const char* path, InterruptCheck interrupted, void* context, FileJobResult* result,
               Scan&& scan) noexcept {
  run_file_job(path, "scanning", result, [&](const InputFile& input) {
    Buffer buffer(FILE_CARRY_MAX + FILE_BLOCK_SIZE);
    DirectInput source(input, buffer.data(), FILE_BLOCK_SIZE, interrupted, context);
    read_blocks(source, input.polled, path, interrupted, context, result,
                [&](const unsigned char* block, std::size_t available, bool at_end) -> std::size_t {
                  const BlockScan step = scan(block, available, at_end);
                  if (step.kind == BlockScan::Invalid) {
                    fail_encoding(result, path, step.error_offset + 1, step.error_line, *step.error);
                    return TAKE_FAILED;
                  }
                  if (step.kind == BlockScan::OutOfMemory) {
                    fail(result, FileOutcome::OutOfMemory, "out of memory while scanning '%s'", path);
                    return TAKE_FAILED;
                  }
                  return step.consumed;
                });
  });
}

}  // namespace

void unmapped_scan_file(const char* path, InputMode mode, UnmappedSummary* summary, InterruptCheck interrupted,
                        void* context, FileJobResult* result) noexcept {
  UnmappedCursor cursor;
  UnmappedStep step{};
  scan_file(path, interrupted, context, result, [&](const unsigned char* block, std::size_t available, bool at_end) {
    step = unmapped_step(summary, cursor, mode, block, available, at_end);
    const BlockScan::Kind kind = step.status == UnmappedStatus::Invalid       ? BlockScan::Invalid
                                 : step.status == UnmappedStatus::OutOfMemory ? BlockScan::OutOfMemory
                                                                              : BlockScan::Taken;
    return BlockScan{kind, step.consumed, &step.error, step.error_offset, step.error_line};
  });
}

void text_codes_scan_file(const char* path, TextCodes* set, InterruptCheck interrupted, void* context,
                          FileJobResult* result) noexcept {
  TextCodesCursor cursor;
  TextCodesStep step{};
  scan_file(path, interrupted, context, result, [&](const unsigned char* block, std::size_t available, bool at_end) {
    step = text_codes_step(set, cursor, block, available, at_end);
    const BlockScan::Kind kind = step.status == TextCodesStatus::Invalid       ? BlockScan::Invalid
                                 : step.status == TextCodesStatus::OutOfMemory ? BlockScan::OutOfMemory
                                                                               : BlockScan::Taken;
    return BlockScan{kind, step.consumed, &step.error, step.error_offset, step.error_line};
  });
}

const char* errno_name(int error) noexcept {
  switch (error) {
#define ERRNO_NAME(name) \
  case name:             \
    return #name;
    ERRNO_NAME(ENOENT)
    ERRNO_NAME(EACCES)
    ERRNO_NAME(EPERM)
    ERRNO_NAME(EISDIR)
    ERRNO_NAME(ENOTDIR)
    ERRNO_NAME(EEXIST)
    ERRNO_NAME(ENOSPC)
#ifdef EDQUOT
    ERRNO_NAME(EDQUOT)
#endif
    ERRNO_NAME(EROFS)
    ERRNO_NAME(ELOOP)
    ERRNO_NAME(ENAMETOOLONG)
    ERRNO_NAME(EIO)
    ERRNO_NAME(EINVAL)
    ERRNO_NAME(EBUSY)
    ERRNO_NAME(EXDEV)
    ERRNO_NAME(EMLINK)
    ERRNO_NAME(ETXTBSY)
    ERRNO_NAME(EFBIG)
    ERRNO_NAME(ENXIO)
    ERRNO_NAME(EAGAIN)
    ERRNO_NAME(EBADF)
    ERRNO_NAME(EPIPE)
#undef ERRNO_NAME
    default:
      break;
  }
  return nullptr;
}
