// The file jobs: conversion of a file into another and the scan for
// characters without a row, both reading the input by one loop.
//
// Reading, converting and writing would add up in one thread, and on a
// fast file system much of a conversion's time is the kernel's copying in
// read() and write(). Where both ends are plain files (a regular input
// of more than two blocks, an output that is replaced or written through a
// descriptor that never waits), a reader thread reads ahead into a ring of
// blocks and a writer thread writes a ring of converted buffers, while the
// calling thread converts: it hands buffers over under one lock and
// condition, so the three run side by side and the job takes about as long
// as the slowest of them. The calling thread alone asks about interrupts
// and touches the output before and after (open, commit, abandon); the
// threads block every signal and are always stopped and joined before the
// job returns. A failure keeps the order it would have had in one thread:
// a write that failed on output submitted before an encoding or read error
// is the one reported. Small files, pipes, FIFOs and terminals, and any
// job for which a thread cannot be started, run in the calling thread as
// one loop.
#include "core/files/file_jobs.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/files/output_file.h"

namespace {

// Closes the input however the job ends. `polled`: not a regular file (a
// FIFO, a pipe, a terminal, a device), so a read may have to wait.
struct InputFile {
  int fd = -1;
  bool polled = false;
  off_t size = 0;  // bytes, as the file was opened (a regular file)
  InputIdentity identity;
  ~InputFile() {
    if (fd >= 0) close(fd);
  }
};

// What a read returns when the user asked to stop while it waited.
constexpr ssize_t READ_INTERRUPTED = -2;

// read(2), retried when a signal interrupts it. An input that may make it
// wait (a FIFO whose writer is idle or yet to come) is opened without
// blocking and polled a tenth of a second at a time, asking about an
// interrupt in between, so that the wait can always be ended.
ssize_t read_retrying(const InputFile& input, unsigned char* buffer, std::size_t n,
                      InterruptCheck interrupted, void* context) noexcept {
  for (;;) {
    if (input.polled) {
      struct pollfd ready = {input.fd, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) {
        if (interrupted != nullptr && interrupted(context)) return READ_INTERRUPTED;
        continue;
      }
    }
    const ssize_t got = read(input.fd, buffer, n);
    if (got >= 0) return got;
    if (errno != EINTR && errno != EAGAIN) return got;
  }
}

// Opens the input without blocking (an open of a FIFO would wait for a
// writer) and notes what kind of file it is.
int open_input(const char* path, InputFile* input) noexcept {
  input->fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (input->fd < 0) return errno;
  struct stat info;
  if (fstat(input->fd, &info) != 0) return errno;
  input->polled = !S_ISREG(info.st_mode);
  input->size = info.st_size;
  input->identity.known = true;
  input->identity.device = info.st_dev;
  input->identity.inode = info.st_ino;
  return 0;
}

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

// Line feeds in the first n bytes of the file open at fd, read again with
// pread() into `scratch`; false when the file cannot be read that way (a
// pipe). Only an encoding error asks for a line number, so a job counts
// line feeds only then instead of in every block it reads.
bool recount_line_feeds(int fd, std::uint64_t n, char* scratch, std::size_t size,
                        std::uint64_t* count) noexcept {
  std::uint64_t at = 0;
  std::uint64_t found = 0;
  while (at < n) {
    const std::size_t want = n - at < size ? static_cast<std::size_t>(n - at) : size;
    const ssize_t got = pread(fd, scratch, want, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    found += count_line_feeds(reinterpret_cast<const unsigned char*>(scratch), static_cast<std::size_t>(got));
    at += static_cast<std::uint64_t>(got);
  }
  *count = found;
  return true;
}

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
  ssize_t next(const unsigned char** block) noexcept {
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

// Buffers that one thread fills and another empties, in turn and in order.
constexpr unsigned RING_SLOTS = 4;

struct Slot {
  unsigned char* data = nullptr;
  ssize_t length = 0;  // bytes filled; for a read, what read() returned
  int error = 0;       // the errno of a failed read
};

// A ring of RING_SLOTS slots shared by a producer and a consumer under one
// lock. A slot returned by to_fill() or to_take() belongs to the caller
// until it publishes or releases it, so its bytes are used outside the lock.
class Ring {
 public:
  Ring() = default;
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;
  ~Ring() {
    if (ready_) {
      pthread_cond_destroy(&changed_);
      pthread_mutex_destroy(&lock_);
    }
  }
  bool init() noexcept {
    if (pthread_mutex_init(&lock_, nullptr) != 0) return false;
    if (pthread_cond_init(&changed_, nullptr) != 0) {
      pthread_mutex_destroy(&lock_);
      return false;
    }
    ready_ = true;
    return true;
  }

  Slot slots[RING_SLOTS];

  // Producer: the next slot to fill, once one is free; nullptr once halted.
  Slot* to_fill() noexcept {
    pthread_mutex_lock(&lock_);
    while (!halted_ && produced_ - consumed_ == RING_SLOTS) pthread_cond_wait(&changed_, &lock_);
    Slot* slot = halted_ ? nullptr : &slots[produced_ % RING_SLOTS];
    pthread_mutex_unlock(&lock_);
    return slot;
  }
  // Producer: hands over the slot it filled; `last`: nothing follows.
  void publish(bool last) noexcept {
    pthread_mutex_lock(&lock_);
    ++produced_;
    if (last) ended_ = true;
    pthread_cond_broadcast(&changed_);
    pthread_mutex_unlock(&lock_);
  }
  // Producer: nothing more follows what it published.
  void end() noexcept {
    pthread_mutex_lock(&lock_);
    ended_ = true;
    pthread_cond_broadcast(&changed_);
    pthread_mutex_unlock(&lock_);
  }
  // Consumer: the next filled slot, once there is one; nullptr once halted
  // or once every slot was taken and nothing follows.
  Slot* to_take() noexcept {
    pthread_mutex_lock(&lock_);
    while (!halted_ && produced_ == consumed_ && !ended_) pthread_cond_wait(&changed_, &lock_);
    Slot* slot = halted_ || produced_ == consumed_ ? nullptr : &slots[consumed_ % RING_SLOTS];
    pthread_mutex_unlock(&lock_);
    return slot;
  }
  // Consumer: the slot it took is free again.
  void release() noexcept {
    pthread_mutex_lock(&lock_);
    ++consumed_;
    pthread_cond_broadcast(&changed_);
    pthread_mutex_unlock(&lock_);
  }
  // Either side: stop, whatever is left in the ring.
  void halt() noexcept {
    pthread_mutex_lock(&lock_);
    halted_ = true;
    pthread_cond_broadcast(&changed_);
    pthread_mutex_unlock(&lock_);
  }

 private:
  pthread_mutex_t lock_;
  pthread_cond_t changed_;
  bool ready_ = false;
  unsigned long long produced_ = 0;
  unsigned long long consumed_ = 0;
  bool ended_ = false;
  bool halted_ = false;
};

// Starts run(arg) in a new thread with every signal blocked, so that the
// signals meant for the process (SIGINT above all) keep going to the
// calling thread, and a signal that a write raises (SIGXFSZ) becomes that
// write's error. False when no thread could be made.
bool start_thread(pthread_t* thread, void* (*run)(void*), void* arg) noexcept {
  sigset_t all, previous;
  sigfillset(&all);
  if (pthread_sigmask(SIG_SETMASK, &all, &previous) != 0) return false;
  pthread_attr_t attributes;
  bool started = false;
  if (pthread_attr_init(&attributes) == 0) {
    // Its calls are few and shallow.
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    started = pthread_create(thread, &attributes, run, arg) == 0;
    pthread_attr_destroy(&attributes);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return started;
}

// The input read ahead by a thread of its own into a ring of blocks, each
// with room for the carried bytes before it. Only for a regular file: its
// reads never wait for a writer, so the thread never has to ask about an
// interrupt.
class ThreadedInput {
 public:
  explicit ThreadedInput(int fd) : fd_(fd), storage_(RING_SLOTS * (FILE_CARRY_MAX + FILE_BLOCK_SIZE)) {}
  ThreadedInput(const ThreadedInput&) = delete;
  ThreadedInput& operator=(const ThreadedInput&) = delete;
  ~ThreadedInput() { stop(); }

  // Starts the reader; false, with no thread running, when it cannot.
  bool start() noexcept {
    if (!ring_.init()) return false;
    for (unsigned i = 0; i < RING_SLOTS; ++i) {
      ring_.slots[i].data = storage_.data() + i * (FILE_CARRY_MAX + FILE_BLOCK_SIZE);
    }
    running_ = start_thread(&thread_, &ThreadedInput::run, this);
    return running_;
  }
  ssize_t next(const unsigned char** block) noexcept {
    slot_ = ring_.to_take();
    if (slot_ == nullptr) {  // never: the reader publishes its last read before it ends
      errno = EIO;
      return -1;
    }
    unsigned char* start = slot_->data + FILE_CARRY_MAX - carried_;
    if (carried_ > 0) std::memcpy(start, carry_, carried_);
    *block = start;
    errno = slot_->error;
    return slot_->length;
  }
  std::size_t carried() const noexcept { return carried_; }
  bool carry(const unsigned char* from, std::size_t n) noexcept {
    if (n > FILE_CARRY_MAX) return false;
    if (n > 0) std::memcpy(carry_, from, n);
    carried_ = n;
    slot_ = nullptr;
    ring_.release();
    return true;
  }
  // Ends the reader, wherever it is, and waits for it.
  void stop() noexcept {
    if (!running_) return;
    ring_.halt();
    pthread_join(thread_, nullptr);
    running_ = false;
  }

 private:
  static void* run(void* self) {
    static_cast<ThreadedInput*>(self)->read_all();
    return nullptr;
  }
  void read_all() noexcept {
    for (;;) {
      Slot* slot = ring_.to_fill();
      if (slot == nullptr) return;
      ssize_t got;
      do {
        got = read(fd_, slot->data + FILE_CARRY_MAX, FILE_BLOCK_SIZE);
      } while (got < 0 && errno == EINTR);
      slot->length = got;
      slot->error = got < 0 ? errno : 0;
      ring_.publish(got <= 0);
      if (got <= 0) return;
    }
  }

  int fd_;
  Buffer storage_;
  Ring ring_;
  Slot* slot_ = nullptr;  // the block being taken
  unsigned char carry_[FILE_CARRY_MAX];
  std::size_t carried_ = 0;
  pthread_t thread_;
  bool running_ = false;
};

// The output written by a thread of its own from a ring of buffers, while
// the calling thread converts into the next one. Never for an output that
// may have to wait (a pipe, FIFO or terminal): that wait asks about
// interrupts, which only the calling thread may do.
class ThreadedOutput {
 public:
  explicit ThreadedOutput(OutputFile& output) : output_(output), storage_(RING_SLOTS * FILE_BLOCK_SIZE) {}
  ThreadedOutput(const ThreadedOutput&) = delete;
  ThreadedOutput& operator=(const ThreadedOutput&) = delete;
  ~ThreadedOutput() { stop(); }

  // Starts the writer; false, with no thread running, when it cannot.
  bool start() noexcept {
    if (!ring_.init()) return false;
    for (unsigned i = 0; i < RING_SLOTS; ++i) ring_.slots[i].data = storage_.data() + i * FILE_BLOCK_SIZE;
    slot_ = ring_.to_fill();
    running_ = start_thread(&thread_, &ThreadedOutput::run, this);
    return running_;
  }
  char* buffer() const noexcept { return reinterpret_cast<char*>(slot_->data); }
  std::size_t size() const noexcept { return FILE_BLOCK_SIZE; }
  // Hands the first n bytes of the buffer to the writer and makes the next
  // free buffer current; the writer's failure once it has stopped on one.
  OutputFailure submit(std::size_t n) noexcept {
    slot_->length = static_cast<ssize_t>(n);
    ring_.publish(false);
    slot_ = ring_.to_fill();
    if (slot_ == nullptr) return failure_;  // set before the writer halted the ring
    return {};
  }
  // Waits until everything submitted is written and the writer has ended;
  // its failure, if any. The output is the calling thread's again after.
  OutputFailure finish() noexcept {
    if (running_) {
      ring_.end();
      pthread_join(thread_, nullptr);
      running_ = false;
    }
    return failure_;
  }
  // Ends the writer without writing what is left, and waits for it.
  void stop() noexcept {
    if (!running_) return;
    ring_.halt();
    pthread_join(thread_, nullptr);
    running_ = false;
  }

 private:
  static void* run(void* self) {
    static_cast<ThreadedOutput*>(self)->write_all();
    return nullptr;
  }
  void write_all() noexcept {
    for (;;) {
      Slot* slot = ring_.to_take();
      if (slot == nullptr) return;
      const OutputFailure failure =
          output_.write(reinterpret_cast<const char*>(slot->data), static_cast<std::size_t>(slot->length));
      if (failure.step != OutputStep::None) {
        failure_ = failure;
        ring_.halt();
        return;
      }
      ring_.release();
    }
  }

  OutputFile& output_;
  Buffer storage_;
  Ring ring_;
  Slot* slot_ = nullptr;  // the buffer being converted into
  OutputFailure failure_;
  pthread_t thread_;
  bool running_ = false;
};

// Inputs of at most this size are converted without threads: starting
// them would cost more than the overlap gains.
constexpr off_t THREADED_MIN_INPUT = 2 * static_cast<off_t>(FILE_BLOCK_SIZE);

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
    const ssize_t got = source.next(&block);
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
  result->message[0] = '\0';
  try {
    InputFile input;
    const int open_error = open_input(input_path, &input);
    if (open_error != 0) return fail_file(result, "open", input_path, open_error);
    job(static_cast<const InputFile&>(input));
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
bool convert_blocks(const InputFile& input, const char* input_path, const ConverterState& rules, Source& source,
                    Sink& sink, std::size_t* pending_out, InterruptCheck interrupted, void* context,
                    FileJobResult* result, Failed&& failed) {
  ConverterState state;
  state.math = rules.math;
  state.spaces = rules.spaces;
  state.from = rules.from;
  state.fallback = rules.fallback;
  state.protect_units = rules.protect_units;
  std::size_t pending = 0;  // converted bytes not yet submitted
  // A file that can be read again by offset has its line feeds counted
  // only for an error; any other input (a pipe) counts them as it goes.
  const bool count_as_read = lseek(input.fd, 0, SEEK_CUR) < 0;
  std::uint64_t line_feeds = 0;  // counted as read: in the input consumed before this block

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
          // The 1-based line of the byte at `position` of this block.
          const auto line_here = [&] {
            std::uint64_t before = 0;
            if (count_as_read || !recount_line_feeds(input.fd, step.error_offset - position, sink.buffer(),
                                                     sink.size(), &before)) {
              before = line_feeds;
            }
            return before + count_line_feeds(block, position) + 1;
          };
          if (step.status == StepStatus::Invalid) {
            fail_encoding(result, input_path, step.error_offset + 1, line_here(), step.error);
            return TAKE_FAILED;
          }
          if (step.status == StepStatus::Unmapped) {
            // No output file is left behind: the job fails before commit.
            result->path = input_path;
            result->byte = step.error_offset + 1;
            result->line = line_here();
            result->code = step.unmapped_code;
            fail(result, FileOutcome::Unmapped, "no LaTeX text for U+%04X in '%s' at byte %llu (line %llu)",
                 static_cast<unsigned>(step.unmapped_code), input_path,
                 static_cast<unsigned long long>(result->byte), static_cast<unsigned long long>(result->line));
            return TAKE_FAILED;
          }
          break;  // Done, or NeedInput with the split character left over
        }
        if (count_as_read) line_feeds += count_line_feeds(block, position);
        return position;
      });
  *pending_out = pending;
  return read_all;
}

}  // namespace

void convert_file(const char* input_path, const char* output_path, const ConverterState& rules,
                  InterruptCheck interrupted, void* context, FileJobResult* result,
                  bool durable) noexcept {
  run_file_job(input_path, "converting", result, [&](const InputFile& input) {
    OutputFile output;
    output.set_wait_check(interrupted, context);
    const auto failed = [&](const OutputFailure& failure) {
      if (failure.step == OutputStep::None) return false;
      if (failure.step == OutputStep::Interrupted) {
        fail(result, FileOutcome::Interrupted, "interrupted");
      } else {
        fail_file(result, output_action(failure.step), output_path, failure.error, failure.detail);
      }
      return true;
    };
    if (failed(output.open(output_path, input.identity, durable))) return;

    // Where both ends are plain files (and the input is more than a few
    // blocks), a reader and a writer thread overlap the reads and writes
    // with the conversion.
    if (!input.polled && !output.may_wait() && input.size > THREADED_MIN_INPUT) {
      ThreadedOutput sink(output);
      ThreadedInput source(input.fd);
      if (sink.start() && source.start()) {
        std::size_t pending = 0;
        const bool read_all =
            convert_blocks(input, input_path, rules, source, sink, &pending, interrupted, context, result, failed);
        source.stop();
        if (!read_all) {
          // What was submitted before the failure would have been written
          // before it was met: a write failure among it comes first. An
          // interrupt does not wait for the rest to be written.
          if (result->outcome == FileOutcome::Interrupted) {
            sink.stop();
          } else {
            const OutputFailure earlier = sink.finish();
            if (earlier.step != OutputStep::None) {
              result->byte = 0;
              result->line = 0;
              result->code = 0;
              failed(earlier);
            }
          }
          return;
        }
        if (pending > 0 && failed(sink.submit(pending))) return;
        if (failed(sink.finish())) return;
        if (failed(output.commit())) return;
        result->outcome = FileOutcome::Done;
        return;
      }
      // A thread could not be started: the job runs in this thread alone.
      // Neither file has been read or written yet.
    }

    // A small file gets buffers to its size (a read of its size and one
    // more byte meets its end), which the allocator hands out again call
    // after call without asking the kernel for pages.
    std::size_t block = FILE_BLOCK_SIZE;
    std::size_t out_size = FILE_BLOCK_SIZE;
    if (!input.polled && input.size < static_cast<off_t>(FILE_BLOCK_SIZE)) {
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
    if (failed(output.commit())) return;
    result->outcome = FileOutcome::Done;
  });
}

void unmapped_scan_file(const char* path, InputMode mode, UnmappedSummary* summary, InterruptCheck interrupted,
                        void* context, FileJobResult* result) noexcept {
  run_file_job(path, "scanning", result, [&](const InputFile& input) {
    Buffer buffer(FILE_CARRY_MAX + FILE_BLOCK_SIZE);
    DirectInput source(input, buffer.data(), FILE_BLOCK_SIZE, interrupted, context);
    UnmappedCursor cursor;
    read_blocks(source, input.polled, path, interrupted, context, result,
                [&](const unsigned char* block, std::size_t available, bool at_end) -> std::size_t {
                  const UnmappedStep step = unmapped_step(summary, cursor, mode, block, available, at_end);
                  if (step.status == UnmappedStatus::Invalid) {
                    fail_encoding(result, path, step.error_offset + 1, step.error_line, step.error);
                    return TAKE_FAILED;
                  }
                  if (step.status == UnmappedStatus::OutOfMemory) {
                    fail(result, FileOutcome::OutOfMemory, "out of memory while scanning '%s'", path);
                    return TAKE_FAILED;
                  }
                  return step.consumed;
                });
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
