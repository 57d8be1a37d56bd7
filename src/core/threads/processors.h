// What the machine lets this process run on: the platform's answer, kept
// apart from the policy that turns it into a number of threads. Each
// platform answers in a file of its own, posix/processors.cpp and
// windows/processors.cpp, compiled where it applies.
#ifndef INKMORPH_PROCESSORS_H
#define INKMORPH_PROCESSORS_H

struct ProcessorFacts {
  // Processors online; at least 1.
  unsigned online;
  // Processors the process may run on (its affinity mask), at most
  // `online`; equal to it where the platform cannot tell.
  unsigned usable;
  // The CPU time the process's control group may take per unit of time,
  // in processors (1.5 for a quota of 150000 per period of 100000), or 0
  // where no quota is set or none can be read.
  double cpu_quota;
};

// Asks the platform. Never fails: what cannot be read is taken as no limit.
ProcessorFacts read_processor_facts() noexcept;

// The quota in processors from the text of a cgroup v2 `cpu.max` file
// ("max 100000", "150000 100000"); 0 for no quota or text that is not one.
double cgroup_v2_quota(const char* text) noexcept;

// The quota in processors from cgroup v1's cpu.cfs_quota_us and
// cpu.cfs_period_us (-1: none); 0 for no quota.
double cgroup_v1_quota(long long quota, long long period) noexcept;

#endif
