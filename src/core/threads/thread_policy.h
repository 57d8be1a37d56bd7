// How many worker threads a job may start beside the calling thread, when
// the user has not said: half the processors the process may use, from 1
// to 8, so that a machine shared with other work keeps the rest; then no
// more than the limits that the environment sets on the whole process
// (the calling thread counts against them). A count of 0 keeps the work in
// the calling thread. Plain C++17, no R headers.
#ifndef INKMORPH_THREAD_POLICY_H
#define INKMORPH_THREAD_POLICY_H

#include "core/threads/processors.h"

// The most workers the default starts.
constexpr unsigned MOST_DEFAULT_WORKERS = 8;

// Work below these sizes starts no thread: starting and joining them
// would cost more than they save. (A file job's own threshold lies with
// the file loop, whose blocks it counts.)
// Elements of a character vector that classification splits among workers.
constexpr long long PARALLEL_MIN_LENGTH = 1LL << 16;
// Bytes of one element that a conversion cuts into chunks for workers.
constexpr unsigned long long CHUNKED_ELEMENT_MIN = 1ULL << 20;

// What the policy reads: the platform's facts and the environment's limits.
struct MachineFacts {
  ProcessorFacts processors;
  // OMP_THREAD_LIMIT as a whole number of 1 or more, else 0 (not set).
  unsigned omp_thread_limit;
  // _R_CHECK_LIMIT_CORES_ set to anything but "false", as a check of a
  // package sets it to keep a package to two cores.
  bool check_limit_cores;
};

// The rule that decided the count, from the one that set it to the last
// limit that lowered it.
enum class ThreadRule {
  HalfOfOnline,      // half the processors online (no affinity mask narrows them)
  HalfOfAffinity,    // half the processors of the affinity mask
  MostByDefault,     // MOST_DEFAULT_WORKERS
  OneProcessor,      // a single usable processor: no worker pays
  CpuQuota,          // the cgroup's CPU quota
  OmpThreadLimit,    // OMP_THREAD_LIMIT
  CheckLimitCores,   // _R_CHECK_LIMIT_CORES_: two cores
};

struct ThreadDecision {
  unsigned workers;
  ThreadRule rule;
};

// The policy itself, from given facts (so that any machine can be posed).
ThreadDecision decide_threads(const MachineFacts& facts) noexcept;

// The facts of this process now: the platform's and the environment's.
MachineFacts read_machine_facts() noexcept;

// The machine's default now: decide_threads(read_machine_facts()).
ThreadDecision default_threads() noexcept;

// What a rule is, in words: "half of the processors online".
const char* thread_rule_name(ThreadRule rule) noexcept;

#endif
