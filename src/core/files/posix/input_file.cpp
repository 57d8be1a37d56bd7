// The input of a file job on POSIX systems: open(2) without blocking,
// read(2), and poll(2) for what may make a read wait.
#ifndef _WIN32
#include "core/files/input_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// Resetting fd makes a second call harmless: it cannot close a number that the system has since
// given to another file.
void InputFile::close() noexcept {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

int open_input(const char* path, InputFile* input) noexcept {
  // Without O_NONBLOCK, opening a FIFO that has no writer would block here, where no interrupt can
  // be asked about.
  input->fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (input->fd < 0) return errno;
  struct stat info;
  // On this failure the descriptor stays open in input->fd, and close() still has to release it.
  if (fstat(input->fd, &info) != 0) return errno;
  input->polled = !S_ISREG(info.st_mode);
  input->size = static_cast<long long>(info.st_size);
  input->identity.known = true;
  input->identity.device = static_cast<std::uint64_t>(info.st_dev);
  input->identity.inode = static_cast<std::uint64_t>(info.st_ino);
  return 0;
}

std::ptrdiff_t read_retrying(const InputFile& input, unsigned char* buffer, std::size_t n,
                             InterruptCheck interrupted, void* context) noexcept {
  for (;;) {
    if (input.polled) {
      struct pollfd ready = {input.fd, POLLIN, 0};
      // 0 is a timeout after 100 ms, negative a failure such as a signal: both ask about an
      // interrupt and poll again. A hangup counts as ready, so read() gets to report the end.
      if (poll(&ready, 1, 100) <= 0) {
        if (interrupted != nullptr && interrupted(context)) return READ_INTERRUPTED;
        continue;
      }
    }
    const ssize_t got = read(input.fd, buffer, n);
    if (got >= 0) return got;
    // The descriptor is non-blocking, so EAGAIN means that nothing is there yet, not that the
    // input failed.
    if (errno != EINTR && errno != EAGAIN) return got;
  }
}

// Neither polls nor asks about an interrupt; only a read cut short by a signal is repeated.
std::ptrdiff_t read_regular(const InputFile& input, unsigned char* buffer, std::size_t n) noexcept {
  for (;;) {
    const ssize_t got = read(input.fd, buffer, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}
#endif
