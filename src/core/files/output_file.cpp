#include "core/files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// Follows symbolic links from `path` to the file that they end in, which
// need not exist yet. Returns 0 or an errno.
int resolve_links(const std::string& path, std::string* resolved) {
  std::string current = path;
  for (int hop = 0; hop < 40; ++hop) {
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

OutputFile::~OutputFile() {
  if (!committed_) abandon();
}

OutputFailure OutputFile::open(const std::string& path, bool durable) {
  durable_ = durable;
  if (path.empty()) return {OutputStep::Create, ENOENT};
  const int link_error = resolve_links(path, &target_);
  if (link_error != 0) return {OutputStep::Create, link_error};

  struct stat info;
  mode_t mode = 0;
  bool new_file = false;
  if (stat(target_.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return {OutputStep::Create, EISDIR};
    if (!S_ISREG(info.st_mode)) {
      replace_ = false;
      fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
      if (fd_ < 0) return {OutputStep::Create, errno};
      return {};
    }
    mode = info.st_mode & 07777;
  } else if (errno == ENOENT) {
    new_file = true;
  } else {
    return {OutputStep::Create, errno};
  }

  replace_ = true;
  temp_ = directory_of(target_) + "." + name_of(target_) + ".inkmorph-XXXXXX";
  fd_ = mkostemp(&temp_[0], O_CLOEXEC);  // fills in the X's
  if (fd_ < 0) {
    const int error = errno;
    temp_.clear();
    return {OutputStep::Create, error};
  }
  if (new_file) mode = new_file_mode(temp_);
  if (fchmod(fd_, mode) != 0) {
    const int error = errno;
    abandon();
    return {OutputStep::Create, error};
  }
  return {};
}

OutputFailure OutputFile::write(const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t written = ::write(fd_, data, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      return {OutputStep::Write, errno};
    }
    data += written;
    n -= static_cast<std::size_t>(written);
    written_ += static_cast<unsigned long long>(written);
  }
#ifdef SYNC_FILE_RANGE_WRITE
  // Start the disk write-back of what is written so far, without waiting,
  // so that the fsync() before the rename has little left to do. Its
  // errors, if any, come back from fsync().
  constexpr unsigned long long FLUSH_EVERY = 8u << 20;
  if (replace_ && durable_ && written_ - flushed_ >= FLUSH_EVERY) {
    sync_file_range(fd_, static_cast<off_t>(flushed_), static_cast<off_t>(written_ - flushed_),
                    SYNC_FILE_RANGE_WRITE);
    flushed_ = written_;
  }
#endif
  return {};
}

OutputFailure OutputFile::commit() {
  if (replace_ && durable_ && fsync(fd_) != 0) return {OutputStep::Sync, errno};
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) return {OutputStep::Close, errno};
  if (replace_) {
    if (rename(temp_.c_str(), target_.c_str()) != 0) return {OutputStep::Replace, errno};
    if (!durable_) {
      committed_ = true;
      return {};
    }
    // Make the rename itself durable; a failure here loses nothing.
    const std::string directory = directory_of(target_).empty() ? "." : directory_of(target_);
    const int dir_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
      fsync(dir_fd);
      close(dir_fd);
    }
  }
  committed_ = true;
  return {};
}

void OutputFile::abandon() noexcept {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  if (replace_ && !temp_.empty()) {
    unlink(temp_.c_str());
    temp_.clear();
  }
}
