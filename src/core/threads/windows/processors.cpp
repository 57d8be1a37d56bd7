// The Windows answer to read_processor_facts(): the active processors of
// every processor group, those of the process's affinity mask, and the CPU
// rate cap of a job object the process runs in (the counterpart of a
// cgroup quota).
#ifdef _WIN32
#include "core/threads/processors.h"

#include <windows.h>

namespace {

unsigned count_bits(unsigned long long mask) {
  unsigned n = 0;
  for (; mask != 0; mask &= mask - 1) ++n;
  return n;
}

// A hard cap on the job's CPU rate, in processors; 0 where none is set.
// The rate is in hundredths of a percent of the whole machine's cycles.
double job_cpu_cap(unsigned online) {
  JOBOBJECT_CPU_RATE_CONTROL_INFORMATION rate = {};
  if (!QueryInformationJobObject(nullptr, JobObjectCpuRateControlInformation, &rate, sizeof rate, nullptr)) {
    return 0;
  }
  const DWORD flags = rate.ControlFlags;
  if ((flags & JOB_OBJECT_CPU_RATE_CONTROL_ENABLE) == 0 || (flags & JOB_OBJECT_CPU_RATE_CONTROL_HARD_CAP) == 0 ||
      (flags & JOB_OBJECT_CPU_RATE_CONTROL_WEIGHT_BASED) != 0 || rate.CpuRate == 0) {
    return 0;
  }
  return static_cast<double>(rate.CpuRate) / 10000.0 * online;
}

}  // namespace

// The cgroup parsers have no use here, but keep their one meaning.
double cgroup_v2_quota(const char*) noexcept { return 0; }
double cgroup_v1_quota(long long quota, long long period) noexcept {
  if (quota <= 0 || period <= 0) return 0;
  return static_cast<double>(quota) / static_cast<double>(period);
}

ProcessorFacts read_processor_facts() noexcept {
  ProcessorFacts facts{1, 1, 0};
  const DWORD online = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  if (online > 1) facts.online = static_cast<unsigned>(online);
  facts.usable = facts.online;
  // The affinity mask covers one group: it says something only where the
  // machine has one.
  DWORD_PTR process_mask = 0, system_mask = 0;
  if (GetActiveProcessorGroupCount() == 1 && GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask)) {
    const unsigned usable = count_bits(static_cast<unsigned long long>(process_mask));
    if (usable > 0 && usable < facts.usable) facts.usable = usable;
  }
  facts.cpu_quota = job_cpu_cap(facts.online);
  return facts;
}
#endif
