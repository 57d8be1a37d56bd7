#ifndef _WIN32
#include "core/files/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/files/temporary_name.h"

namespace {

// The directory part of a path, as a prefix to which a name can be added.
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The descriptor that a path names by itself: 0, 1, 2 for /dev/stdin,
// /dev/stdout, /dev/stderr, N for /dev/fd/N and /proc/self/fd/N; else -1.
int named_descriptor(const std::string& path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::size_t length = std::strlen(prefix);
    if (path.compare(0, length, prefix) != 0 || path.size() == length || path.size() > length + 9) continue;
    int fd = 0;
    for (std::size_t i = length; i < path.size(); ++i) {
      if (path[i] < '0' || path[i] > '9') return -1;
      fd = fd * 10 + (path[i] - '0');
    }
    return fd;
  }
  return -1;
}

// Follows symbolic links from `path` to the file that they end in, which
// need not exist yet, or to a name of one of the process's descriptors
// (whose link, such as "pipe:[N]", is no path): then `descriptor` is set.
// Returns 0 or an errno.
int resolve_links(const std::string& path, std::string* resolved, int* descriptor) {
  std::string current = path;
  *descriptor = -1;
  for (int hop = 0; hop < 40; ++hop) {
    *descriptor = named_descriptor(current);
    if (*descriptor >= 0) break;
    struct stat info;
    if (lstat(current.c_str(), &info) != 0) {
      if (errno == ENOENT) break;  // a new file
      return errno;
    }
    if (!S_ISLNK(info.st_mode)) break;
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t n = readlink(current.c_str(), &link[0], link.size());
    if (n < 0) return errno;
    link.resize(static_cast<std::size_t>(n));
    current = (!link.empty() && link[0] == '/') ? link : directory_of(current) + link;
    if (hop == 39) return ELOOP;
  }
  *resolved = current;
  return 0;
}

bool writable_descriptor(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A descriptor of this process open for writing on the file `info`, or -1.
// Every descriptor is looked at where /proc lists them, else the standard
// three.
int descriptor_writing(const struct stat& info) {
  const auto matches = [&](int fd) {
    struct stat open_file;
    return fstat(fd, &open_file) == 0 && same_file(open_file, info) && writable_descriptor(fd);
  };
  DIR* listing = opendir("/proc/self/fd");
  if (listing == nullptr) {
    for (int fd = 0; fd <= 2; ++fd) {
      if (matches(fd)) return fd;
    }
    return -1;
  }
  const int own = dirfd(listing);
  int found = -1;
  while (const dirent* entry = readdir(listing)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == own || fd < 0 || fd > INT_MAX) continue;
    if (matches(static_cast<int>(fd))) {
      found = static_cast<int>(fd);
      break;
    }
  }
  closedir(listing);
  return found;
}

// Waits a tenth of a second (less when a signal arrives).
void short_pause() {
  const struct timespec pause = {0, 100 * 1000 * 1000};
  nanosleep(&pause, nullptr);
}

