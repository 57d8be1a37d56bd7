/*
 * Spreads a job over POSIX threads and joins them before returning, so the argument records can
 * live on the caller's stack. Signals are blocked before pthread_create because a new thread
 * inherits its creator's mask; blocking them inside the thread would leave a gap.
 */
#include "core/threads/worker_threads.h"

#include <signal.h>

bool start_worker_thread(pthread_t* thread, void* (*run)(void*), void* arg) noexcept {
  sigset_t all, previous;
  sigfillset(&all);
  if (pthread_sigmask(SIG_SETMASK, &all, &previous) != 0) return false;
  pthread_attr_t attributes;
  bool started = false;
  if (pthread_attr_init(&attributes) == 0) {
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    started = pthread_create(thread, &attributes, run, arg) == 0;
    pthread_attr_destroy(&attributes);
  }
  // Reached when creation failed too, so the caller gets its own mask back either way.
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return started;
}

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
  pthread_t threads[MAX_PARTS];
  bool started[MAX_PARTS] = {};
  for (unsigned k = 1; k < parts; ++k) {
    work[k] = Part{part, context, k};
    started[k] = start_worker_thread(&threads[k], run_part, &work[k]);
  }
  if (parts > 0) part(context, 0);
  // The records in work stay in use until these joins finish.
  for (unsigned k = 1; k < parts; ++k) {
    if (started[k]) {
      pthread_join(threads[k], nullptr);
    } else {
      part(context, k);
    }
  }
}
