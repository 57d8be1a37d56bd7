// DistinctCodes and DistinctCodesFile: the distinct characters of a character
// vector or of a file, in order of first appearance, read by the core in
// one pass (see core/requirements/text_codes.h), as list(code, stacked).
// Text is read as to_latex() and inkmorph_file() read it, with their
// encoding errors; NA elements are skipped, and each element is a text of
// its own (the marks at its start follow nothing).
//
// The set's memory is malloc()ed by the core; everything that may raise
// while it holds memory runs under with_release().
#include "core/files/file_jobs.h"
#include "core/requirements/text_codes.h"
#include "r/arguments.h"
#include "r/conditions.h"
#include "r/entry.h"
#include "r/named_list.h"
#include "r/strings.h"

namespace {

TextCodes* new_set() {
  auto* set = reinterpret_cast<TextCodes*>(R_alloc(1, sizeof(TextCodes)));
  text_codes_init(set);
  return set;
}

void release_set(void* set) { text_codes_release(static_cast<TextCodes*>(set)); }

SEXP set_columns(const TextCodes& set) {
  const R_xlen_t n = static_cast<R_xlen_t>(set.size);
  const char* const labels[] = {"code", "stacked"};
  SEXP out = PROTECT(named_list(2, labels));
  SEXP codes = SET_VECTOR_ELT(out, 0, Rf_allocVector(INTSXP, n));
  for (R_xlen_t i = 0; i < n; ++i) INTEGER(codes)[i] = static_cast<int>(set.codes[i]);
  SET_VECTOR_ELT(out, 1, Rf_ScalarLogical(set.stacked_marks ? TRUE : FALSE));
  UNPROTECT(1);
  return out;
}

// `skip_invalid`: an element that is not UTF-8 is passed over instead of
// being an error (for a caller that leaves the error to to_latex()).
SEXP read_strings(SEXP x, bool skip_invalid, TextCodes* set) {
  std::size_t since_check = 0;
  for_each_utf8_element(x, [&](R_xlen_t i, const unsigned char* text, std::size_t length) {
    if (!skip_invalid || text_is_utf8(text, length)) {
      TextCodesCursor cursor;
      walk_element(text, length, i, since_check, [&](const unsigned char* p, std::size_t size, bool at_end) {
        const TextCodesStep step = text_codes_step(set, cursor, p, size, at_end);
        if (step.status == TextCodesStatus::OutOfMemory) {
          raise_error("inkmorph_error_memory", "out of memory while reading `x`");
        }
        const SliceStatus status = step.status == TextCodesStatus::Invalid ? SliceStatus::Invalid
                                   : step.status == TextCodesStatus::Done  ? SliceStatus::Finished
                                                                           : SliceStatus::Partial;
        return SliceStep{status, step.consumed, step.error, step.error_offset};
      });
      text_codes_end_text(set);
    }
  });
  return set_columns(*set);
}

}  // namespace

SEXP DistinctCodes(SEXP x, SEXP skip_invalid) {
  require_character(x, "x");
  const bool skip = Rf_asLogical(skip_invalid) == TRUE;
  TextCodes* set = new_set();
  auto body = [&] { return read_strings(x, skip, set); };
  return with_release(release_set, set, body);
}

SEXP DistinctCodesFile(SEXP path) {
  require_string(path, "file");
  const char* file = Rf_translateChar(STRING_ELT(path, 0));
  TextCodes* set = new_set();
  auto* outcome = reinterpret_cast<FileJobResult*>(R_alloc(1, sizeof(FileJobResult)));
  auto body = [&] {
    text_codes_scan_file(file, set, &interrupt_requested, nullptr, outcome);
    if (outcome->outcome != FileOutcome::Done) raise_file_outcome(*outcome);
    return set_columns(*set);
  };
  return with_release(release_set, set, body);
}
