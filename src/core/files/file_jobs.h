// The two jobs that stream a file: its conversion to LaTeX into another
// file, and the scan for characters without a row. Both read the input by
// one loop, ask about interrupts the same way and end in one outcome type.
// Plain C++17, no R (the platform's calls are in input_file.h and
// output_file.h): the R layer turns an outcome into an R
// condition.
#ifndef INKMORPH_FILE_JOBS_H
#define INKMORPH_FILE_JOBS_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/convert/stream_converter.h"
#include "core/convert/unmapped_scan.h"
#include "core/latex/latex_decoder.h"
#include "core/requirements/text_codes.h"

enum class FileOutcome : std::uint8_t {
  Done,
  FileError,      // opening, reading, creating, writing, flushing, closing, replacing
  InvalidUtf8,    // the input is not UTF-8
  Interrupted,    // the user asked to stop
  OutOfMemory,
  Unmapped,       // fallback Error met a character without a text
  Undecoded,      // decoding with unknown = "error" met an unknown control sequence
  Internal,       // a failure that none of the above names (a fault of ours)
};

// Files are read in blocks of FILE_BLOCK_SIZE bytes, after at most
// FILE_CARRY_MAX bytes of a character that the previous block cut, and
// asked about an interrupt every FILE_INTERRUPT_EVERY bytes.
constexpr std::size_t FILE_BLOCK_SIZE = 1 << 18;
constexpr std::size_t FILE_CARRY_MAX = 4;
constexpr std::uint64_t FILE_INTERRUPT_EVERY = 4u << 20;

// Room for the complete message of a failed file job.
constexpr std::size_t FILE_MESSAGE_SIZE = 8192;

// Asks whether the user wants the job to stop; called every few megabytes.
// It must not unwind through the caller.
using InterruptCheck = bool (*)(void* context);

struct FileJobResult {
  FileOutcome outcome;
  int error;             // FileError: the errno, else 0
  const char* path;      // FileError, InvalidUtf8: the file concerned (one of the caller's paths)
  std::uint64_t byte;    // InvalidUtf8: 1-based position of the faulty sequence
  std::uint64_t line;    // InvalidUtf8: 1-based line of that position
  std::uint32_t code;    // Unmapped: the character (byte and line as for InvalidUtf8)
  char command[DECODER_NAME_MAX + 2];  // Undecoded: the control sequence
  char message[FILE_MESSAGE_SIZE];  // what an R error should say, complete
};

// The R layer raises its error while this struct is still in its frame.
static_assert(std::is_trivially_destructible<FileJobResult>::value,
              "the result must not need a destructor");

// Converts the file at input_path into output_path. On any outcome but
// Done the output is exactly as it was before the call and no temporary
// file remains (except for a device or FIFO, which is written directly).
// `rules` gives the math and space styles, the input mode, the brace
// protection of units and the fallback.
// `durable`: the output is flushed
// to disk before it replaces the old one, and the replacement after (see
// OutputFile::open()).
// `threads`: how many worker threads may convert a large regular file
// while a reader thread reads and the calling thread writes (0: none, the
// job runs in the calling thread alone); every thread has ended when the
// job returns, and `interrupted` is only ever called from the calling
// thread.
void convert_file(const char* input_path, const char* output_path, const ConversionRules& rules,
                  InterruptCheck interrupted, void* context, FileJobResult* result,
                  bool durable = true, unsigned threads = 0) noexcept;

// Decodes the LaTeX (or BibTeX) file at input_path into UTF-8 text in
// output_path, streaming in one thread, as convert_file() writes: on any
// outcome but Done the output is as it was.
void decode_file(const char* input_path, const char* output_path, const DecodeRules& rules,
                 InterruptCheck interrupted, void* context, FileJobResult* result, bool durable = true) noexcept;

// Scans the file at path in blocks, so memory does not grow with its size
// (beyond the summary). On any outcome but Done the summary holds what was
// seen so far; the caller releases it in either case.
void unmapped_scan_file(const char* path, InputMode mode, UnmappedSummary* summary, InterruptCheck interrupted,
                        void* context, FileJobResult* result) noexcept;

// Reads the file at path in blocks into `set` (its distinct characters),
// so memory does not grow with its size beyond the set. On any outcome but
// Done the set holds what was read so far; the caller releases it in
// either case.
void text_codes_scan_file(const char* path, TextCodes* set, InterruptCheck interrupted, void* context,
                          FileJobResult* result) noexcept;

// The name of an errno value ("ENOENT") for the ones a file job commonly
// meets, else nullptr.
const char* errno_name(int error) noexcept;

#endif
