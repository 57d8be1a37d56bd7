// Worker threads, locks and signals of POSIX threads.
#ifndef _WIN32
#include "core/threads/worker_threads.h"

#include <pthread.h>
#include <signal.h>

// A new thread inherits its creator's signal mask, so all signals are blocked around the creation
// and the worker starts with them blocked, leaving signals sent to the process to other threads.
bool start_worker_thread(WorkerThread* thread, void* (*run)(void*), void* arg) noexcept {
  sigset_t all, previous;
  sigfillset(&all);
  if (pthread_sigmask(SIG_SETMASK, &all, &previous) != 0) return false;
  pthread_attr_t attributes;
  bool started = false;
  if (pthread_attr_init(&attributes) == 0) {
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    started = pthread_create(&thread->thread, &attributes, run, arg) == 0;
    pthread_attr_destroy(&attributes);
  }
  // Reached whether or not a thread was created, so the caller gets its own mask back either way.
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return started;
}

void join_worker_thread(WorkerThread& thread) noexcept { pthread_join(thread.thread, nullptr); }

bool thread_lock_init(ThreadLock* lock) noexcept { return pthread_mutex_init(&lock->mutex, nullptr) == 0; }
void thread_lock_destroy(ThreadLock* lock) noexcept { pthread_mutex_destroy(&lock->mutex); }
void thread_lock(ThreadLock* lock) noexcept { pthread_mutex_lock(&lock->mutex); }
void thread_unlock(ThreadLock* lock) noexcept { pthread_mutex_unlock(&lock->mutex); }
bool thread_signal_init(ThreadSignal* signal) noexcept { return pthread_cond_init(&signal->cond, nullptr) == 0; }
void thread_signal_destroy(ThreadSignal* signal) noexcept { pthread_cond_destroy(&signal->cond); }
// The caller must hold `lock`: it is released during the wait and held again on return. Wake-ups
// can be spurious, so test the awaited condition in a loop.
void thread_signal_wait(ThreadSignal* signal, ThreadLock* lock) noexcept {
  pthread_cond_wait(&signal->cond, &lock->mutex);
}
void thread_signal_broadcast(ThreadSignal* signal) noexcept { pthread_cond_broadcast(&signal->cond); }
#endif
