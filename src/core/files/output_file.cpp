#include "core/files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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

mode_t default_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666) & ~mask;
}

}  // namespace

OutputFile::~OutputFile() {
  if (!committed_) abandon();
}

OutputFailure OutputFile::open(const std::string& path) {
  if (path.empty()) return {OutputStep::Create, ENOENT};
  const int link_error = resolve_links(path, &target_);
  if (link_error != 0) return {OutputStep::Create, link_error};

  struct stat info;
  mode_t mode;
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
    mode = default_file_mode();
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
  if (replace_ && written_ - flushed_ >= FLUSH_EVERY) {
    sync_file_range(fd_, static_cast<off_t>(flushed_), static_cast<off_t>(written_ - flushed_),
                    SYNC_FILE_RANGE_WRITE);
    flushed_ = written_;
  }
#endif
  return {};
}

OutputFailure OutputFile::commit() {
  if (replace_ && fsync(fd_) != 0) return {OutputStep::Sync, errno};
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) return {OutputStep::Close, errno};
  if (replace_) {
    if (rename(temp_.c_str(), target_.c_str()) != 0) return {OutputStep::Replace, errno};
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
