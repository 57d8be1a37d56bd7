// Threads that do part of a job beside the calling thread. They block
// every signal, so that the signals meant for the process (SIGINT above
// all) keep going to the calling thread, which alone asks about interrupts
// and talks to the caller; and they never run code that may unwind.
#ifndef INKMORPH_WORKER_THREADS_H
#define INKMORPH_WORKER_THREADS_H

#include <pthread.h>

// Starts run(arg) in a new thread with every signal blocked and a small
// stack (the work done in them is shallow). False when no thread could be
// made.
bool start_worker_thread(pthread_t* thread, void* (*run)(void*), void* arg) noexcept;

// The most parts run_parts() splits a job into.
constexpr unsigned MAX_PARTS = 64;

// Runs part(context, k) for every k below `parts` (at most MAX_PARTS):
// part 0 in the calling thread, the others each in a thread of its own, or
// in the calling thread after its own part where a thread cannot be
// started. Returns once every part has ended.
void run_parts(unsigned parts, void (*part)(void* context, unsigned k), void* context) noexcept;

#endif
