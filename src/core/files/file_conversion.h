// A UTF-8 file in, its LaTeX conversion out. Plain C++17 and POSIX, no R:
// the outcome is a plain struct that the R layer turns into an R error.
#ifndef INKMORPH_FILE_CONVERSION_H
#define INKMORPH_FILE_CONVERSION_H

#include <cstdint>
#include <type_traits>

#include "core/files/file_outcome.h"
#include "core/convert/stream_converter.h"

struct FileConversionResult {
  FileOutcome outcome;
  int error;             // errno of a FileError, else 0
  std::uint64_t byte;    // InvalidUtf8: 1-based position of the faulty sequence
  std::uint64_t line;    // InvalidUtf8: 1-based line of that position
  char message[FILE_MESSAGE_SIZE];  // what an R error should say, complete
};

// The R layer raises its error while this struct is still in its frame.
static_assert(std::is_trivially_destructible<FileConversionResult>::value,
              "the result must not need a destructor");

// Converts the file at input_path into output_path. On any outcome but
// Done the output is exactly as it was before the call and no temporary
// file remains (except for a device or FIFO, which is written directly).
void convert_file(const char* input_path, const char* output_path, MathStyle math,
                  SpaceStyle spaces, InterruptCheck interrupted, void* context, FileConversionResult* result) noexcept;

#endif
