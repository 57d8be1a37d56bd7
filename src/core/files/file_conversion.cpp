/*
 * Converts one file into another in a single pass, with two buffers whose size does not depend on
 * the input. run() reads a block, feeds it to convert_step() until nothing more can be used,
 * writes the output buffer whenever it fills, and moves a character cut by the block's end to the
 * front for the next read. A failure fills the result and returns before output.commit(), which is
 * reached only once the whole input is converted and written. convert_file() resets the result
 * first and turns exceptions into outcomes.
 */
#include "core/files/file_conversion.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/files/output_file.h"

namespace {

// Closes the input however the conversion ends.
struct InputFile {
  // -1 stands for nothing opened; 0 is a valid descriptor, hence the >= 0 test before closing.
  int fd = -1;
  ~InputFile() {
    if (fd >= 0) close(fd);
  }
};

void fail_file(FileConversionResult* result, const char* action, const char* path, int error) {
  result->outcome = FileOutcome::FileError;
  result->error = error;
  format_file_error(result->message, action, path, error);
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
  // Reached for None, which run() filters out before it calls fail_output(), so the word only
  // serves as a default.
  return "write";
}

void fail_output(FileConversionResult* result, const char* path, OutputFailure failure) {
  fail_file(result, output_action(failure.step), path, failure.error);
}

void run(const char* input_path, const char* output_path, MathStyle math, SpaceStyle spaces,
         InterruptCheck interrupted, void* context, FileConversionResult* result) {
  // The input is opened first: when it cannot be read, the output is never touched.
  InputFile input;
  input.fd = open(input_path, O_RDONLY | O_CLOEXEC);
  if (input.fd < 0) return fail_file(result, "open", input_path, errno);

  // std::string as plain byte buffers: its code lives in libstdc++, so no
  // template instance of it is emitted into (and exported from) the library.
  std::string in_storage(FILE_CARRY_MAX + FILE_BLOCK_SIZE, '\0');
  std::string out_buffer(FILE_BLOCK_SIZE, '\0');
  unsigned char* const in_buffer = reinterpret_cast<unsigned char*>(&in_storage[0]);

  OutputFile output;
  OutputFailure failure = output.open(output_path);
  if (failure.step != OutputStep::None) return fail_output(result, output_path, failure);

  ConverterState state;
  state.math = math;
  state.spaces = spaces;
  std::size_t carried = 0;         // bytes of a split character, at the buffer's start
  std::size_t pending = 0;         // converted bytes not yet written
  std::uint64_t line_feeds = 0;    // in the input consumed before this block
  std::uint64_t since_check = 0;

  for (;;) {
    // The new bytes go right behind the carried ones, so a split character becomes whole again.
    // The read fits as long as carried is at most FILE_CARRY_MAX, the extra room in in_storage.
    const ssize_t got = read_retrying(input.fd, in_buffer + carried, FILE_BLOCK_SIZE);
    if (got < 0) return fail_file(result, "read", input_path, errno);
    // A read of 0 bytes is the end of the file. The block is still processed once more, so that
    // convert_step() learns that nothing will complete the carried bytes.
    const bool at_end = got == 0;
    const std::size_t available = carried + static_cast<std::size_t>(got);
    const unsigned char* block = in_buffer;

    std::size_t position = 0;
    for (;;) {
      const StepResult step = convert_step(state, block + position, available - position,
                                           &out_buffer[0] + pending,
                                           out_buffer.size() - pending, at_end);
      position += step.consumed;
      pending += step.produced;
      // The input may be only partly used here. Once the buffer is written, the loop resumes at
      // the new position with all of the buffer free.
      if (step.status == StepStatus::OutputFull) {
        failure = output.write(&out_buffer[0], pending);
        if (failure.step != OutputStep::None) return fail_output(result, output_path, failure);
        pending = 0;
        continue;
      }
      if (step.status == StepStatus::Invalid) {
        result->outcome = FileOutcome::InvalidUtf8;
        result->byte = step.error_offset + 1;
        result->line = line_feeds + count_line_feeds(block, position) + 1;
        format_invalid_utf8(result->message, input_path, result->byte, result->line, step.error);
        return;
      }
      break;  // Done, or NeedInput with the split character left over
    }
    // This must come before the memmove() below, which overwrites the start of the same buffer.
    // Only consumed bytes are counted; carried ones get their turn with the next block.
    line_feeds += count_line_feeds(block, position);
    carried = available - position;
    if (carried > 0) std::memmove(in_buffer, block + position, carried);
    if (at_end) break;

    // Counts bytes read, so the callback is asked between blocks and not for each of them. It may
    // be null, which means the job cannot be interrupted.
    since_check += static_cast<std::uint64_t>(got);
    if (since_check >= FILE_INTERRUPT_EVERY) {
      since_check = 0;
      if (interrupted != nullptr && interrupted(context)) {
        result->outcome = FileOutcome::Interrupted;
        std::snprintf(result->message, sizeof result->message, "interrupted");
        return;
      }
    }
  }

  // The loop writes only when the buffer is full, so the last converted bytes are still waiting
  // here. An empty input may leave none.
  if (pending > 0) {
    failure = output.write(&out_buffer[0], pending);
    if (failure.step != OutputStep::None) return fail_output(result, output_path, failure);
  }
  failure = output.commit();
  if (failure.step != OutputStep::None) return fail_output(result, output_path, failure);
  result->outcome = FileOutcome::Done;
}

}  // namespace

void convert_file(const char* input_path, const char* output_path, MathStyle math,
                  SpaceStyle spaces, InterruptCheck interrupted, void* context, FileConversionResult* result) noexcept {
  // Every field is reset because a failure sets only those that belong to it: a file error leaves
  // byte and line at 0, and invalid UTF-8 leaves error at 0.
  result->outcome = FileOutcome::Done;
  result->error = 0;
  result->byte = 0;
  result->line = 0;
  result->message[0] = '\0';
  // The function is noexcept, so an exception that got past these handlers would end the process.
  // The buffers in run() are one place where std::bad_alloc can arise.
  try {
    run(input_path, output_path, math, spaces, interrupted, context, result);
  } catch (const std::bad_alloc&) {
    result->outcome = FileOutcome::OutOfMemory;
    std::snprintf(result->message, sizeof result->message,
                  "out of memory while converting '%s'", input_path);
  } catch (...) {
    result->outcome = FileOutcome::OutOfMemory;
    std::snprintf(result->message, sizeof result->message,
                  "unexpected failure while converting '%s'", input_path);
  }
}
