// Turning the outcome of a failed file job into its R condition.
#ifndef INKMORPH_FILE_OUTCOME_ERRORS_H
#define INKMORPH_FILE_OUTCOME_ERRORS_H

#include "core/files/file_outcome.h"

// Signals the interrupt or raises the classed error that `outcome` calls
// for, with `message`. Only for an outcome other than Done, and only once
// every C++ object of the call is gone.
[[noreturn]] void raise_file_outcome(FileOutcome outcome, const char* message);

#endif
