#include "core/files/file_jobs.h"

#include <fcntl.h>
#include <poll.h>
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

// The one read loop of the file jobs. Hands `take(block, available,
// at_end)` each block, after the bytes of a character that the previous
// block cut; `take` returns how many bytes it consumed (the rest is carried
// into the next block) or TAKE_FAILED. Asks about an interrupt every
// FILE_INTERRUPT_EVERY bytes. True when the whole input was taken.
template <class Take>
bool read_blocks(const InputFile& input, const char* path, unsigned char* buffer, InterruptCheck interrupted,
                 void* context, FileJobResult* result, Take&& take) {
  std::size_t carried = 0;
  std::uint64_t since_check = 0;
  for (;;) {
    const ssize_t got = read_retrying(input, buffer + carried, FILE_BLOCK_SIZE, interrupted, context);
    if (got == READ_INTERRUPTED) {
      fail(result, FileOutcome::Interrupted, "interrupted");
      return false;
    }
    if (got < 0) {
      fail_file(result, "read", path, errno);
      return false;
    }
    const bool at_end = got == 0;
    const std::size_t available = carried + static_cast<std::size_t>(got);
    const std::size_t consumed = take(static_cast<const unsigned char*>(buffer), available, at_end);
    if (consumed == TAKE_FAILED) return false;
    carried = available - consumed;
    if (carried > 0) std::memmove(buffer, buffer + consumed, carried);
    if (at_end) return true;

    // An input that makes us wait may trickle: asked after every block.
    since_check += static_cast<std::uint64_t>(got);
    if (since_check >= FILE_INTERRUPT_EVERY || input.polled) {
      since_check = 0;
      if (interrupted != nullptr && interrupted(context)) {
        fail(result, FileOutcome::Interrupted, "interrupted");
        return false;
      }
    }
  }
}

// Opens the input and its read buffer and runs `job(input, buffer)`. The input
// is opened first: when it cannot be read, nothing else is touched. Running
// out of memory is reported as such; any other exception as a failure of
// our own, never as something it is not.
template <class Job>
void run_file_job(const char* input_path, const char* doing, FileJobResult* result, Job&& job) noexcept {
  result->outcome = FileOutcome::Done;
  result->error = 0;
  result->path = nullptr;
  result->byte = 0;
  result->line = 0;
  result->message[0] = '\0';
  try {
    InputFile input;
    const int open_error = open_input(input_path, &input);
    if (open_error != 0) return fail_file(result, "open", input_path, open_error);
    // std::string as a plain byte buffer: its code lives in libstdc++, so
    // no template instance of it is emitted into (and exported from) the
    // library.
    std::string storage(FILE_CARRY_MAX + FILE_BLOCK_SIZE, '\0');
    job(static_cast<const InputFile&>(input), reinterpret_cast<unsigned char*>(&storage[0]));
  } catch (const std::bad_alloc&) {
    fail(result, FileOutcome::OutOfMemory, "out of memory while %s '%s'", doing, input_path);
  } catch (...) {
    fail(result, FileOutcome::Internal, "unexpected failure while %s '%s'", doing, input_path);
  }
}

}  // namespace

void convert_file(const char* input_path, const char* output_path, const ConverterState& rules,
                  InterruptCheck interrupted, void* context, FileJobResult* result,
                  bool durable) noexcept {
  run_file_job(input_path, "converting", result, [&](const InputFile& input, unsigned char* in_buffer) {
    std::string out_buffer(FILE_BLOCK_SIZE, '\0');
    OutputFile output;
    output.set_wait_check(interrupted, context);
    OutputFailure failure = output.open(output_path, input.identity, durable);
    const auto failed = [&] {
      if (failure.step == OutputStep::None) return false;
      if (failure.step == OutputStep::Interrupted) {
        fail(result, FileOutcome::Interrupted, "interrupted");
      } else {
        fail_file(result, output_action(failure.step), output_path, failure.error, failure.detail);
      }
      return true;
    };
    if (failed()) return;

    ConverterState state;
    state.math = rules.math;
    state.spaces = rules.spaces;
    state.from = rules.from;
    state.fallback = rules.fallback;
    state.protect_units = rules.protect_units;
    std::size_t pending = 0;       // converted bytes not yet written
    // A file that can be read again by offset has its line feeds counted
    // only for an error; any other input (a pipe) counts them as it goes.
    const bool count_as_read = lseek(input.fd, 0, SEEK_CUR) < 0;
    std::uint64_t line_feeds = 0;  // counted as read: in the input consumed before this block

    const bool read_all = read_blocks(
        input, input_path, in_buffer, interrupted, context, result,
        [&](const unsigned char* block, std::size_t available, bool at_end) -> std::size_t {
          std::size_t position = 0;
          for (;;) {
            const StepResult step = convert_step(state, block + position, available - position,
                                                 &out_buffer[0] + pending, out_buffer.size() - pending,
                                                 at_end);
            position += step.consumed;
            pending += step.produced;
            if (step.status == StepStatus::OutputFull) {
              failure = output.write(&out_buffer[0], pending);
              if (failed()) return TAKE_FAILED;
              pending = 0;
              continue;
            }
            // The 1-based line of the byte at `position` of this block.
            const auto line_here = [&] {
              std::uint64_t before = 0;
              if (count_as_read || !recount_line_feeds(input.fd, step.error_offset - position, &out_buffer[0],
                                                       out_buffer.size(), &before)) {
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
    if (!read_all) return;

    if (pending > 0) {
      failure = output.write(&out_buffer[0], pending);
      if (failed()) return;
    }
    failure = output.commit();
    if (failed()) return;
    result->outcome = FileOutcome::Done;
  });
}

void unmapped_scan_file(const char* path, InputMode mode, UnmappedSummary* summary, InterruptCheck interrupted,
                        void* context, FileJobResult* result) noexcept {
  run_file_job(path, "scanning", result, [&](const InputFile& input, unsigned char* buffer) {
    UnmappedCursor cursor;
    read_blocks(input, path, buffer, interrupted, context, result,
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
