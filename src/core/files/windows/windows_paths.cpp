/*
 * Turns UTF-8 paths into the wide forms that Windows calls take, and Windows error codes into
 * errno values. Callers pass a path to classify_path first, which judges by spelling alone and
 * hands back the name to open for a console or device. Other paths go on to extended_path, which
 * makes them absolute and adds the prefix that lifts the usual length limit. Text that is not
 * valid UTF-8 counts as a file in the first step, so that the second can refuse it with EILSEQ.
 */
#ifdef _WIN32
#include "core/files/windows/windows_paths.h"

#include <windows.h>

#include <cerrno>
#include <cwctype>

// Converts in two calls, one to measure and one to fill. Empty text is answered beforehand because
// MultiByteToWideChar treats a length of 0 as an error. The length is passed explicitly, so
// embedded NULs are converted too; extended_path looks for them afterwards.
bool utf8_to_wide(const std::string& text, std::wstring* wide) {
  wide->clear();
  if (text.empty()) return true;
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0);
  if (n <= 0) return false;
  wide->resize(static_cast<std::size_t>(n));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), &(*wide)[0],
                             n) == n;
}

// An empty result means either empty input or a failed conversion; the caller is not told which.
std::string wide_to_utf8(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                    nullptr);
  if (n <= 0) return std::string();
  std::string text(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &text[0], n, nullptr, nullptr);
  return text;
}

namespace {

// compare() clamps the length to the text, so a text shorter than the prefix is simply unequal.
bool starts_with(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

std::wstring upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

// Whether a file name's part before its first dot (trailing spaces
// dropped) is one of the names that Windows takes for a device in any
// folder.
bool reserved_name(const std::wstring& name) {
  // Without a dot, find() gives npos and the whole name is taken. "nul.tar.gz" yields "NUL" and
  // "com1 .log" yields "COM1", both reserved.
  std::wstring base = name.substr(0, name.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  base = upper(base);
  static const wchar_t* const names[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  for (const wchar_t* reserved : names) {
    if (base == reserved) return true;
  }
  // COM1 to COM9 and LPT1 to LPT9, with the superscript digits too.
  if (base.size() == 4 && (starts_with(base, L"COM") || starts_with(base, L"LPT"))) {
    // Exactly four characters are required, so "COM10" is an ordinary name, and so is "COM0".
    const wchar_t digit = base[3];
    return (digit >= L'1' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
  }
  return false;
}

}  // namespace

// Sets *device only for Console and Device. The bare names must be tested before reserved_name,
// which matches them too: "nul" alone is a Device to open, while "out\nul.txt" is Reserved.
PathKind classify_path(const std::string& path, std::wstring* device) {
  std::wstring wide;
  if (!utf8_to_wide(path, &wide)) return PathKind::File;  // refused later, as a path
  const std::wstring whole = upper(wide);
  if (whole == L"CON" || whole == L"CONOUT$") {
    *device = L"CONOUT$";
    return PathKind::Console;
  }
  if (whole == L"NUL") {
    *device = L"NUL";
    return PathKind::Device;
  }
  if (starts_with(wide, L"\\\\.\\") || starts_with(wide, L"//./")) {
    *device = wide;
    for (wchar_t& c : *device) {
      if (c == L'/') c = L'\\';
    }
    return PathKind::Device;
  }
  const std::size_t slash = wide.find_last_of(L"\\/");
  const std::wstring name = slash == std::wstring::npos ? wide : wide.substr(slash + 1);
  if (!starts_with(wide, L"\\\\?\\") && reserved_name(name)) return PathKind::Reserved;
  return PathKind::File;
}

int extended_path(const std::string& path, std::wstring* extended) {
  std::wstring wide;
  if (!utf8_to_wide(path, &wide)) return EILSEQ;
  if (wide.empty()) return ENOENT;
  // c_str() would end at the NUL, and a path of "a", NUL, "b" would quietly open "a".
  if (wide.find(L'\0') != std::wstring::npos) return EINVAL;
  if (starts_with(wide, L"\\\\?\\") || starts_with(wide, L"\\\\.\\")) {
    *extended = wide;
    return 0;
  }
  // The prefix also stops Windows from resolving ".", ".." and forward slashes, so that is done
  // here first. This call returns the size with the terminator; the next returns the length
  // without it, so a result not below the buffer size means that the path did not fit.
  DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return errno_of_windows_error(GetLastError());
  std::wstring full(size, L'\0');
  size = GetFullPathNameW(wide.c_str(), size, &full[0], nullptr);
  if (size == 0 || size >= full.size()) return errno_of_windows_error(GetLastError());
  full.resize(size);
  // GetFullPathNameW can itself return a device path, which is kept. Otherwise "\\server\share\a"
  // becomes "\\?\UNC\server\share\a", and "C:\x\..\b" becomes "\\?\C:\b".
  if (starts_with(full, L"\\\\?\\") || starts_with(full, L"\\\\.\\")) {
    *extended = full;
  } else if (starts_with(full, L"\\\\")) {
    *extended = L"\\\\?\\UNC\\" + full.substr(2);
  } else {
    *extended = L"\\\\?\\" + full;
  }
  return 0;
}

// No branch returns 0, not even for code 0, since callers such as extended_path return the result
// where 0 means success.
int errno_of_windows_error(unsigned long code) noexcept {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_UNIT:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_ACCESS:
    case ERROR_NETWORK_ACCESS_DENIED:
      return EACCES;
    case ERROR_PRIVILEGE_NOT_HELD:
      return EPERM;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    // OutputFile::commit relies on EBUSY and EACCES from a failed move to tell that another
    // program holds the target.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_BUSY:
      return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case 1295:  // ERROR_DISK_QUOTA_EXCEEDED, which older headers lack
#ifdef EDQUOT
      return EDQUOT;
#else
      return ENOSPC;
#endif
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
    case ERROR_NO_UNICODE_TRANSLATION:
      return EINVAL;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return EPIPE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    case ERROR_TOO_MANY_LINKS:
      return EMLINK;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    case ERROR_PIPE_BUSY:
      return EAGAIN;
    default:
      return EIO;
  }
}
#endif
