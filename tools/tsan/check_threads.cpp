// The core's threaded paths, run under ThreadSanitizer by tools/tsan.sh,
// and the thread policy on posed machines. Exits with status 1 on the
// first wrong answer; ThreadSanitizer ends it with its own status on any
// data race it sees.
// - the thread policy: counts and rules for given processors, affinity,
//   cgroup quotas and environment limits, and the parsing of quota files;
// - convert_in_chunks() with three workers on a few megabytes of mixed
//   text: the bytes of one conversion in the calling thread;
// - convert_file() with threads (a reader thread, workers, the calling
//   thread writing) against the same file converted without: equal bytes;
//   and the interrupt check is only ever called from the calling thread;
// - threaded classification of an array of texts by the core's driver,
//   against the same driver in one thread.
#include <pthread.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/classify/char_classes.h"
#include "core/classify/text_items.h"
#include "core/convert/chunked_text.h"
#include "core/convert/stream_converter.h"
#include "core/files/file_jobs.h"
#include "core/threads/thread_policy.h"

namespace {

int failures = 0;

void fail(const char* what) {
  ++failures;
  std::fprintf(stderr, "check_threads: %s\n", what);
}

// --- the policy ---------------------------------------------------------

void check_policy() {
  struct Case {
    unsigned online, usable;
    double quota;
    unsigned omp;
    bool check;
    unsigned workers;
    ThreadRule rule;
  };
  const Case cases[] = {
      {15, 15, 0, 0, false, 7, ThreadRule::HalfOfOnline},
      {64, 64, 0, 0, false, 8, ThreadRule::MostByDefault},
      {15, 4, 0, 0, false, 2, ThreadRule::HalfOfAffinity},  // taskset -c 2-5
      {15, 2, 0, 0, false, 1, ThreadRule::HalfOfAffinity},  // taskset -c 0,1
      {3, 3, 0, 0, false, 1, ThreadRule::HalfOfOnline},
      {2, 2, 0, 0, false, 1, ThreadRule::HalfOfOnline},
      {1, 1, 0, 0, false, 0, ThreadRule::OneProcessor},
      {15, 1, 0, 0, false, 0, ThreadRule::OneProcessor},
      {15, 15, 2.0, 0, false, 1, ThreadRule::CpuQuota},
      {15, 15, 1.5, 0, false, 1, ThreadRule::CpuQuota},
      {15, 15, 0.5, 0, false, 0, ThreadRule::CpuQuota},
      {15, 15, 32.0, 0, false, 7, ThreadRule::HalfOfOnline},
      {15, 15, 0, 2, false, 1, ThreadRule::OmpThreadLimit},
      {15, 15, 0, 1, false, 0, ThreadRule::OmpThreadLimit},
      {15, 15, 0, 64, false, 7, ThreadRule::HalfOfOnline},
      {15, 15, 0, 0, true, 1, ThreadRule::CheckLimitCores},
      {15, 15, 0, 1, true, 0, ThreadRule::OmpThreadLimit},
      {2, 2, 0, 0, true, 1, ThreadRule::HalfOfOnline},
  };
  for (const Case& c : cases) {
    const MachineFacts facts{{c.online, c.usable, c.quota}, c.omp, c.check};
    const ThreadDecision got = decide_threads(facts);
    if (got.workers != c.workers || got.rule != c.rule) {
      char what[200];
      std::snprintf(what, sizeof what, "policy for %u online, %u usable, quota %g, limit %u, check %d: %u (%s)",
                    c.online, c.usable, c.quota, c.omp, c.check, got.workers, thread_rule_name(got.rule));
      fail(what);
    }
  }
  struct Quota {
    const char* text;
    double processors;
  };
  const Quota quotas[] = {{"max 100000\n", 0}, {"200000 100000\n", 2}, {"150000 100000", 1.5}, {"", 0}, {"junk", 0}};
  for (const Quota& q : quotas) {
    if (cgroup_v2_quota(q.text) != q.processors) fail("cgroup v2 quota");
  }
  if (cgroup_v1_quota(-1, 100000) != 0 || cgroup_v1_quota(50000, 100000) != 0.5) fail("cgroup v1 quota");
  const ThreadDecision here = default_threads();
  if (here.workers > MOST_DEFAULT_WORKERS) fail("this machine's default is above the most");
}

// --- conversion ---------------------------------------------------------

// A few megabytes in which line ends meet what a conversion carries from
// one character to the next: control words, math, marks, other scripts.
std::string mixed_text(std::size_t bytes) {
  static const char* const pieces[] = {
      "plain words and more words ", "caf\xc3\xa9 \xc3\xa9t\xc3\xa9 ", "\xce\xb1\xce\xb2\xce\xb3 ",
      "x\xe2\x89\xa4y ", "e\xcc\x81 ", "\xd0\x96\xd0\xb8 ", "\xd7\xa9\xd7\x9c ", "\\ { } $ % & # ",
      "\xe2\x86\x92 ", "\xc3\xa6\n", "\n\xcc\x81", "\r\n", "--- ``quoted'' ", "\xe4\xb8\xad ",
  };
  std::string text;
  std::uint32_t state = 12345;
  while (text.size() < bytes) {
    state = state * 1103515245u + 12345u;
    text += pieces[(state >> 16) % (sizeof pieces / sizeof pieces[0])];
  }
  return text;
}

pthread_t calling_thread;
bool asked_elsewhere = false;
unsigned asked = 0;

// Records a call made from any thread but the calling one.
bool never_interrupted(void*) {
  if (!pthread_equal(pthread_self(), calling_thread)) asked_elsewhere = true;
  ++asked;
  return false;
}

std::string read_whole(const char* path) {
  std::string bytes;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return bytes;
  char buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  std::fclose(file);
  return bytes;
}

void check_conversion(const char* dir) {
  const std::string text = mixed_text(6u << 20);
  const std::string input = std::string(dir) + "/in.txt";
  const std::string alone = std::string(dir) + "/alone.tex";
  const std::string pooled = std::string(dir) + "/pooled.tex";
  std::FILE* file = std::fopen(input.c_str(), "wb");
  if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0) {
    fail("cannot write the input file");
    return;
  }
  ConversionRules text_rules{};
  text_rules.from = InputMode::Text;
  const ConversionRules all_rules[] = {ConversionRules{}, text_rules};
  for (const ConversionRules& rules : all_rules) {
    FileJobResult result{};
    convert_file(input.c_str(), alone.c_str(), rules, &never_interrupted, nullptr, &result, false, 0);
    if (result.outcome != FileOutcome::Done) fail("the file job alone failed");
    convert_file(input.c_str(), pooled.c_str(), rules, &never_interrupted, nullptr, &result, false, 3);
    if (result.outcome != FileOutcome::Done) fail("the file job with threads failed");
    const std::string expected = read_whole(alone.c_str());
    if (expected.empty() || read_whole(pooled.c_str()) != expected) fail("the file job with threads differs");

    const ChunkedResult chunked =
        convert_in_chunks(reinterpret_cast<const unsigned char*>(text.data()), text.size(), rules, 3, 1u << 30,
                          &never_interrupted, nullptr);
    if (chunked.outcome != ChunkedOutcome::Done) {
      fail("convert_in_chunks failed");
    } else if (std::string(chunked.output, chunked.produced) != expected) {
      fail("convert_in_chunks differs from one conversion");
    }
    std::free(chunked.output);
  }
  if (asked_elsewhere) fail("the interrupt check was called from a thread other than the calling one");
  if (asked == 0) fail("the interrupt check was never called");
  std::remove(input.c_str());
  std::remove(alone.c_str());
  std::remove(pooled.c_str());
}

