// How many worker threads a conversion or classification uses beside the
// calling thread: the setting (the option "inkmorph.threads", else the
// environment variable INKMORPH_THREADS), else the machine's default from
// the core's thread policy. The setting is read here alone, the same way
// for every entry point.
#ifndef INKMORPH_R_THREADS_H
#define INKMORPH_R_THREADS_H

#define R_NO_REMAP
#include <Rinternals.h>

// The setting as a whole number from 0 to 1024, or -1 when neither the
// option nor the variable is set. A setting of anything else is an error of
// class inkmorph_error_argument, one message wherever it is read.
int thread_setting();

// A count of workers: a given one, or the machine's default, which is
// worked out only when asked for (it reads the platform), so that work too
// small for threads never pays for it.
class Workers {
 public:
  explicit Workers(int count) : count_(count) {}
  unsigned count() const;

 private:
  mutable int count_;  // -1 until the default is asked for
};

// The setting, else the default.
Workers configured_workers();

// The `threads` argument of an entry point: NA for the default, else a
// count from 0 (as the R side read the setting). Anything else is an
// argument error.
Workers threads_argument(SEXP threads);

#endif
