// What the streaming file readers share: how a file job ends, how it asks
// about an interrupt, and the messages of its failures. Plain C++17 and
// POSIX, no R: the R layer turns an outcome into an R condition.
#ifndef INKMORPH_FILE_OUTCOME_H
#define INKMORPH_FILE_OUTCOME_H

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include "core/utf8/utf8_decoder.h"

enum class FileOutcome : std::uint8_t {
  Done,
  FileError,      // opening, reading, creating, writing, flushing, closing, replacing
  InvalidUtf8,    // the input is not UTF-8
  Interrupted,    // the user asked to stop
  OutOfMemory,
};

// Files are read in blocks of FILE_BLOCK_SIZE bytes, after at most
// FILE_CARRY_MAX bytes of a character that the previous block cut, and
// asked about an interrupt every FILE_INTERRUPT_EVERY bytes.
constexpr std::size_t FILE_BLOCK_SIZE = 1 << 20;
constexpr std::size_t FILE_CARRY_MAX = 4;
constexpr std::uint64_t FILE_INTERRUPT_EVERY = 4u << 20;

// Room for the complete message of a failed file job.
constexpr std::size_t FILE_MESSAGE_SIZE = 8192;

// Asks whether the user wants the job to stop; called every few megabytes.
// It must not unwind through the caller.
using InterruptCheck = bool (*)(void* context);

// read(2), retried when a signal interrupts it.
ssize_t read_retrying(int fd, unsigned char* buffer, std::size_t n) noexcept;

// "File error: cannot <action> '<path>': <reason of errno>".
void format_file_error(char* message, const char* action, const char* path, int error) noexcept;

// "invalid UTF-8 in '<path>' at byte <byte> (line <line>): <fault>", both
// positions counted from 1.
void format_invalid_utf8(char* message, const char* path, std::uint64_t byte, std::uint64_t line,
                         Utf8Error error) noexcept;

#endif
