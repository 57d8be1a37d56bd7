/*
 * Retries interrupted reads and writes failure texts into a buffer the caller owns, without
 * allocating one here.
 */
#include "core/files/file_outcome.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

ssize_t read_retrying(int fd, unsigned char* buffer, std::size_t n) noexcept {
  for (;;) {
    const ssize_t got = read(fd, buffer, n);
    // End of file (0) and short counts return at once; errno is meaningful only after -1.
    if (got >= 0 || errno != EINTR) return got;
  }
}

void format_file_error(char* message, const char* action, const char* path, int error) noexcept {
  // The buffer must hold FILE_MESSAGE_SIZE bytes; a longer text is cut but still terminated.
  std::snprintf(message, FILE_MESSAGE_SIZE, "File error: cannot %s '%s': %s", action, path,
                std::strerror(error));
}

void format_invalid_utf8(char* message, const char* path, std::uint64_t byte, std::uint64_t line,
                         Utf8Error error) noexcept {
  char fault[128];
  describe_utf8_error(error, fault, sizeof fault);
  // The casts match %llu where uint64_t is unsigned long.
  std::snprintf(message, FILE_MESSAGE_SIZE, "invalid UTF-8 in '%s' at byte %llu (line %llu): %s", path,
                static_cast<unsigned long long>(byte), static_cast<unsigned long long>(line), fault);
}
