// The POSIX types behind a worker thread, a lock and a wake-up signal.
#ifndef INKMORPH_POSIX_THREAD_HANDLES_H
#define INKMORPH_POSIX_THREAD_HANDLES_H

#ifndef _WIN32
#include <pthread.h>

struct WorkerThread {
  pthread_t thread;
};
struct ThreadLock {
  pthread_mutex_t mutex;
};
struct ThreadSignal {
  pthread_cond_t cond;
};
#endif

#endif
