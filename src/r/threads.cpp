/*
 * Settles the number of worker threads and reports to R how it was reached. thread_setting() looks
 * at the option first and at the environment variable only when the option is NULL, and returns -1
 * when neither is set. Workers carries that -1 until count() replaces it with the machine's
 * default. Towards R the same state is written as NA, which ThreadSetting() produces and
 * threads_argument() turns back into -1.
 */
#include "r/threads.h"

#include <cmath>
#include <cstdlib>

#include "core/threads/thread_policy.h"
#include "r/conditions.h"
#include "r/entry.h"

namespace {

constexpr int MOST_THREADS = 1024;

// The count that a setting holds, or -1 when it holds no such count.
int count_of_option(SEXP option) {
  // Doubles are accepted because a plain 4 in R is one; 2.5 fails the floor test, and an integer
  // NA becomes a non-finite double that is refused below.
  if ((TYPEOF(option) != INTSXP && TYPEOF(option) != REALSXP) || XLENGTH(option) != 1) return -1;
  const double value = Rf_asReal(option);
  if (!std::isfinite(value) || value < 0 || value > MOST_THREADS || value != std::floor(value)) return -1;
  return static_cast<int>(value);
}

int count_of_variable(const char* text) {
  int value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    // Refusing a fifth character keeps the value at 9999 or less, so it cannot overflow. "0008"
    // gives 8, while "00008", "+4" and "2000" all give -1.
    if (*p < '0' || *p > '9' || p - text >= 4) return -1;
    value = value * 10 + (*p - '0');
  }
  return value <= MOST_THREADS ? value : -1;
}

// abort_thread_setting(source, value) in the package namespace, where the
// message is worded.
[[noreturn]] void abort_thread_setting(const char* source, SEXP value) {
  // `value` may be a fresh, unprotected string, so it is protected before the next allocation. No
  // UNPROTECT follows, because R resets the protection stack when the error unwinds.
  PROTECT(value);
  SEXP source_name = PROTECT(Rf_mkString(source));
  SEXP call = PROTECT(Rf_lang3(Rf_install("abort_thread_setting"), source_name, value));
  SEXP ns_name = PROTECT(Rf_mkString("inkmorph"));
  Rf_eval(call, R_FindNamespace(ns_name));
  Rf_error("the thread setting is wrong");  // not reached: the call always signals
}

// The option's symbol, made once: interning its name costs more than
// reading the option.
SEXP option_symbol() {
  // R never collects symbols, so the static pointer stays valid without protection.
  static const SEXP symbol = Rf_install("inkmorph.threads");
  return symbol;
}

}  // namespace

int thread_setting() {
  const SEXP option = Rf_GetOption1(option_symbol());
  if (option != R_NilValue) {
    const int count = count_of_option(option);
    // A bad option is an error at once; it does not fall back to the environment variable.
    if (count < 0) abort_thread_setting("option", option);
    return count;
  }
  const char* variable = std::getenv("INKMORPH_THREADS");
  // An empty variable counts as unset. count_of_variable() would read it as 0.
  if (variable == nullptr || *variable == '\0') return -1;
  const int count = count_of_variable(variable);
  if (count < 0) abort_thread_setting("environment", Rf_mkString(variable));
  return count;
}

unsigned Workers::count() const {
  // Stores the default in the mutable field, so later calls on this object return the same number
  // without asking again.
  if (count_ < 0) count_ = static_cast<int>(default_threads().workers);
  return static_cast<unsigned>(count_);
}

Workers configured_workers() {
  return Workers(thread_setting());
}

Workers threads_argument(SEXP threads) {
  if (TYPEOF(threads) != INTSXP || XLENGTH(threads) != 1 ||
      (INTEGER(threads)[0] != NA_INTEGER && INTEGER(threads)[0] < 0)) {
    raise_argument_error("threads", "`threads` must be one whole number of 0 or more, or NA");
  }
  const int count = INTEGER(threads)[0];
  return Workers(count == NA_INTEGER ? -1 : count);
}

SEXP ThreadSetting() {
  const int count = thread_setting();
  return Rf_ScalarInteger(count < 0 ? NA_INTEGER : count);
}

SEXP ThreadReport() {
  const int setting = thread_setting();
  const MachineFacts facts = read_machine_facts();
  const ThreadDecision decision = decide_threads(facts);
  // A non-NULL option always wins in thread_setting(), so its presence is enough to tell where a
  // valid setting came from.
  const bool from_option = setting >= 0 && Rf_GetOption1(option_symbol()) != R_NilValue;
  // The empty string at the end marks the end of the names for Rf_mkNamed().
  const char* names[] = {"count", "source", "default", "rule", "online", "usable", "cpu_quota", "omp_thread_limit",
                         "check_limit_cores", ""};
  SEXP report = PROTECT(Rf_mkNamed(VECSXP, names));
  SET_VECTOR_ELT(report, 0, Rf_ScalarInteger(setting >= 0 ? setting : static_cast<int>(decision.workers)));
  SET_VECTOR_ELT(report, 1, Rf_mkString(setting < 0 ? "default" : from_option ? "option" : "environment"));
  // The machine's default is reported even when a setting overrides it in `count`.
  SET_VECTOR_ELT(report, 2, Rf_ScalarInteger(static_cast<int>(decision.workers)));
  SET_VECTOR_ELT(report, 3, Rf_mkString(thread_rule_name(decision.rule)));
  SET_VECTOR_ELT(report, 4, Rf_ScalarInteger(static_cast<int>(facts.processors.online)));
  SET_VECTOR_ELT(report, 5, Rf_ScalarInteger(static_cast<int>(facts.processors.usable)));
  // A quota of zero or less is shown to R as NA, and the OpenMP limit below treats zero the same
  // way.
  SET_VECTOR_ELT(report, 6, Rf_ScalarReal(facts.processors.cpu_quota > 0 ? facts.processors.cpu_quota : NA_REAL));
  SET_VECTOR_ELT(report, 7, Rf_ScalarInteger(facts.omp_thread_limit > 0 ? static_cast<int>(facts.omp_thread_limit)
                                                                        : NA_INTEGER));
  SET_VECTOR_ELT(report, 8, Rf_ScalarLogical(facts.check_limit_cores ? TRUE : FALSE));
  UNPROTECT(1);
  return report;
}
