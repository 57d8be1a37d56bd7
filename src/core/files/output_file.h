// Where converted text goes, so that a failed conversion loses nothing.
// Plain C++17 and POSIX, no R.
//
// A regular file (or a new one) is never written in place: the text goes to
// a temporary file beside it, which replaces it by rename() only once it is
// complete, flushed to disk and closed. A symbolic link is followed, so the
// file it points to is replaced and the link stays. An existing output that
// is not a regular file (a device, a FIFO) cannot be replaced and is
// written directly.
#ifndef INKMORPH_OUTPUT_FILE_H
#define INKMORPH_OUTPUT_FILE_H

#include <cstddef>
#include <string>

// The step of the output's life that failed.
enum class OutputStep { None, Create, Write, Sync, Close, Replace };

struct OutputFailure {
  OutputStep step = OutputStep::None;
  int error = 0;  // errno
};

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file unless commit() succeeded.
  ~OutputFile();

  // Resolves links and opens the temporary file (or the device). With
  // `durable` false, commit() neither flushes the file to disk nor records
  // the rename there: the replacement is still atomic for every reader, but
  // after a crash the output may be the old file or an empty or partial new
  // one.
  OutputFailure open(const std::string& path, bool durable = true);
  // Writes all n bytes, retrying after partial writes and signals.
  OutputFailure write(const char* data, std::size_t n);
  // Flushes, closes and moves the text into place.
  OutputFailure commit();
  // Closes and removes the temporary file; the output stays as it was.
  void abandon() noexcept;

 private:
  int fd_ = -1;
  bool replace_ = false;    // false: an existing non-regular file, written directly
  bool committed_ = false;
  bool durable_ = true;     // flush to disk before and after the rename
  unsigned long long written_ = 0;  // bytes written so far
  unsigned long long flushed_ = 0;  // bytes whose write-back has been started
  std::string target_;      // the file that is replaced (links resolved)
  std::string temp_;        // the temporary file beside it
};

#endif