// write(2) with SIGPIPE and SIGXFSZ held back, whatever the caller had
// set for them. R turns SIGPIPE into an R error from within its handler,
// which would unwind through this code, and SIGXFSZ (a write past the
// file-size limit of `ulimit -f`) ends the process by default. A reader
// that went away is then the EPIPE failure of the write, a file that
// reached the limit its EFBIG failure; the signal that the write raised is
// taken out of the pending set before the mask is restored, unless the
// caller held it back too (then it stays pending, as without us).
ssize_t write_holding_signals(const OutputCalls& calls, int fd, const char* data, std::size_t n) {
  sigset_t held, previous;
  sigemptyset(&held);
  sigaddset(&held, SIGPIPE);
  sigaddset(&held, SIGXFSZ);
  pthread_sigmask(SIG_BLOCK, &held, &previous);
  const ssize_t written = calls.write(fd, data, n);
  const int error = errno;
  const int raised = written >= 0 ? 0 : error == EPIPE ? SIGPIPE : error == EFBIG ? SIGXFSZ : 0;
  if (raised != 0 && !sigismember(&previous, raised)) {
    sigset_t pending;
    if (sigpending(&pending) == 0 && sigismember(&pending, raised)) {
      sigset_t only;
      sigemptyset(&only);
      sigaddset(&only, raised);
      const struct timespec none = {0, 0};
      sigtimedwait(&only, nullptr, &none);
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return written;
}

ssize_t system_write(int fd, const void* data, std::size_t n) { return ::write(fd, data, n); }
int system_fsync(int fd) { return ::fsync(fd); }
int system_close(int fd) { return ::close(fd); }
int system_rename(const char* from, const char* to) { return std::rename(from, to); }

// A nonce for a new temporary name, from the clocks, the process and a
// count of the names drawn.
std::uint32_t draw_nonce() {
  struct timespec real, steady;
  clock_gettime(CLOCK_REALTIME, &real);
  clock_gettime(CLOCK_MONOTONIC, &steady);
  return mix_nonce(static_cast<std::uint64_t>(real.tv_nsec) ^ (static_cast<std::uint64_t>(real.tv_sec) << 30),
                   static_cast<std::uint64_t>(steady.tv_nsec), static_cast<std::uint64_t>(getpid()));
}

// Directories lately listed and found without other processes' temporary
// files, for remove_stale_temporaries(); shared by the threads of the
// process. A directory is known by its device and inode and a hash of the
// path it was reached by, so that a new directory given the inode of one
// just removed is not taken for it.
constexpr int RECENT_LISTINGS = 8;
constexpr double RELIST_AFTER_SECONDS = 1.0;
struct RecentListing {
  dev_t device = 0;
  ino_t inode = 0;
  std::uint64_t path_hash = 0;
  double at = -1e9;  // seconds on the monotonic clock
};
RecentListing recent_listings[RECENT_LISTINGS];
unsigned next_listing = 0;
pthread_mutex_t listings_lock = PTHREAD_MUTEX_INITIALIZER;

double monotonic_seconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::uint64_t path_hash(const std::string& path) {
  std::uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a
  for (const char c : path) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  return hash;
}

// The entry of the directory, or nullptr. Under listings_lock.
RecentListing* find_listing(const struct stat& place, std::uint64_t hash) {
  for (RecentListing& listing : recent_listings) {
    if (listing.device == place.st_dev && listing.inode == place.st_ino && listing.path_hash == hash) {
      return &listing;
    }
  }
  return nullptr;
}

bool listed_clean_lately(const struct stat& place, const std::string& path) {
  const std::uint64_t hash = path_hash(path);
  const double now = monotonic_seconds();
  pthread_mutex_lock(&listings_lock);
  const RecentListing* listing = find_listing(place, hash);
  const bool lately = listing != nullptr && now - listing->at < RELIST_AFTER_SECONDS;
  pthread_mutex_unlock(&listings_lock);
  return lately;
}

void note_listed_clean(const struct stat& place, const std::string& path) {
  const std::uint64_t hash = path_hash(path);
  const double now = monotonic_seconds();
  pthread_mutex_lock(&listings_lock);
  RecentListing* listing = find_listing(place, hash);
  if (listing == nullptr) listing = &recent_listings[next_listing++ % RECENT_LISTINGS];
  listing->device = place.st_dev;
  listing->inode = place.st_ino;
  listing->path_hash = hash;
  listing->at = now;
  pthread_mutex_unlock(&listings_lock);
}

// The umask as the kernel reports it in /proc/self/status ("Umask:",
// Linux 4.7 on). The umask is never set to learn it: setting it, even for
// a moment, races with every other thread of the process that creates a
// file.
bool read_umask(mode_t* mask) {
  std::FILE* status = std::fopen("/proc/self/status", "re");
  if (status == nullptr) return false;
  char line[256];
  bool found = false;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "Umask:", 6) != 0) continue;
    char* end = nullptr;
    const unsigned long value = std::strtoul(line + 6, &end, 8);
    found = end != line + 6;
    if (found) *mask = static_cast<mode_t>(value & 0777);
    break;
  }
  std::fclose(status);
  return found;
}

// The mode a new file gets where the umask cannot be read: that of a file
// created beside `near` with mode 0666, the umask applied by the kernel.
mode_t probed_file_mode(const std::string& near) {
  const std::string probe = near + "m";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return 0600;  // the temporary file's own mode: never wider than asked
  struct stat info;
  const mode_t mode = fstat(fd, &info) == 0 ? (info.st_mode & 0777) : 0600;
  close(fd);
  unlink(probe.c_str());
  return mode;
}

// Mode bits for a new output file: 0666 less the umask, as open(2) gives.
mode_t new_file_mode(const std::string& temp) {
  mode_t mask;
  if (read_umask(&mask)) return static_cast<mode_t>(0666) & ~mask;
  return probed_file_mode(temp);
}

}  // namespace


const OutputCalls& system_output_calls() noexcept {
  static const OutputCalls calls = {system_write, system_fsync, system_close, system_rename};
  return calls;
}

OutputFile::~OutputFile() {
  if (!committed_) abandon();
}

