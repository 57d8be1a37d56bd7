// The POSIX (and Linux) answer to read_processor_facts(): sysconf() for the
// processors online, the affinity mask for those usable, and the cgroup
// files for a CPU quota. Every system call of the thread policy is here.
#ifndef _WIN32
#include "core/threads/processors.h"

#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads up to size - 1 bytes of a small file into `text`, NUL-terminated.
bool read_small_file(const char* path, char* text, std::size_t size) noexcept {
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) return false;
  const std::size_t got = std::fread(text, 1, size - 1, file);
  std::fclose(file);
  text[got] = '\0';
  return got > 0;
}

bool read_number_file(const char* path, long long* value) noexcept {
  char text[64];
  if (!read_small_file(path, text, sizeof text)) return false;
  char* end = nullptr;
  *value = std::strtoll(text, &end, 10);
  return end != text;
}

// The process's own cgroup v2 directory below /sys/fs/cgroup, from the
// "0::/path" line of /proc/self/cgroup; "" where there is none (inside a
// container the process's cgroup is usually the root of the mount).
void own_cgroup_v2_path(char* path, std::size_t size) noexcept {
  path[0] = '\0';
  char text[4096];
  if (!read_small_file("/proc/self/cgroup", text, sizeof text)) return;
  const char* line = std::strstr(text, "0::/");
  if (line == nullptr || (line != text && line[-1] != '\n')) return;
  line += 3;
  const std::size_t length = std::strcspn(line, "\n");
  if (length + 1 > size) return;
  std::memcpy(path, line, length);
  path[length] = '\0';
}

double cgroup_quota() noexcept {
  char own[1024];
  own_cgroup_v2_path(own, sizeof own);
  char path[1200];
  char text[128];
  // The process's own group first, then the root of the mount.
  std::snprintf(path, sizeof path, "/sys/fs/cgroup%s/cpu.max", own);
  if (read_small_file(path, text, sizeof text) || read_small_file("/sys/fs/cgroup/cpu.max", text, sizeof text)) {
    return cgroup_v2_quota(text);
  }
  static const char* const v1_dirs[] = {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"};
  for (const char* dir : v1_dirs) {
    long long quota = 0, period = 0;
    std::snprintf(path, sizeof path, "%s/cpu.cfs_quota_us", dir);
    if (!read_number_file(path, &quota)) continue;
    std::snprintf(path, sizeof path, "%s/cpu.cfs_period_us", dir);
    if (!read_number_file(path, &period)) continue;
    return cgroup_v1_quota(quota, period);
  }
  return 0;
}

}  // namespace

double cgroup_v2_quota(const char* text) noexcept {
  char* end = nullptr;
  const long long quota = std::strtoll(text, &end, 10);
  if (end == text) return 0;  // "max": no quota
  const char* rest = end;
  const long long period = std::strtoll(rest, &end, 10);
  if (end == rest) return 0;
  return cgroup_v1_quota(quota, period);
}

double cgroup_v1_quota(long long quota, long long period) noexcept {
  if (quota <= 0 || period <= 0) return 0;
  return static_cast<double>(quota) / static_cast<double>(period);
}

ProcessorFacts read_processor_facts() noexcept {
  ProcessorFacts facts{1, 1, 0};
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  if (online > 1) facts.online = static_cast<unsigned>(online);
  facts.usable = facts.online;
#ifdef __linux__
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
    const int count = CPU_COUNT(&mask);
    if (count > 0 && static_cast<unsigned>(count) < facts.usable) facts.usable = static_cast<unsigned>(count);
  }
#endif
  facts.cpu_quota = cgroup_quota();
  return facts;
}
#endif
