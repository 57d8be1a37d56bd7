// Asking R whether the user pressed Ctrl-C, from inside C++ frames that
// own files and buffers and so must not be unwound by R's longjmp.
#ifndef INKMORPH_INTERRUPT_CHECK_H
#define INKMORPH_INTERRUPT_CHECK_H

// True when an interrupt is pending. R's handling of it is caught by
// R_ToplevelExec, so the call always returns; the caller cleans up and then
// calls signal_interrupt() from the R layer.
bool interrupt_requested(void* unused);

// Signals the interrupt to R (does not return). Only call it once every
// C++ object of the call is gone.
[[noreturn]] void signal_interrupt();

#endif