OutputFailure OutputFile::open(const std::string& path, const InputIdentity& input, bool durable) {
  durable_ = durable;
  if (path.empty()) return {OutputStep::Create, ENOENT};
  int named = -1;
  const int link_error = resolve_links(path, &target_, &named);
  if (link_error != 0) return {OutputStep::Create, link_error};

  struct stat info;
  int stream = named;
  if (stream < 0) {
    if (stat(target_.c_str(), &info) != 0) {
      if (errno == ENOENT) return open_replacement(nullptr, input);
      return {OutputStep::Create, errno};
    }
    if (S_ISDIR(info.st_mode)) return {OutputStep::Create, EISDIR};
    // A file that the process writes through a descriptor (a shell's
    // redirection of its output, say) is written through it, not replaced.
    stream = descriptor_writing(info);
    if (stream < 0) {
      if (S_ISFIFO(info.st_mode)) return open_fifo(target_);
      if (S_ISREG(info.st_mode)) return open_replacement(&info, input);
      const int fd = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
      if (fd < 0) return {OutputStep::Create, errno};
      return open_direct(fd);
    }
  }

  const int fd = fcntl(stream, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) return {OutputStep::Create, EBADF, "the descriptor is not open"};
  if (!writable_descriptor(fd)) {
    ::close(fd);
    return {OutputStep::Create, EBADF, "the descriptor is not open for writing"};
  }
  struct stat open_file;
  if (input.known && fstat(fd, &open_file) == 0 && S_ISREG(open_file.st_mode) &&
      open_file.st_dev == input.device && open_file.st_ino == input.inode) {
    ::close(fd);
    return {OutputStep::Create, EINVAL, "it is the input, which a descriptor cannot replace"};
  }
  return open_direct(fd);
}

OutputFailure OutputFile::open_direct(int fd) {
  kind_ = Kind::Direct;
  fd_ = fd;
  struct stat info;
  chunked_ = fstat(fd, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || S_ISCHR(info.st_mode));
  return {};
}

// A FIFO's open for writing blocks until a reader comes: it is opened
// without blocking instead, and retried every tenth of a second.
OutputFailure OutputFile::open_fifo(const std::string& path) {
  for (;;) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
      const int flags = fcntl(fd, F_GETFL);
      if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
      return open_direct(fd);
    }
    if (errno != ENXIO && errno != EINTR) return {OutputStep::Create, errno};
    if (errno == ENXIO) short_pause();
    if (wait_check_ != nullptr && wait_check_(wait_context_)) return {OutputStep::Interrupted, EINTR};
  }
}

OutputFailure OutputFile::open_replacement(const struct stat* existing, const InputIdentity& input) {
  (void)input;  // the input may be the target: it is read before the rename
  kind_ = Kind::Replace;
  mode_t mode = 0;
  if (existing != nullptr) {
    if (faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
      return {OutputStep::Create, errno, "the file is not writable"};
    }
    if (existing->st_nlink > 1) {
      return {OutputStep::Create, EMLINK, "it has other hard links, which replacing it would split"};
    }
    mode = existing->st_mode & 07777;
  }

  const std::string directory = directory_of(target_);
  long name_max = pathconf(directory.empty() ? "." : directory.c_str(), _PC_NAME_MAX);
  if (name_max <= 0) name_max = 255;
  temp_prefix_ = temporary_prefix(name_of(target_), name_max);
  // Created by this call alone (O_EXCL), with the mode mkstemp() gives.
  const long pid = static_cast<long>(getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_ = directory + temp_prefix_ + temporary_suffix(temp_prefix_, pid, draw_nonce());
    fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  if (fd_ < 0) {
    const int error = errno;
    temp_.clear();
    const bool directory_refused = existing != nullptr && (error == EACCES || error == EROFS);
    return {OutputStep::Create, error,
            directory_refused ? "its directory is not writable, so it cannot be replaced" : nullptr};
  }
  // The lock tells a later call that a live process owns this file. It is
  // taken on a descriptor of its own, which stays open until the rename.
  lock_fd_ = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
  if (lock_fd_ >= 0) flock(lock_fd_, LOCK_EX | LOCK_NB);

  if (existing == nullptr) {
    mode = new_file_mode(temp_);
  } else if (existing->st_uid != geteuid() || existing->st_gid != getegid()) {
    // Keep the owner and group where the caller may set them (before the
    // mode: a change of owner clears the set-id bits). Otherwise the
    // replacement belongs to the caller, as with any new file.
    if (fchown(fd_, existing->st_uid, existing->st_gid) != 0) {
      if (fchown(fd_, static_cast<uid_t>(-1), existing->st_gid) != 0) {
        // neither may be kept: the caller's own ids stay
      }
    }
  }
  if (fchmod(fd_, mode) != 0) {
    const int error = errno;
    abandon();
    return {OutputStep::Create, error};
  }
  return {};
}

// Waits until a pipe or FIFO has room, asking about an interrupt every
// tenth of a second; false when the wait was interrupted.
bool OutputFile::wait_writable() {
  for (;;) {
    struct pollfd ready = {fd_, POLLOUT, 0};
    const int n = poll(&ready, 1, 100);
    if (n > 0) return true;  // room, or an error that the write will report
    if (wait_check_ != nullptr && wait_check_(wait_context_)) return false;
  }
}

OutputFailure OutputFile::write_direct(const char* data, std::size_t n) {
  while (n > 0) {
    if (!wait_writable()) return {OutputStep::Interrupted, EINTR};
    // No more than the pipe takes at once, so that a write after the poll
    // does not block.
    const std::size_t piece = n < PIPE_BUF ? n : PIPE_BUF;
    const ssize_t written = write_holding_signals(calls_, fd_, data, piece);
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return {OutputStep::Write, errno};
    }
    data += written;
    n -= static_cast<std::size_t>(written);
    written_ += static_cast<unsigned long long>(written);
  }
  return {};
}

