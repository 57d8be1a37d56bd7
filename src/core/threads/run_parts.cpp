// run_parts(): a job split into parts over worker threads, the calling
// thread taking the first.
#include "core/threads/worker_threads.h"

namespace {

struct Part {
  void (*part)(void*, unsigned);
  void* context;
  unsigned k;
};

void* run_part(void* arg) {
  const Part* part = static_cast<const Part*>(arg);
  part->part(part->context, part->k);
  return nullptr;
}

}  // namespace

void run_parts(unsigned parts, void (*part)(void* context, unsigned k), void* context) noexcept {
  if (parts > MAX_PARTS) parts = MAX_PARTS;
  Part work[MAX_PARTS];
  WorkerThread threads[MAX_PARTS];
  bool started[MAX_PARTS] = {};
  for (unsigned k = 1; k < parts; ++k) {
    // The worker gets a pointer into this stack frame, which stays valid because every started
    // thread is joined before run_parts() returns.
    work[k] = Part{part, context, k};
    started[k] = start_worker_thread(&threads[k], run_part, &work[k]);
  }
  if (parts > 0) part(context, 0);
  for (unsigned k = 1; k < parts; ++k) {
    if (started[k]) {
      join_worker_thread(threads[k]);
    } else {
      // A part whose thread could not be started runs here instead, so a failed start costs speed
      // but loses no work.
      part(context, k);
    }
  }
}
