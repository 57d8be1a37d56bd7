// Unmapped and UnmappedFile: the R side of unmapped(). They run the R-free
// scan and hand R a list of columns: code, count and the first position
// (element and position, or byte and line).
//
// The summary's memory is malloc()ed by the scan. Everything that may raise
// an R condition while the summary holds memory (translation, interrupts,
// allocation of the result, a faulty element or file) runs under
// with_release(), which frees the summary however it ends.
#include <climits>

#include "core/convert/unmapped_scan.h"
#include "core/files/file_jobs.h"
#include "r/arguments.h"
#include "r/conditions.h"
#include "r/entry.h"
#include "r/rule_arguments.h"
#include "r/strings.h"

namespace {

UnmappedSummary* new_summary() {
  auto* summary = reinterpret_cast<UnmappedSummary*>(R_alloc(1, sizeof(UnmappedSummary)));
  unmapped_init(summary);
  return summary;
}

void release_summary(void* summary) { unmapped_release(static_cast<UnmappedSummary*>(summary)); }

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

// list(code, count, <first>, <second>, status) with the names given.
SEXP summary_columns(const UnmappedSummary& summary, const char* first_name,
                     std::uint64_t UnmappedEntry::*first, bool first_double, const char* second_name,
                     std::uint64_t UnmappedEntry::*second, bool second_double) {
  const R_xlen_t n = static_cast<R_xlen_t>(summary.size);
  SEXP columns = PROTECT(Rf_allocVector(VECSXP, 5));
  SEXP code = Rf_allocVector(INTSXP, n);
  SET_VECTOR_ELT(columns, 0, code);
  for (R_xlen_t i = 0; i < n; ++i) INTEGER(code)[i] = static_cast<int>(summary.entries[i].code);
  // A count can pass R's integer range in a large input: always double.
  SET_VECTOR_ELT(columns, 1, count_column(summary, &UnmappedEntry::count, true));
  SET_VECTOR_ELT(columns, 2, count_column(summary, first, first_double));
  SET_VECTOR_ELT(columns, 3, count_column(summary, second, second_double));
  SEXP status = Rf_allocVector(STRSXP, n);
  SET_VECTOR_ELT(columns, 4, status);
  const SEXP unmapped = PROTECT(Rf_mkChar("unmapped"));
  const SEXP dropped = PROTECT(Rf_mkChar("dropped"));
  for (R_xlen_t i = 0; i < n; ++i) {
    SET_STRING_ELT(status, i, summary.entries[i].kind == UnmappedKind::Dropped ? dropped : unmapped);
  }
  SEXP names = PROTECT(Rf_allocVector(STRSXP, 5));
  SET_STRING_ELT(names, 0, Rf_mkChar("code"));
  SET_STRING_ELT(names, 1, Rf_mkChar("count"));
  SET_STRING_ELT(names, 2, Rf_mkChar(first_name));
  SET_STRING_ELT(names, 3, Rf_mkChar(second_name));
  SET_STRING_ELT(names, 4, Rf_mkChar("status"));
  Rf_setAttrib(columns, R_NamesSymbol, names);
  UNPROTECT(4);
  return columns;
}

SEXP scan_strings(SEXP x, InputMode mode, UnmappedSummary* summary) {
  const R_xlen_t n = Rf_xlength(x);
  std::size_t since_check = 0;
  for_each_utf8_element(x, [&](R_xlen_t i, const unsigned char* text, std::size_t length) {
    UnmappedCursor cursor;
    cursor.element = static_cast<std::uint64_t>(i) + 1;
    walk_element(text, length, i, since_check, [&](const unsigned char* p, std::size_t size, bool at_end) {
      const UnmappedStep step = unmapped_step(summary, cursor, mode, p, size, at_end);
      if (step.status == UnmappedStatus::OutOfMemory) {
        raise_error("inkmorph_error_memory", "out of memory while scanning `x`");
      }
      const SliceStatus status = step.status == UnmappedStatus::Invalid ? SliceStatus::Invalid
                                 : step.status == UnmappedStatus::Done  ? SliceStatus::Finished
                                                                        : SliceStatus::Partial;
      return SliceStep{status, step.consumed, step.error, step.error_offset};
    });
  });
  const bool long_vector = n > INT_MAX;
  return summary_columns(*summary, "element", &UnmappedEntry::element, long_vector, "position",
                         &UnmappedEntry::position, false);
}

}  // namespace

SEXP Unmapped(SEXP x, SEXP from) {
  require_character(x, "x");
  const InputMode mode = input_mode_argument(from);
  UnmappedSummary* summary = new_summary();
  auto body = [&] { return scan_strings(x, mode, summary); };
  return with_release(release_summary, summary, body);
}

SEXP UnmappedFile(SEXP path, SEXP from) {
  require_string(path, "file");
  const InputMode mode = input_mode_argument(from);
  const char* file = Rf_translateChar(STRING_ELT(path, 0));
  UnmappedSummary* summary = new_summary();
  // Kept off the stack: the message buffer is large.
  auto* outcome = reinterpret_cast<FileJobResult*>(R_alloc(1, sizeof(FileJobResult)));
  auto body = [&] {
    unmapped_scan_file(file, mode, summary, &interrupt_requested, nullptr, outcome);
    if (outcome->outcome != FileOutcome::Done) raise_file_outcome(*outcome);
    // Files can pass 2^31 bytes or lines: those columns are double.
    return summary_columns(*summary, "byte", &UnmappedEntry::byte, true, "line", &UnmappedEntry::line, true);
  };
  return with_release(release_summary, summary, body);
}
