// Worker threads, locks and signals of Windows: _beginthreadex (which sets
// up the C library for the thread), slim reader/writer locks and condition
// variables. Windows delivers no signals to threads, so none are blocked.
#ifdef _WIN32
#include "core/threads/worker_threads.h"

#include <process.h>
#include <windows.h>

#include <cstdint>
#include <new>

namespace {

// Carries the portable run function and its argument through the single pointer that
// _beginthreadex passes, since its entry point has a different signature and calling convention.
struct Start {
  void* (*run)(void*);
  void* arg;
};

unsigned __stdcall run_start(void* arg) {
  const Start start = *static_cast<Start*>(arg);
  // The new thread owns the heap block; it copies the contents and frees the block before running
  // the job.
  delete static_cast<Start*>(arg);
  start.run(start.arg);
  return 0;
}

SRWLOCK* srw(ThreadLock* lock) { return reinterpret_cast<SRWLOCK*>(&lock->srwlock); }
CONDITION_VARIABLE* condition(ThreadSignal* signal) {
  return reinterpret_cast<CONDITION_VARIABLE*>(&signal->condition);
}

static_assert(sizeof(SRWLOCK) == sizeof(void*), "an SRWLOCK is one pointer");
static_assert(sizeof(CONDITION_VARIABLE) == sizeof(void*), "a CONDITION_VARIABLE is one pointer");

}  // namespace

bool start_worker_thread(WorkerThread* thread, void* (*run)(void*), void* arg) noexcept {
  Start* start = new (std::nothrow) Start{run, arg};
  if (start == nullptr) return false;
  // With this flag the 256 KiB is the stack's reserved address space rather than its initially
  // committed memory.
  const std::uintptr_t handle =
      _beginthreadex(nullptr, 256 * 1024, run_start, start, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (handle == 0) {
    // No thread exists to free the block, so ownership stays here.
    delete start;
    return false;
  }
  thread->handle = reinterpret_cast<void*>(handle);
  return true;
}

void join_worker_thread(WorkerThread& thread) noexcept {
  WaitForSingleObject(static_cast<HANDLE>(thread.handle), INFINITE);
  // A handle from _beginthreadex stays open after the thread ends, so it is closed here, once the
  // wait no longer needs it.
  CloseHandle(static_cast<HANDLE>(thread.handle));
  thread.handle = nullptr;
}

bool thread_lock_init(ThreadLock* lock) noexcept {
  InitializeSRWLock(srw(lock));
  return true;
}
void thread_lock_destroy(ThreadLock*) noexcept {}
void thread_lock(ThreadLock* lock) noexcept { AcquireSRWLockExclusive(srw(lock)); }
void thread_unlock(ThreadLock* lock) noexcept { ReleaseSRWLockExclusive(srw(lock)); }
bool thread_signal_init(ThreadSignal* signal) noexcept {
  InitializeConditionVariable(condition(signal));
  return true;
}
void thread_signal_destroy(ThreadSignal*) noexcept {}
void thread_signal_wait(ThreadSignal* signal, ThreadLock* lock) noexcept {
  // Flags of 0 mean the lock is held in exclusive mode, matching thread_lock(). The wait releases
  // it and takes it again before returning, possibly without a wake-up call.
  SleepConditionVariableSRW(condition(signal), srw(lock), INFINITE, 0);
}
void thread_signal_broadcast(ThreadSignal* signal) noexcept { WakeAllConditionVariable(condition(signal)); }
#endif
