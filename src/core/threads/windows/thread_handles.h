// The Windows types behind a worker thread (its HANDLE), a lock (an
// SRWLOCK) and a wake-up signal (a CONDITION_VARIABLE). Both of the last
// are one pointer wide and need no destruction; they are held as such so
// that <windows.h> and its macros stay out of the core's headers.
#ifndef INKMORPH_WINDOWS_THREAD_HANDLES_H
#define INKMORPH_WINDOWS_THREAD_HANDLES_H

#ifdef _WIN32
struct WorkerThread {
  void* handle;
};
struct ThreadLock {
  void* srwlock;
};
struct ThreadSignal {
  void* condition;
};
#endif

#endif
