// The input of a file job on Windows: CreateFileW on the wide path,
// shared for reading, writing and deleting (so that the input may also be
// the output, replaced once it is read), then ReadFile. A pipe is asked
// how much it holds before each read, so that a wait for its writer can
// be interrupted.
#ifdef _WIN32
#include "core/files/input_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "core/files/windows/windows_paths.h"

namespace {

// The descriptor goes on owning this handle; it is only borrowed for the calls below and must not
// be closed through CloseHandle.
HANDLE handle_of(const InputFile& input) { return reinterpret_cast<HANDLE>(_get_osfhandle(input.fd)); }

// ReadFile counts in a DWORD, so a request is capped at 1 GiB before the cast: 4 GiB would
// otherwise become 0, and the empty read would look like the end.
constexpr DWORD READ_PIECE_MAX = 1u << 30;

}  // namespace

// _close also closes the Windows handle beneath. With fd at -1 a second call does nothing, rather
// than close a number that may by then belong to another file.
void InputFile::close() noexcept {
  if (fd >= 0) _close(fd);
  fd = -1;
}

int open_input(const char* path, InputFile* input) noexcept {
  try {
    std::wstring wide;
    const PathKind kind = classify_path(path, &wide);
    if (kind == PathKind::Console) {
      wide = L"CONIN$";
    } else if (kind != PathKind::Device) {
      const int error = extended_path(path, &wide);
      if (error != 0) return error;
      // Opening a directory without FILE_FLAG_BACKUP_SEMANTICS fails as access denied, so it is
      // looked for first to report EISDIR. When the attributes cannot be read, the open below
      // gives the reason.
      const DWORD attributes = GetFileAttributesW(wide.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
    }
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return errno_of_windows_error(GetLastError());
    // On success the descriptor takes over the handle, so CloseHandle is called only when this
    // fails.
    input->fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (input->fd < 0) {
      CloseHandle(handle);
      return EMFILE;
    }
    input->polled = GetFileType(handle) != FILE_TYPE_DISK;
    if (!input->polled) {
      LARGE_INTEGER size;
      if (!GetFileSizeEx(handle, &size)) return errno_of_windows_error(GetLastError());
      input->size = size.QuadPart;
      BY_HANDLE_FILE_INFORMATION info;
      if (GetFileInformationByHandle(handle, &info)) {
        input->identity.known = true;
        input->identity.device = info.dwVolumeSerialNumber;
        // Joined the same way as in OutputFile::open, which compares the two to notice an output
        // that is the input: high 1 and low 2 give 0x100000002.
        input->identity.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
      }
    }
    return 0;
  } catch (...) {
    // The wide strings may throw, and an exception leaving a noexcept function would end the
    // process.
    return ENOMEM;
  }
}

// Returns the bytes read, possibly fewer than n, 0 at the end, -1 with errno set, or
// READ_INTERRUPTED. The check is called only while a pipe is empty.
std::ptrdiff_t read_retrying(const InputFile& input, unsigned char* buffer, std::size_t n,
                             InterruptCheck interrupted, void* context) noexcept {
  const HANDLE handle = handle_of(input);
  DWORD want = n < READ_PIECE_MAX ? static_cast<DWORD>(n) : READ_PIECE_MAX;
  if (input.polled && GetFileType(handle) == FILE_TYPE_PIPE) {
    for (;;) {
      DWORD available = 0;
      if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) {
        const DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE) return 0;  // the writer closed it: the end
        errno = errno_of_windows_error(error);
        return -1;
      }
      if (available > 0) {
        // With 100 bytes waiting and 65536 wanted, 100 are asked for; what has arrived is
        // delivered without waiting for more.
        if (available < want) want = available;
        break;
      }
      if (interrupted != nullptr && interrupted(context)) return READ_INTERRUPTED;
      Sleep(20);
    }
  }
  DWORD got = 0;
  if (!ReadFile(handle, buffer, want, &got, nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    errno = errno_of_windows_error(error);
    return -1;
  }
  return static_cast<std::ptrdiff_t>(got);
}

std::ptrdiff_t read_regular(const InputFile& input, unsigned char* buffer, std::size_t n) noexcept {
  DWORD got = 0;
  const DWORD want = n < READ_PIECE_MAX ? static_cast<DWORD>(n) : READ_PIECE_MAX;
  if (!ReadFile(handle_of(input), buffer, want, &got, nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF) return 0;
    errno = errno_of_windows_error(error);
    return -1;
  }
  return static_cast<std::ptrdiff_t>(got);
}
#endif
