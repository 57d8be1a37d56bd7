// Unmapped and UnmappedFile: the R side of unmapped(). They run the R-free
// scan and hand R a list of columns: code, count and the first position
// (element and position, or byte and line).
//
// The summary's memory is malloc()ed by the scan. Everything that may raise
// an R error while the summary holds memory (translation, interrupts,
// allocation of the result, a faulty element) runs under R_UnwindProtect,
// whose clean-up frees the summary on the way out, so nothing leaks and no
// C++ destructor is skipped.
#include <climits>

#include "r/arguments.h"
#include "r/element_utf8.h"
#include "r/entry.h"
#include "r/errors.h"
#include "r/file_outcome_errors.h"
#include "r/interrupt_check.h"
#include "core/convert/unmapped_scan.h"

namespace {

constexpr std::size_t INTERRUPT_EVERY = 4u << 20;

UnmappedSummary* new_summary() {
  auto* summary = reinterpret_cast<UnmappedSummary*>(R_alloc(1, sizeof(UnmappedSummary)));
  unmapped_init(summary);
  return summary;
}

void release_summary(void* summary, Rboolean) { unmapped_release(static_cast<UnmappedSummary*>(summary)); }

// A column of whole numbers: integer when every value fits, else double.
SEXP count_column(const UnmappedSummary& summary, std::uint64_t UnmappedEntry::*field, bool as_double) {
  const R_xlen_t n = static_cast<R_xlen_t>(summary.size);
  SEXP column = Rf_allocVector(as_double ? REALSXP : INTSXP, n);
  for (R_xlen_t i = 0; i < n; ++i) {
    const std::uint64_t value = summary.entries[i].*field;
    if (as_double) {
      REAL(column)[i] = static_cast<double>(value);
    } else {
      INTEGER(column)[i] = static_cast<int>(value);
    }
  }
  return column;
}

// list(code, count, <first>, <second>) with the names given.
SEXP summary_columns(const UnmappedSummary& summary, const char* first_name,
                     std::uint64_t UnmappedEntry::*first, bool first_double, const char* second_name,
                     std::uint64_t UnmappedEntry::*second, bool second_double) {
  const R_xlen_t n = static_cast<R_xlen_t>(summary.size);
  SEXP columns = PROTECT(Rf_allocVector(VECSXP, 4));
  SEXP code = Rf_allocVector(INTSXP, n);
  SET_VECTOR_ELT(columns, 0, code);
  for (R_xlen_t i = 0; i < n; ++i) INTEGER(code)[i] = static_cast<int>(summary.entries[i].code);
  // A count can pass R's integer range in a large input: always double.
  SET_VECTOR_ELT(columns, 1, count_column(summary, &UnmappedEntry::count, true));
  SET_VECTOR_ELT(columns, 2, count_column(summary, first, first_double));
  SET_VECTOR_ELT(columns, 3, count_column(summary, second, second_double));
  SEXP names = PROTECT(Rf_allocVector(STRSXP, 4));
  SET_STRING_ELT(names, 0, Rf_mkChar("code"));
  SET_STRING_ELT(names, 1, Rf_mkChar("count"));
  SET_STRING_ELT(names, 2, Rf_mkChar(first_name));
  SET_STRING_ELT(names, 3, Rf_mkChar(second_name));
  Rf_setAttrib(columns, R_NamesSymbol, names);
  UNPROTECT(2);
  return columns;
}

struct StringsScan {
  SEXP x;
  UnmappedSummary* summary;
};

SEXP scan_strings(void* data) {
  const auto* scan = static_cast<const StringsScan*>(data);
  const R_xlen_t n = Rf_xlength(scan->x);
  const bool native_utf8 = native_is_utf8();
  std::size_t since_check = 0;

  for (R_xlen_t i = 0; i < n; ++i) {
    const SEXP element = STRING_ELT(scan->x, i);
    if (element == NA_STRING) continue;
    const void* vmax = vmaxget();
    std::size_t length = 0;
    const auto* text = reinterpret_cast<const unsigned char*>(element_utf8(element, native_utf8, &length));
    UnmappedCursor cursor;
    cursor.element = static_cast<std::uint64_t>(i) + 1;
    std::size_t position = 0;
    for (;;) {
      // Long elements go in slices, so that an interrupt is seen within one.
      const std::size_t slice_end = length - position > INTERRUPT_EVERY ? position + INTERRUPT_EVERY : length;
      const bool at_end = slice_end == length;
      const UnmappedStep step = unmapped_step(scan->summary, cursor, text + position, slice_end - position, at_end);
      position += step.consumed;
      since_check += step.consumed;
      if (step.status == UnmappedStatus::Invalid) {
        char fault[128];
        describe_utf8_error(step.error, fault, sizeof fault);
        raise_errorf("inkmorph_error_encoding", "invalid UTF-8 in element %lld of `x` at byte %llu: %s",
                     static_cast<long long>(i) + 1, static_cast<unsigned long long>(step.error_offset) + 1,
                     fault);
      }
      if (step.status == UnmappedStatus::OutOfMemory) {
        raise_error("inkmorph_error_memory", "out of memory while scanning `x`");
      }
      if (since_check >= INTERRUPT_EVERY) {
        since_check = 0;
        if (interrupt_requested(nullptr)) signal_interrupt();
      }
      if (at_end && step.status == UnmappedStatus::Done) break;
      // A slice done, or a character cut by its end: go on with the rest.
    }
    vmaxset(vmax);
  }
  const bool long_vector = n > INT_MAX;
  return summary_columns(*scan->summary, "element", &UnmappedEntry::element, long_vector, "position",
                         &UnmappedEntry::position, false);
}

SEXP file_columns(void* summary) {
  // Files can pass 2^31 bytes or lines: those columns are double.
  return summary_columns(*static_cast<const UnmappedSummary*>(summary), "byte", &UnmappedEntry::byte, true,
                         "line", &UnmappedEntry::line, true);
}

}  // namespace

SEXP Unmapped(SEXP x) {
  require_character(x, "x");
  SEXP token = PROTECT(R_MakeUnwindCont());
  StringsScan scan{x, new_summary()};
  SEXP result = R_UnwindProtect(scan_strings, &scan, release_summary, scan.summary, token);
  UNPROTECT(1);
  return result;
}

SEXP UnmappedFile(SEXP path) {
  require_string(path, "file");
  const char* file = Rf_translateChar(STRING_ELT(path, 0));
  SEXP token = PROTECT(R_MakeUnwindCont());
  UnmappedSummary* summary = new_summary();
  // Kept off the stack: the message buffer is large.
  auto* outcome = reinterpret_cast<UnmappedFileResult*>(R_alloc(1, sizeof(UnmappedFileResult)));
  unmapped_scan_file(file, summary, &interrupt_requested, nullptr, outcome);
  if (outcome->outcome != FileOutcome::Done) {
    unmapped_release(summary);
    raise_file_outcome(outcome->outcome, outcome->message);
  }
  SEXP result = R_UnwindProtect(file_columns, summary, release_summary, summary, token);
  UNPROTECT(1);
  return result;
}
