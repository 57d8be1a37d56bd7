/*
 * Turns processor counts and environment limits into a number of workers, together with the rule
 * that settled it. The facts are gathered first and then passed to a decision that reads nothing
 * else, so the same facts give the same answer. That decision starts from half the usable
 * processors and applies one cap after another, each of which can only lower the count.
 */
#include "core/threads/thread_policy.h"

#include <cmath>
#include <cstdlib>

namespace {

// Whole numbers of 1 or more only; anything else is no limit, as the
// OpenMP runtimes ignore a value they cannot read.
unsigned positive_count(const char* text) noexcept {
  // Requiring a leading digit rejects the spaces and signs that strtoul() accepts; "-1" would
  // otherwise wrap to a huge value.
  if (text == nullptr || *text < '0' || *text > '9') return 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (*end != '\0' || value == 0) return 0;
  return value > 1u << 20 ? 1u << 20 : static_cast<unsigned>(value);
}

bool limits_cores(const char* text) noexcept {
  if (text == nullptr || *text == '\0') return false;
  static const char no[] = "false";
  for (unsigned i = 0;; ++i) {
    const char c = text[i];
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    // Letter case is ignored, so "FALSE" sets no limit. The terminators are compared too, so
    // "fals" and "false1" both count as a limit.
    if (lower != no[i]) return true;
    if (c == '\0') return false;
  }
}

// A limit of `processors` for the whole process leaves room for this many
// workers beside the calling thread.
unsigned workers_within(unsigned processors) noexcept {
  return processors > 1 ? processors - 1 : 0;
}

void cap(ThreadDecision& decision, unsigned most, ThreadRule rule) noexcept {
  // Strictly greater: a limit equal to the current count leaves the earlier rule in place.
  if (decision.workers > most) decision = ThreadDecision{most, rule};
}

}  // namespace

ThreadDecision decide_threads(const MachineFacts& facts) noexcept {
  const ProcessorFacts& p = facts.processors;
  const unsigned usable = p.usable > 0 && p.usable < p.online ? p.usable : p.online;
  // With 4 usable of 16 online this gives 2 workers under HalfOfAffinity.
  ThreadDecision decision{usable / 2, usable < p.online ? ThreadRule::HalfOfAffinity : ThreadRule::HalfOfOnline};
  if (decision.workers < 1) decision.workers = 1;
  cap(decision, MOST_DEFAULT_WORKERS, ThreadRule::MostByDefault);
  cap(decision, workers_within(usable), ThreadRule::OneProcessor);
  if (p.cpu_quota > 0) {
    // A quota of 1.5 rounds up to 2 processors, hence 1 worker; 0.5 gives none. The bound comes
    // before the cast because converting an out-of-range double to unsigned is undefined.
    const double whole = std::ceil(p.cpu_quota);
    cap(decision, workers_within(whole > 1e6 ? 1000000u : static_cast<unsigned>(whole)), ThreadRule::CpuQuota);
  }
  if (facts.omp_thread_limit > 0) cap(decision, workers_within(facts.omp_thread_limit), ThreadRule::OmpThreadLimit);
  if (facts.check_limit_cores) cap(decision, workers_within(2), ThreadRule::CheckLimitCores);
  return decision;
}

MachineFacts read_machine_facts() noexcept {
  MachineFacts facts;
  facts.processors = read_processor_facts();
  facts.omp_thread_limit = positive_count(std::getenv("OMP_THREAD_LIMIT"));
  facts.check_limit_cores = limits_cores(std::getenv("_R_CHECK_LIMIT_CORES_"));
  return facts;
}

ThreadDecision default_threads() noexcept {
  return decide_threads(read_machine_facts());
}

const char* thread_rule_name(ThreadRule rule) noexcept {
  switch (rule) {
    case ThreadRule::HalfOfOnline: return "half of the processors online";
    case ThreadRule::HalfOfAffinity: return "half of the processors in the affinity mask";
    case ThreadRule::MostByDefault: return "the most workers by default";
    case ThreadRule::OneProcessor: return "a single usable processor";
    case ThreadRule::CpuQuota: return "the cgroup CPU quota";
    case ThreadRule::OmpThreadLimit: return "OMP_THREAD_LIMIT";
    case ThreadRule::CheckLimitCores: return "_R_CHECK_LIMIT_CORES_";
  }
  return "unknown";
}
