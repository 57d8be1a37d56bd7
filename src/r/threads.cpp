#include "r/threads.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>

#include "r/conditions.h"

namespace {

constexpr double MOST_THREADS = 1024;

}  // namespace

unsigned default_threads() {
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  if (online < 4) return 1;
  return online / 2 > 8 ? 8u : static_cast<unsigned>(online / 2);
}

unsigned threads_argument(SEXP threads) {
  if (TYPEOF(threads) != INTSXP || XLENGTH(threads) != 1 ||
      (INTEGER(threads)[0] != NA_INTEGER && INTEGER(threads)[0] < 0)) {
    raise_argument_error("threads", "`threads` must be one whole number of 0 or more, or NA");
  }
  const int count = INTEGER(threads)[0];
  return count == NA_INTEGER ? configured_threads() : static_cast<unsigned>(count);
}

unsigned configured_threads() {
  const SEXP option = Rf_GetOption1(Rf_install("inkmorph.threads"));
  double value = -1;
  if ((TYPEOF(option) == INTSXP || TYPEOF(option) == REALSXP) && XLENGTH(option) == 1) {
    value = Rf_asReal(option);
  } else if (option == R_NilValue) {
    const char* variable = std::getenv("INKMORPH_THREADS");
    char* end = nullptr;
    if (variable != nullptr && *variable >= '0' && *variable <= '9') {
      value = std::strtod(variable, &end);
      if (*end != '\0') value = -1;
    }
  }
  if (!std::isfinite(value) || value < 0 || value > MOST_THREADS || value != std::floor(value)) {
    return default_threads();
  }
  return static_cast<unsigned>(value);
}
