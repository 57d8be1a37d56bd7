#include "core/files/file_jobs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/files/output_file.h"

namespace {

// Closes the input however the job ends.
struct InputFile {
  int fd = -1;
  ~InputFile() {
    if (fd >= 0) close(fd);
  }
};

// read(2), retried when a signal interrupts it.
ssize_t read_retrying(int fd, unsigned char* buffer, std::size_t n) noexcept {
  for (;;) {
    const ssize_t got = read(fd, buffer, n);
    if (got >= 0 || errno != EINTR) return got;
  }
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

// "File error: cannot <action> '<path>': <reason of errno>".
void fail_file(FileJobResult* result, const char* action, const char* path, int error) {
  result->error = error;
  result->path = path;
  fail(result, FileOutcome::FileError, "File error: cannot %s '%s': %s", action, path,
       std::strerror(error));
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
    case OutputStep::None: break;
  }
  return "write";
}

// What a block handler returns when it has set the result to a failure.
constexpr std::size_t TAKE_FAILED = static_cast<std::size_t>(-1);

// The one read loop of the file jobs. Hands `take(block, available,
// at_end)` each block, after the bytes of a character that the previous
// block cut; `take` returns how many bytes it consumed (the rest is carried
// into the next block) or TAKE_FAILED. Asks about an interrupt every
// FILE_INTERRUPT_EVERY bytes. True when the whole input was taken.
template <class Take>
bool read_blocks(int fd, const char* path, unsigned char* buffer, InterruptCheck interrupted,
                 void* context, FileJobResult* result, Take&& take) {
  std::size_t carried = 0;
  std::uint64_t since_check = 0;
  for (;;) {
    const ssize_t got = read_retrying(fd, buffer + carried, FILE_BLOCK_SIZE);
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

    since_check += static_cast<std::uint64_t>(got);
    if (since_check >= FILE_INTERRUPT_EVERY) {
      since_check = 0;
      if (interrupted != nullptr && interrupted(context)) {
        fail(result, FileOutcome::Interrupted, "interrupted");
        return false;
      }
    }
  }
}

// Opens the input and its read buffer and runs `job(fd, buffer)`. The input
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
    input.fd = open(input_path, O_RDONLY | O_CLOEXEC);
    if (input.fd < 0) return fail_file(result, "open", input_path, errno);
    // std::string as a plain byte buffer: its code lives in libstdc++, so
    // no template instance of it is emitted into (and exported from) the
    // library.
    std::string storage(FILE_CARRY_MAX + FILE_BLOCK_SIZE, '\0');
    job(input.fd, reinterpret_cast<unsigned char*>(&storage[0]));
  } catch (const std::bad_alloc&) {
    fail(result, FileOutcome::OutOfMemory, "out of memory while %s '%s'", doing, input_path);
  } catch (...) {
    fail(result, FileOutcome::Internal, "unexpected failure while %s '%s'", doing, input_path);
  }
}

}  // namespace

void convert_file(const char* input_path, const char* output_path, const ConverterState& rules,
                  InterruptCheck interrupted, void* context, FileJobResult* result) noexcept {
  run_file_job(input_path, "converting", result, [&](int fd, unsigned char* in_buffer) {
    std::string out_buffer(FILE_BLOCK_SIZE, '\0');
    OutputFile output;
    OutputFailure failure = output.open(output_path);
    const auto failed = [&] {
      if (failure.step == OutputStep::None) return false;
      fail_file(result, output_action(failure.step), output_path, failure.error);
      return true;
    };
    if (failed()) return;

    ConverterState state;
    state.math = rules.math;
    state.spaces = rules.spaces;
    state.from = rules.from;
    state.fallback = rules.fallback;
    std::size_t pending = 0;       // converted bytes not yet written
    std::uint64_t line_feeds = 0;  // in the input consumed before this block

    const bool read_all = read_blocks(
        fd, input_path, in_buffer, interrupted, context, result,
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
            if (step.status == StepStatus::Invalid) {
              fail_encoding(result, input_path, step.error_offset + 1,
                            line_feeds + count_line_feeds(block, position) + 1, step.error);
              return TAKE_FAILED;
            }
            if (step.status == StepStatus::Unmapped) {
              // No output file is left behind: the job fails before commit.
              result->path = input_path;
              result->byte = step.error_offset + 1;
              result->line = line_feeds + count_line_feeds(block, position) + 1;
              result->code = step.unmapped_code;
              fail(result, FileOutcome::Unmapped, "no LaTeX text for U+%04X in '%s' at byte %llu (line %llu)",
                   static_cast<unsigned>(step.unmapped_code), input_path,
                   static_cast<unsigned long long>(result->byte), static_cast<unsigned long long>(result->line));
              return TAKE_FAILED;
            }
            break;  // Done, or NeedInput with the split character left over
          }
          line_feeds += count_line_feeds(block, position);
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
  run_file_job(path, "scanning", result, [&](int fd, unsigned char* buffer) {
    UnmappedCursor cursor;
    read_blocks(fd, path, buffer, interrupted, context, result,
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
#undef ERRNO_NAME
    default:
      break;
  }
  return nullptr;
}
