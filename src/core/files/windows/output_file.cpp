// OutputFile on Windows. Paths are UTF-8 turned into extended wide paths
// (windows_paths.h), so that long paths and names that the native code page
// cannot spell work. A replacement is written into a temporary file beside
// the target, opened without sharing, flushed (FlushFileBuffers) and moved
// over the target by MoveFileExW with MOVEFILE_REPLACE_EXISTING and
// MOVEFILE_WRITE_THROUGH, which returns once the move is on the disk. The
// console, NUL, pipes and other devices are written in place.
#ifdef _WIN32
#include "core/files/output_file.h"

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "core/files/temporary_name.h"
#include "core/files/windows/windows_paths.h"

namespace {

// The most bytes handed to one write: _write() counts in an unsigned int.
constexpr std::size_t WRITE_PIECE_MAX = 1u << 30;

std::ptrdiff_t system_write(int fd, const void* data, std::size_t n) {
  return _write(fd, data, static_cast<unsigned>(n < WRITE_PIECE_MAX ? n : WRITE_PIECE_MAX));
}
int system_fsync(int fd) { return _commit(fd); }
int system_close(int fd) { return _close(fd); }
int system_rename(const char* from, const char* to) {
  std::wstring wide_from, wide_to;
  if (!utf8_to_wide(from, &wide_from) || !utf8_to_wide(to, &wide_to)) {
    errno = EILSEQ;
    return -1;
  }
  if (!MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    errno = errno_of_windows_error(GetLastError());
    return -1;
  }
  return 0;
}

OutputFailure windows_failure(OutputStep step, const char* detail = nullptr) {
  return {step, errno_of_windows_error(GetLastError()), detail};
}

const char* const SHARING_DETAIL = "another program has it open without letting it be replaced (a sharing violation)";

bool same_file(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// The standard output or error handle of the process when it writes to
// the file `info`, else nullptr.
HANDLE standard_handle_writing(const BY_HANDLE_FILE_INFORMATION& info) {
  for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) continue;
    BY_HANDLE_FILE_INFORMATION open_file;
    if (GetFileInformationByHandle(handle, &open_file) && same_file(open_file, info)) return handle;
  }
  return nullptr;
}

// The path a handle's file has once links are followed, in extended form.
bool final_path(HANDLE handle, std::wstring* path) {
  DWORD size = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (size == 0) return false;
  std::wstring text(size, L'\0');
  size = GetFinalPathNameByHandleW(handle, &text[0], size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (size == 0 || size >= text.size()) return false;
  text.resize(size);
  *path = text;
  return true;
}

// A nonce from the performance counter and the system time.
std::uint32_t draw_nonce() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const std::uint64_t time = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return mix_nonce(static_cast<std::uint64_t>(counter.QuadPart), time, GetCurrentProcessId());
}

// Gives the temporary file the target's attributes (hidden, system,
// archive, not indexed) and its access control list, as far as the caller
// may; what cannot be kept stays as a new file's.
void keep_attributes(HANDLE temporary, const std::wstring& target, DWORD attributes) {
  constexpr DWORD KEPT = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                         FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  FILE_BASIC_INFO basic = {};
  if (GetFileInformationByHandleEx(temporary, FileBasicInfo, &basic, sizeof basic)) {
    basic.FileAttributes = (attributes & KEPT) != 0 ? (attributes & KEPT) : FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(temporary, FileBasicInfo, &basic, sizeof basic);
  }
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(target.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &acl,
                            nullptr, &descriptor) == ERROR_SUCCESS) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    const bool is_protected = GetSecurityDescriptorControl(descriptor, &control, &revision) &&
                              (control & SE_DACL_PROTECTED) != 0;
    // Only a list set on the file itself is copied; an inherited one the
    // temporary file inherits from the same folder.
    if (is_protected) {
      SetSecurityInfo(temporary, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                      nullptr, nullptr, acl, nullptr);
    }
    LocalFree(descriptor);
  }
}

}  // namespace

const OutputCalls& system_output_calls() noexcept {
  static const OutputCalls calls = {system_write, system_fsync, system_close, system_rename};
  return calls;
}

OutputFile::~OutputFile() {
  if (!committed_) abandon();
}

OutputFailure OutputFile::open_direct(int fd) {
  kind_ = Kind::Direct;
  fd_ = fd;
  const DWORD type = GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
  chunked_ = type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR;
  return {};
}

