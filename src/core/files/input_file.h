// The input of a file job: opened without blocking, read in blocks, and
// closed however the job ends. The system calls are the platform's own,
// in posix/input_file.cpp and windows/input_file.cpp.
#ifndef INKMORPH_INPUT_FILE_H
#define INKMORPH_INPUT_FILE_H

#include <cstddef>
#include <cstdint>

#include "core/files/file_jobs.h"
#include "core/files/output_file.h"

// `polled`: not a regular file (a FIFO, a pipe, a terminal, a device), so
// a read may have to wait. On Windows `fd` is a C runtime descriptor over
// the file's handle.
struct InputFile {
  int fd = -1;
  bool polled = false;
  long long size = 0;  // bytes, as the file was opened (a regular file)
  InputIdentity identity;
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() { close(); }
  // Closes the input once it is read, before the output replaces it (which
  // may be the same file).
  void close() noexcept;
};

// Opens the input without blocking (an open of a FIFO would wait for a
// writer) and notes what kind of file it is. Returns 0 or an errno.
int open_input(const char* path, InputFile* input) noexcept;

// What a read returns when the user asked to stop while it waited.
constexpr std::ptrdiff_t READ_INTERRUPTED = -2;

// Reads up to n bytes, retried when a signal interrupts it: the count, 0
// at the end, -1 with errno set, or READ_INTERRUPTED. An input that may
// make it wait (a FIFO or pipe whose writer is idle or yet to come) is
// polled a tenth of a second at a time, asking about an interrupt in
// between, so that the wait can always be ended.
std::ptrdiff_t read_retrying(const InputFile& input, unsigned char* buffer, std::size_t n,
                             InterruptCheck interrupted, void* context) noexcept;

// Reads up to n bytes of a regular file, from a thread that never asks
// about interrupts: the count, 0 at the end, -1 with errno set.
std::ptrdiff_t read_regular(const InputFile& input, unsigned char* buffer, std::size_t n) noexcept;

#endif