// --- classification -----------------------------------------------------

template <class Class>
void check_classification(const char* name) {
  static const char* const texts[] = {
      "", "A", "z", "0", " ", "\t", "~", "\xc3\xa9t\xc3\xa9", "\xc3\x89", "\xce\xa9", "\xd0\x96", "\xe6\xbc\xa2",
      "\xf0\x9d\x90\x80", "\x80", "\xc3", "\xe9", "\xff", "\xed\xa0\x80", "\xef\xbf\xbd", "\xe2\x80\xa8",
  };
  const std::size_t kinds_of = sizeof texts / sizeof texts[0];
  const std::size_t n = 200000;
  std::vector<TextItem> items(n);
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned kind = static_cast<unsigned>((i / kinds_of) % 4);
    items[i] = TextItem{reinterpret_cast<const unsigned char*>(texts[(i * 7) % kinds_of]),
                        static_cast<std::uint32_t>(n - 1 - i), static_cast<TextKind>(kind)};
  }
  WcharScratch scratch{};
  TextClassifier classifier;
  prepare_text_classifier<Class>(classifier, scratch);
  TranslatedAnswers translated;
  clear_translated_answers(translated);
  // One translated answer is known: the caller has found it before.
  unsigned length;
  const std::uint32_t key = translated_key(reinterpret_cast<const unsigned char*>("\xc3\xa9"), false, &length);
  translated.slots[translated_slot(key)] = CachedAnswer{key, 1};

  std::vector<int> one(n), many(n);
  TextClassifier own = classifier;
  classify_text_items<Class>(own, translated, items.data(), n, one.data());
  ClassificationInWorkers<Class> running;
  running.start(classifier, translated, items.data(), n, many.data(), 5);
  running.finish();
  if (one != many) {
    char what[100];
    std::snprintf(what, sizeof what, "threaded classification differs for %s", name);
    fail(what);
  }
}

}  // namespace

int main(int argc, char** argv) {
  calling_thread = pthread_self();
  if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) std::setlocale(LC_ALL, "");
  const char* dir = argc > 1 ? argv[1] : "/tmp";
  check_policy();
  check_conversion(dir);
#define CHECK_CLASS(name, Type) check_classification<char_class::Type>(#name);
  INKMORPH_CHAR_CLASSES(CHECK_CLASS)
#undef CHECK_CLASS
  if (failures > 0) return 1;
  std::puts("check_threads: the threaded paths agree with one thread");
  return 0;
}