OutputFailure OutputFile::open(const std::string& path, const InputIdentity& input, bool durable) {
  durable_ = durable;
  if (path.empty()) return {OutputStep::Create, ENOENT};
  try {
    std::wstring device;
    const PathKind kind = classify_path(path, &device);
    if (kind == PathKind::Reserved) {
      return {OutputStep::Create, EINVAL, "it is a device name that Windows reserves"};
    }
    if (kind == PathKind::Console || kind == PathKind::Device) {
      const HANDLE handle = CreateFileW(device.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
      if (handle == INVALID_HANDLE_VALUE) return windows_failure(OutputStep::Create);
      const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
      if (fd < 0) {
        CloseHandle(handle);
        return {OutputStep::Create, EMFILE};
      }
      target_ = wide_to_utf8(device);
      return open_direct(fd);
    }

    std::wstring wide;
    const int path_error = extended_path(path, &wide);
    if (path_error != 0) return {OutputStep::Create, path_error};
    // Looked at without asking for any access, so that a file held open by
    // another program is still seen (links followed).
    const HANDLE existing = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (existing == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND) return open_replacement_at(wide, false, input);
      return windows_failure(OutputStep::Create);
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(existing, &info) != 0;
    const DWORD type = GetFileType(existing);
    std::wstring resolved = wide;
    if (type == FILE_TYPE_DISK) final_path(existing, &resolved);
    CloseHandle(existing);
    if (!known) return windows_failure(OutputStep::Create);
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {OutputStep::Create, EISDIR};

    // A file that the process writes as its standard output or error (a
    // shell's redirection) is written through that handle, not replaced.
    if (const HANDLE standard = standard_handle_writing(info)) {
      if (input.known && input.device == info.dwVolumeSerialNumber &&
          input.inode == ((static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow)) {
        return {OutputStep::Create, EINVAL, "it is the input, which a descriptor cannot replace"};
      }
      HANDLE copy = nullptr;
      if (!DuplicateHandle(GetCurrentProcess(), standard, GetCurrentProcess(), &copy, 0, FALSE,
                           DUPLICATE_SAME_ACCESS)) {
        return windows_failure(OutputStep::Create);
      }
      const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(copy), _O_WRONLY | _O_BINARY);
      if (fd < 0) {
        CloseHandle(copy);
        return {OutputStep::Create, EMFILE};
      }
      target_ = wide_to_utf8(resolved);
      return open_direct(fd);
    }
    if (type != FILE_TYPE_DISK) {
      const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
      if (handle == INVALID_HANDLE_VALUE) return windows_failure(OutputStep::Create);
      const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
      if (fd < 0) {
        CloseHandle(handle);
        return {OutputStep::Create, EMFILE};
      }
      target_ = wide_to_utf8(resolved);
      return open_direct(fd);
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return {OutputStep::Create, EACCES, "the file is not writable"};
    }
    if (info.nNumberOfLinks > 1) {
      return {OutputStep::Create, EMLINK, "it has other hard links, which replacing it would split"};
    }
    // Opened as the move will need it (writing and deleting, others
    // reading, writing and deleting too): a program that holds the file
    // open without sharing it so is found now, before anything is written.
    const HANDLE probe = CreateFileW(resolved.c_str(), GENERIC_WRITE | DELETE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     0, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
        return {OutputStep::Create, EBUSY, SHARING_DETAIL};
      }
      return windows_failure(OutputStep::Create, error == ERROR_ACCESS_DENIED ? "the file is not writable" : nullptr);
    }
    CloseHandle(probe);
    return open_replacement_at(resolved, true, input);
  } catch (const std::bad_alloc&) {
    return {OutputStep::Create, ENOMEM};
  }
}

OutputFailure OutputFile::open_replacement_at(const std::wstring& wide_target, bool exists, const InputIdentity&) {
  kind_ = Kind::Replace;
  const std::size_t slash = wide_target.find_last_of(L'\\');
  const std::wstring directory = wide_target.substr(0, slash + 1);
  const std::string name = wide_to_utf8(wide_target.substr(slash + 1));
  // NTFS names hold 255 UTF-16 units, never fewer than the UTF-8 bytes.
  temp_prefix_ = temporary_prefix(name, 255);
  target_ = wide_to_utf8(wide_target);
  const DWORD attributes = exists ? GetFileAttributesW(wide_target.c_str()) : 0;
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring wide_temp;
  const long pid = static_cast<long>(GetCurrentProcessId());
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!utf8_to_wide(temp_prefix_ + temporary_suffix(temp_prefix_, pid, draw_nonce()), &wide_temp)) {
      return {OutputStep::Create, EILSEQ};
    }
    wide_temp = directory + wide_temp;
    // No sharing: the file is this process's alone until it is moved.
    handle = CreateFileW(wide_temp.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE | WRITE_DAC, 0, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const bool directory_refused = exists && error == ERROR_ACCESS_DENIED;
    return {OutputStep::Create, errno_of_windows_error(error),
            directory_refused ? "its directory is not writable, so it cannot be replaced" : nullptr};
  }
  temp_ = wide_to_utf8(wide_temp);
  if (exists && attributes != INVALID_FILE_ATTRIBUTES) keep_attributes(handle, wide_target, attributes);
  fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd_ < 0) {
    CloseHandle(handle);
    DeleteFileW(wide_temp.c_str());
    temp_.clear();
    return {OutputStep::Create, EMFILE};
  }
  return {};
}

OutputFailure OutputFile::write(const char* data, std::size_t n) {
  if (fd_ < 0) return {OutputStep::Write, EBADF};
  while (n > 0) {
    const std::ptrdiff_t written = calls_.write(fd_, data, n);
    if (written < 0) {
      if (errno == EINTR) continue;
      return {OutputStep::Write, errno};
    }
    if (written == 0) return {OutputStep::Write, EIO};  // no progress: never loop forever
    data += written;
    n -= static_cast<std::size_t>(written);
    written_ += static_cast<unsigned long long>(written);
  }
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
    if (calls_.rename(temp_.c_str(), target_.c_str()) != 0) {
      const int error = errno;
      // A target that was writable and not held when it was opened, refused
      // now: another program has opened it since.
      std::wstring wide_target;
      const bool held = (error == EACCES || error == EBUSY) && utf8_to_wide(target_, &wide_target) &&
                        GetFileAttributesW(wide_target.c_str()) != INVALID_FILE_ATTRIBUTES;
      return {OutputStep::Replace, held ? EBUSY : error, held ? SHARING_DETAIL : nullptr};
    }
    temp_.clear();
  }
  committed_ = true;
  return {};
}

void OutputFile::abandon() noexcept {
  if (fd_ >= 0) {
    calls_.close(fd_);
    fd_ = -1;
  }
  if (kind_ == Kind::Replace && !temp_.empty()) {
    std::wstring wide_temp;
    if (utf8_to_wide(temp_, &wide_temp)) DeleteFileW(wide_temp.c_str());
    temp_.clear();
  }
}
#endif
