// Where converted text goes, so that a failed conversion loses nothing.
// Plain C++17, no R; the system calls are the platform's own, in
// posix/output_file.cpp and windows/output_file.cpp, and the temporary
// file's name is shared by both (temporary_name.h).
//
// Three kinds of output:
//
// - A stream: a path that names a descriptor of the process (/dev/stdout,
//   /dev/stderr, /dev/fd/N, /proc/self/fd/N, also through links; on
//   Windows CON and CONOUT$, the console) or that resolves to the file
//   which a descriptor of the process already has open for writing (on
//   Windows: its standard output or error). The text is written through
//   that descriptor, at its position, and nothing is replaced: a file that
//   a shell redirection appends to keeps what it held.
// - A device or FIFO that exists already (on Windows NUL, a named pipe
//   \\.\pipe\NAME or another \\.\ device): opened and written directly.
//   A FIFO without a reader is waited for, and a full pipe drained, in short
//   polls that ask about an interrupt (POSIX).
// - Anything else (a regular file, or a new one) is never written in place:
//   the text goes to a temporary file beside it, which replaces it only
//   once it is complete, flushed to disk and closed (rename() on POSIX,
//   MoveFileExW with MOVEFILE_REPLACE_EXISTING and MOVEFILE_WRITE_THROUGH on
//   Windows). A symbolic link is followed, so the file it points to is
//   replaced and the link stays. The replacement keeps the permission bits
//   and, where the caller may set them, the owner and group (on Windows:
//   the file's attributes and its access control list). A target the
//   caller may not write is refused (EACCES; on Windows a read-only file),
//   as cp refuses it; so is a target with other hard links (EMLINK), which
//   a replacement would split, and on Windows a target that another program
//   holds open without letting it be replaced (EBUSY, a sharing violation)
//   and a reserved device name other than NUL and CON (AUX, PRN, COM1,
//   LPT1, ..., with or without an extension: EINVAL). The temporary
//   file is named ".<name>.inkmorph-<pid>-<nonce><check>" (the name part
//   shortened when the whole would pass the directory's name limit; the
//   check, a hash of the rest of the name, tells the package's own files
//   from look-alikes) and is locked while it lives; after a replacement,
//   temporary files of this pattern for the same target, with the right
//   check, of the caller's, whose process has ended and that no process
//   holds locked, are removed (POSIX; on Windows the temporary file is
//   opened without sharing while it lives, and a process that is killed
//   before it can remove it leaves it behind).
#ifndef INKMORPH_OUTPUT_FILE_H
#define INKMORPH_OUTPUT_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/files/temporary_name.h"

// The step of the output's life that failed.
enum class OutputStep { None, Create, Write, Sync, Close, Replace, Interrupted };

struct OutputFailure {
  OutputStep step = OutputStep::None;
  int error = 0;                  // errno (on Windows, mapped from the system's error code)
  const char* detail = nullptr;   // a static explanation beyond strerror(), or nullptr
};

// The system calls by which an output's bytes reach the disk. Tests and the
// fuzz target hand in their own, to replay short writes and failures. On
// Windows `fd` is a C runtime descriptor over the file's handle, and
// `rename` moves a file over another (both paths UTF-8); the calls set
// errno.
struct OutputCalls {
  std::ptrdiff_t (*write)(int fd, const void* data, std::size_t n);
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
  std::uint64_t device = 0;  // st_dev; on Windows the volume's serial number
  std::uint64_t inode = 0;   // st_ino; on Windows the file index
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
#ifdef _WIN32
  OutputFailure open_replacement_at(const std::wstring& wide_target, bool exists, const InputIdentity& input);
#endif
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

#endif
