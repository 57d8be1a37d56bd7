// Where converted text goes, so that a failed conversion loses nothing.
// Plain C++17 and POSIX, no R.
//
// Three kinds of output:
//
// - A stream: a path that names a descriptor of the process (/dev/stdout,
//   /dev/stderr, /dev/fd/N, /proc/self/fd/N, also through links) or that
//   resolves to the file which a descriptor of the process already has open
//   for writing. The text is written through that descriptor, at its
//   position, and nothing is replaced: a file that a shell redirection
//   appends to keeps what it held.
// - A device or FIFO that exists already: opened and written directly. A
//   FIFO without a reader is waited for, and a full pipe drained, in short
//   polls that ask about an interrupt.
// - Anything else (a regular file, or a new one) is never written in place:
//   the text goes to a temporary file beside it, which replaces it by
//   rename() only once it is complete, flushed to disk and closed. A
//   symbolic link is followed, so the file it points to is replaced and the
//   link stays. The replacement keeps the permission bits and, where the
//   caller may set them, the owner and group. A target the caller may not
//   write is refused (EACCES), as cp refuses it; so is a target with other
//   hard links (EMLINK), which a replacement would split. The temporary
//   file is named ".<name>.inkmorph-<pid>-<nonce><check>" (the name part
//   shortened when the whole would pass the directory's name limit; the
//   check, a hash of the rest of the name, tells the package's own files
//   from look-alikes) and is locked while it lives; after a replacement,
//   temporary files of this pattern for the same target, with the right
//   check, of the caller's, whose process has ended and that no process
//   holds locked, are removed.
#ifndef INKMORPH_OUTPUT_FILE_H
#define INKMORPH_OUTPUT_FILE_H

#include <sys/types.h>

#include <cstddef>
#include <string>

// The step of the output's life that failed.
enum class OutputStep { None, Create, Write, Sync, Close, Replace, Interrupted };

struct OutputFailure {
  OutputStep step = OutputStep::None;
  int error = 0;                  // errno
  const char* detail = nullptr;   // a static explanation beyond strerror(), or nullptr
};

// The system calls by which an output's bytes reach the disk. Tests and the
// fuzz target hand in their own, to replay short writes and failures.
struct OutputCalls {
  ssize_t (*write)(int fd, const void* data, std::size_t n);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
};

// The calls of the C library.
const OutputCalls& system_output_calls() noexcept;

// Asked while the output waits for a reader or for room in a pipe; true
// stops the wait. It must not unwind through the caller.
using OutputWaitCheck = bool (*)(void* context);

// The file (device and inode) that an input was opened on, so that an
// output that would write into it as it is read can be refused.
struct InputIdentity {
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;
};

class OutputFile {
 public:
  explicit OutputFile(const OutputCalls& calls = system_output_calls()) : calls_(calls) {}
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // Removes the temporary file unless commit() succeeded.
  ~OutputFile();

  // Asked every few tenths of a second while a FIFO or pipe makes us wait.
  void set_wait_check(OutputWaitCheck check, void* context) noexcept {
    wait_check_ = check;
    wait_context_ = context;
  }

  // Resolves links and opens the temporary file (or the device, or the
  // stream's descriptor). `input`, when known, is the file being read. With
  // `durable` false, commit() neither flushes the file to disk nor records
  // the rename there: the replacement is still atomic for every reader, but
  // after a crash the output may be the old file or an empty or partial new
  // one.
  OutputFailure open(const std::string& path, const InputIdentity& input = InputIdentity(),
                     bool durable = true);
  // Writes all n bytes, retrying after partial writes and signals.
  OutputFailure write(const char* data, std::size_t n);
  // Flushes, closes and moves the text into place.
  OutputFailure commit();
  // Closes and removes the temporary file; the output stays as it was.
  void abandon() noexcept;

  // Whether a write may wait for room (a pipe, FIFO, socket or terminal),
  // asking the wait check meanwhile.
  bool may_wait() const noexcept { return kind_ == Kind::Direct && chunked_; }

  // The temporary file's path while one exists (for tests), else "".
  const std::string& temporary_path() const noexcept { return temp_; }

 private:
  enum class Kind { Replace, Direct };
  OutputFailure open_direct(int fd);
  OutputFailure open_fifo(const std::string& path);
  OutputFailure open_replacement(const struct stat* existing, const InputIdentity& input);
  OutputFailure write_direct(const char* data, std::size_t n);
  bool wait_writable();
  void remove_stale_temporaries() noexcept;

  const OutputCalls& calls_;
  OutputWaitCheck wait_check_ = nullptr;
  void* wait_context_ = nullptr;
  int fd_ = -1;
  int lock_fd_ = -1;        // holds the temporary file's lock until it is renamed
  Kind kind_ = Kind::Replace;
  bool chunked_ = false;    // a pipe, FIFO, socket or terminal: written in polled pieces
  bool committed_ = false;
  bool durable_ = true;     // flush to disk before and after the rename
  unsigned long long written_ = 0;  // bytes written so far
  unsigned long long flushed_ = 0;  // bytes whose write-back has been started
  std::string target_;      // the file that is replaced (links resolved)
  std::string temp_;        // the temporary file beside it
  std::string temp_prefix_; // ".<name>.inkmorph-", shared by every temporary file of the target
};

// The part of a temporary name before the process id for a target called
// `name` in a directory whose names may have `name_max` bytes:
// ".<name>.inkmorph-", with `name` cut (at a character boundary) so that
// the whole temporary name fits whenever a name of name_max bytes does.
std::string temporary_prefix(const std::string& name, long name_max);

#endif