OutputFailure OutputFile::write(const char* data, std::size_t n) {
  if (fd_ < 0) return {OutputStep::Write, EBADF};
  if (kind_ == Kind::Direct && chunked_) return write_direct(data, n);
  while (n > 0) {
    const ssize_t written = write_holding_signals(calls_, fd_, data, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      return {OutputStep::Write, errno};
    }
    if (written == 0) return {OutputStep::Write, EIO};  // no progress: never loop forever
    data += written;
    n -= static_cast<std::size_t>(written);
    written_ += static_cast<unsigned long long>(written);
  }
#ifdef SYNC_FILE_RANGE_WRITE
  // Start the disk write-back of what is written so far, without waiting,
  // so that the fsync() before the rename has little left to do. Its
  // errors, if any, come back from fsync().
  constexpr unsigned long long FLUSH_EVERY = 8u << 20;
  if (kind_ == Kind::Replace && durable_ && written_ - flushed_ >= FLUSH_EVERY) {
    sync_file_range(fd_, static_cast<off_t>(flushed_), static_cast<off_t>(written_ - flushed_),
                    SYNC_FILE_RANGE_WRITE);
    flushed_ = written_;
  }
#endif
  return {};
}

OutputFailure OutputFile::commit() {
  if (fd_ < 0) return {OutputStep::Close, EBADF};
  const bool replace = kind_ == Kind::Replace;
  if (replace && durable_ && calls_.fsync(fd_) != 0) return {OutputStep::Sync, errno};
  const int fd = fd_;
  fd_ = -1;
  if (calls_.close(fd) != 0) return {OutputStep::Close, errno};
  if (replace) {
    if (calls_.rename(temp_.c_str(), target_.c_str()) != 0) return {OutputStep::Replace, errno};
    temp_.clear();
    // Make the rename itself durable; a failure here loses nothing.
    const std::string directory = directory_of(target_).empty() ? "." : directory_of(target_);
    const int dir_fd = durable_ ? ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (dir_fd >= 0) {
      fsync(dir_fd);
      close(dir_fd);
    }
    if (lock_fd_ >= 0) {
      close(lock_fd_);
      lock_fd_ = -1;
    }
    remove_stale_temporaries();
  }
  committed_ = true;
  return {};
}

// Temporary files of this target left by processes that ended before they
// could remove them (killed, say). One is removed only when its name
// carries the id of a process that no longer runs, it belongs to the
// caller, and no process holds its lock: a live conversion's file is never
// touched.
//
// A directory in which no other process's temporary file of any target
// was seen is not listed again for a second: a job that converts many
// files into one directory would otherwise list it once per file, a cost
// that grows with the files it has written. A file left by a process
// killed within that second is removed by a later conversion.
void OutputFile::remove_stale_temporaries() noexcept {
  const std::string directory = directory_of(target_);
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) return;
  struct stat place;
  const bool known = fstat(dirfd(listing), &place) == 0;
  if (known && listed_clean_lately(place, directory)) {
    closedir(listing);
    return;
  }
  const long own_pid = static_cast<long>(getpid());
  bool clean = true;  // no other process's temporary file of any target
  while (const dirent* entry = readdir(listing)) {
    long pid = 0;
    if (clean && looks_temporary(entry->d_name, &pid) && pid != own_pid) clean = false;
    if (!parse_temporary_name(entry->d_name, temp_prefix_, &pid) || pid == own_pid) continue;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    const std::string path = directory + entry->d_name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0) {
      unlink(path.c_str());
    }
    close(fd);
  }
  closedir(listing);
  if (known && clean) note_listed_clean(place, directory);
}

void OutputFile::abandon() noexcept {
  if (fd_ >= 0) {
    calls_.close(fd_);
    fd_ = -1;
  }
  if (kind_ == Kind::Replace && !temp_.empty()) {
    unlink(temp_.c_str());
    temp_.clear();
  }
  if (lock_fd_ >= 0) {
    close(lock_fd_);
    lock_fd_ = -1;
  }
}
#endif
