// Threads that do part of a job beside the calling thread, and the lock
// and signal by which they hand work over. On POSIX systems they block
// every signal, so that the signals meant for the process (SIGINT above
// all) keep going to the calling thread, which alone asks about interrupts
// and talks to the caller; on Windows a console interrupt arrives in a
// thread of its own and R is asked about it from the calling thread only.
// Worker threads never run code that may unwind. The platform's calls
// live in posix/ and windows/.
#ifndef INKMORPH_WORKER_THREADS_H
#define INKMORPH_WORKER_THREADS_H

#ifdef _WIN32
#include "core/threads/windows/thread_handles.h"
#else
#include "core/threads/posix/thread_handles.h"
#endif

// Starts run(arg) in a new thread with every signal blocked and a small
// stack (the work done in them is shallow). False when no thread could be
// made.
bool start_worker_thread(WorkerThread* thread, void* (*run)(void*), void* arg) noexcept;

// Waits for a thread that start_worker_thread() started to end, and
// releases it.
void join_worker_thread(WorkerThread& thread) noexcept;

// A lock and a signal that wakes every thread waiting on it. init returns
// false when the system has no room for one; destroy is called once for
// every successful init.
bool thread_lock_init(ThreadLock* lock) noexcept;
void thread_lock_destroy(ThreadLock* lock) noexcept;
void thread_lock(ThreadLock* lock) noexcept;
void thread_unlock(ThreadLock* lock) noexcept;
bool thread_signal_init(ThreadSignal* signal) noexcept;
void thread_signal_destroy(ThreadSignal* signal) noexcept;
// Releases `lock` while it waits for a broadcast (or a spurious wake-up),
// and holds it again when it returns.
void thread_signal_wait(ThreadSignal* signal, ThreadLock* lock) noexcept;
void thread_signal_broadcast(ThreadSignal* signal) noexcept;

// The most parts run_parts() splits a job into.
constexpr unsigned MAX_PARTS = 64;

// Runs part(context, k) for every k below `parts` (at most MAX_PARTS):
// part 0 in the calling thread, the others each in a thread of its own, or
// in the calling thread after its own part where a thread cannot be
// started. Returns once every part has ended.
void run_parts(unsigned parts, void (*part)(void* context, unsigned k), void* context) noexcept;

#endif
