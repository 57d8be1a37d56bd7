// InkmorphFile and InkmorphFileStyled: the R side of the file conversion.
// They check and translate the arguments, run the R-free conversion and
// turn its outcome into an R condition once nothing of C++ is left to
// clean up (the result struct is trivially destructible).
#include "r/arguments.h"
#include "r/entry.h"
#include "r/errors.h"
#include "core/files/file_conversion.h"
#include "r/file_outcome_errors.h"
#include "r/interrupt_check.h"
#include "r/style_arguments.h"

namespace {

SEXP convert_file_entry(SEXP in, SEXP out, MathStyle math, SpaceStyle spaces) {
  require_string(in, "input");
  require_string(out, "output");
  // Paths in the encoding the file system expects.
  const char* input_path = Rf_translateChar(STRING_ELT(in, 0));
  const char* output_path = Rf_translateChar(STRING_ELT(out, 0));

  // Kept off the stack: the message buffer is large.
  auto* result = reinterpret_cast<FileConversionResult*>(R_alloc(1, sizeof(FileConversionResult)));
  convert_file(input_path, output_path, math, spaces, &interrupt_requested, nullptr, result);

  if (result->outcome == FileOutcome::Done) return R_NilValue;
  raise_file_outcome(result->outcome, result->message);
}

}  // namespace

SEXP InkmorphFile(SEXP in, SEXP out) {
  return convert_file_entry(in, out, MathStyle::Bare, SpaceStyle::Bare);
}

SEXP InkmorphFileStyled(SEXP in, SEXP out, SEXP math, SEXP spaces) {
  return convert_file_entry(in, out, math_style_argument(math), space_style_argument(spaces));
}
