/*
 * Interrupted, InvalidUtf8 and FileError each end in a call that does not return, so only
 * OutOfMemory and Done reach the memory error after the switch.
 */
#include "r/file_outcome_errors.h"

#include "r/errors.h"
#include "r/interrupt_check.h"

void raise_file_outcome(FileOutcome outcome, const char* message) {
  switch (outcome) {
    case FileOutcome::Interrupted:
      signal_interrupt();
    case FileOutcome::InvalidUtf8:
      raise_error("inkmorph_error_encoding", message);
    case FileOutcome::FileError:
      raise_error("inkmorph_error_file", message);
    case FileOutcome::OutOfMemory:
    case FileOutcome::Done:
      break;
  }
  raise_error("inkmorph_error_memory", message);
}
