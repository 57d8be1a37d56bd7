// Paths and errors on Windows: the package's paths are UTF-8, the system's
// wide (UTF-16). Every file the core opens on Windows goes through here.
#ifndef INKMORPH_WINDOWS_PATHS_H
#define INKMORPH_WINDOWS_PATHS_H

#ifdef _WIN32
#include <string>

// UTF-8 to UTF-16; false for bytes that are not UTF-8.
bool utf8_to_wide(const std::string& text, std::wstring* wide);
std::string wide_to_utf8(const std::wstring& wide);

// The path as the file calls take it whatever its length: absolute,
// with "." and ".." resolved and "/" turned into "\", and prefixed with
// "\\?\" (or "\\?\UNC\" for a share), which lifts the limit of 260
// characters. A path that already names a device or an extended path
// ("\\.\", "\\?\") is left as it is. Returns 0 or an errno.
int extended_path(const std::string& path, std::wstring* wide);

// What a path names before any file is looked at.
enum class PathKind {
  File,      // an ordinary path
  Console,   // CON or CONOUT$ (any case), the console
  Device,    // NUL, or a path in the device namespace ("\\.\pipe\NAME")
  Reserved,  // a reserved device name as a file name (AUX, PRN, COM1, LPT1,
             // CON or NUL with an extension or a folder, ...)
};
// `device`: the name to open for Console and Device.
PathKind classify_path(const std::string& path, std::wstring* device);

// The errno that a Windows error code (GetLastError()) stands for, so that
// the conditions are the same as on POSIX systems: ERROR_ACCESS_DENIED is
// EACCES, ERROR_SHARING_VIOLATION EBUSY, and so on; EIO for one that none
// stands for.
int errno_of_windows_error(unsigned long code) noexcept;
#endif

#endif
