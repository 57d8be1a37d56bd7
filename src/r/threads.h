// How many worker threads a conversion or classification uses beside the
// calling thread.
#ifndef INKMORPH_R_THREADS_H
#define INKMORPH_R_THREADS_H

#define R_NO_REMAP
#include <Rinternals.h>

// Half the processors online, from 1 to 8: a machine shared with other
// work keeps the rest.
unsigned default_threads();

// The `threads` argument of an entry point: NA for configured_threads(),
// else a count from 0. Anything else is an argument error.
unsigned threads_argument(SEXP threads);

// The option "inkmorph.threads", else the environment variable
// INKMORPH_THREADS, where it is a whole number from 0 to 1024; else the
// default. (The R functions that take the setting check it and say what is
// wrong with it; entry points without an argument for it take what is
// usable.)
unsigned configured_threads();

#endif
