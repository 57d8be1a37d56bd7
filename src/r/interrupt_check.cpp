#include "r/interrupt_check.h"

#define R_NO_REMAP
#include <R_ext/Utils.h>
#include <Rinternals.h>

// R's own interrupt handler: it signals the interrupt condition, as
// R_CheckUserInterrupt() does when a key press is pending.
extern "C" void Rf_onintr(void);

namespace {
void check_user_interrupt(void*) { R_CheckUserInterrupt(); }
}  // namespace

bool interrupt_requested(void*) {
  return R_ToplevelExec(check_user_interrupt, nullptr) == FALSE;
}

void signal_interrupt() {
  Rf_onintr();
  // Rf_onintr() does not return after an interrupt; this is a fallback.
  Rf_error("interrupted");
}
