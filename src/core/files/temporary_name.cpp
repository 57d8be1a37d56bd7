#include "core/files/temporary_name.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A temporary name is "<prefix><pid>-<nonce><check>": the nonce, 8 hex
// digits drawn anew for each file, and the check, 8 hex digits that hash
// the prefix, the process id and the nonce under a key of this package's
// own. The cleanup removes only files whose name carries the right check,
// so a file that a person or another program named after the pattern
// (".out.tex.inkmorph-123-backup", a copy kept by hand) is never taken for
// one of ours: a name made otherwise fits by a chance of one in four
// billion. A marker inside the file cannot serve, since the file holds the
// output itself, and extended attributes are not kept everywhere.
constexpr std::size_t TEMPORARY_TOKEN = 16;

// Characters that a temporary name adds to its prefix: the process id (up
// to ten digits), "-", the token, and the one letter of the probe for the
// umask.
constexpr long TEMPORARY_SUFFIX_MAX = 10 + 1 + static_cast<long>(TEMPORARY_TOKEN) + 1;

std::uint32_t temporary_check(const char* prefix, std::size_t prefix_size, long pid, std::uint32_t nonce) {
  std::uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a, over the key, the prefix, the pid and the nonce
  const auto mix = [&hash](const void* data, std::size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3u;
  };
  static const char key[] = "inkmorph temporary output, removable once its process is gone";
  mix(key, sizeof key - 1);
  mix(prefix, prefix_size);
  const std::uint64_t numbers[] = {static_cast<std::uint64_t>(pid), nonce};
  for (const std::uint64_t number : numbers) {
    for (int shift = 0; shift < 64; shift += 8) {
      const unsigned char byte = static_cast<unsigned char>(number >> shift);
      mix(&byte, 1);
    }
  }
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string temporary_suffix(const std::string& prefix, long pid, std::uint32_t nonce) {
  char suffix[40];
  std::snprintf(suffix, sizeof suffix, "%ld-%08x%08x", pid, static_cast<unsigned>(nonce),
                static_cast<unsigned>(temporary_check(prefix.data(), prefix.size(), pid, nonce)));
  return suffix;
}

bool parse_temporary_name(const char* name, const std::string& prefix, long* pid) {
  if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) return false;
  const char* rest = name + prefix.size();
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(rest, &end, 10);
  if (end == rest || *rest < '0' || *rest > '9' || errno != 0 || value <= 0) return false;
  if (*end != '-' || std::strlen(end + 1) != TEMPORARY_TOKEN) return false;
  std::uint64_t token = 0;
  for (const char* c = end + 1; *c != '\0'; ++c) {
    const int digit = hex_digit(*c);
    if (digit < 0) return false;
    token = token << 4 | static_cast<std::uint64_t>(digit);
  }
  const auto nonce = static_cast<std::uint32_t>(token >> 32);
  if (static_cast<std::uint32_t>(token) != temporary_check(prefix.data(), prefix.size(), value, nonce)) return false;
  *pid = value;
  return true;
}

bool looks_temporary(const char* name, long* pid) {
  if (name[0] != '.') return false;
  const char* marker = std::strstr(name + 1, ".inkmorph-");
  if (marker == nullptr) return false;
  const char* after = marker + std::strlen(".inkmorph-");
  // The name part may itself hold the marker: the last one counts.
  while (const char* again = std::strstr(after, ".inkmorph-")) after = again + std::strlen(".inkmorph-");
  return parse_temporary_name(name, std::string(name, static_cast<std::size_t>(after - name)), pid);
}

std::uint32_t mix_nonce(std::uint64_t clock, std::uint64_t other_clock, std::uint64_t pid) {
  static std::uint64_t drawn = 0;
  std::uint64_t x = clock ^ (other_clock << 17) ^ (pid << 40) ^
                    (__atomic_add_fetch(&drawn, 1, __ATOMIC_RELAXED) * 0x9E3779B97F4A7C15u);
  x ^= x >> 30;  // splitmix64's finaliser
  x *= 0xBF58476D1CE4E5B9u;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBu;
  x ^= x >> 31;
  return static_cast<std::uint32_t>(x);
}

std::string temporary_prefix(const std::string& name, long name_max) {
  static const char tag[] = ".inkmorph-";
  const long room = name_max - 1 - static_cast<long>(sizeof tag - 1) - TEMPORARY_SUFFIX_MAX;
  std::size_t keep = name.size();
  if (room < static_cast<long>(keep)) {
    keep = room > 0 ? static_cast<std::size_t>(room) : 0;
    // Cut before a UTF-8 continuation byte, not inside a character.
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  }
  return "." + name.substr(0, keep) + tag;
}
