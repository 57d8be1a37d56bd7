// FromLatex, Undecoded, InkmorphFileDecode and ReverseShared: the R side
// of from_latex(), undecoded(), inkmorph_file(to = "text") and the check
// of the forward texts that two characters share, all read by the one
// LaTeX decoder of the core.
//
// FromLatex keeps its output in an R raw vector and its decoder state in
// a plain struct; Undecoded gathers its records under with_release().
#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/files/file_jobs.h"
#include "core/latex/latex_decoder.h"
#include "r/arguments.h"
#include "r/conditions.h"
#include "r/entry.h"
#include "r/named_list.h"
#include "r/strings.h"

namespace {

// Rf_mkCharLenCE() takes the length as an int, so a decoded string is measured against this limit
// before its size is cast.
constexpr std::size_t MAX_STRING_BYTES = static_cast<std::size_t>(INT_MAX);

// Type and length are tested before the value, since INTEGER(x)[0] may only be read from an
// integer vector that has an element. NA_INTEGER is the smallest int, so the test against 1 turns
// it away too. With a count of 3, the values 1 to 3 pass and 0 or 4 raise.
int choice_argument(SEXP x, const char* name, int count) {
  if (TYPEOF(x) != INTSXP || XLENGTH(x) != 1 || INTEGER(x)[0] < 1 || INTEGER(x)[0] > count) {
    raise_argument_errorf(name, "`%s` must be the index of one of its %d choices", name, count);
  }
  return INTEGER(x)[0];
}

// from: "latex", "bibtex"; math: "unicode", "keep"; unknown: "keep",
// "drop", "error", as the R functions list them.
DecodeRules decode_rules(SEXP from, SEXP math, SEXP unknown) {
  DecodeRules rules;
  rules.bibtex = choice_argument(from, "from", 2) == 2;
  rules.math = choice_argument(math, "math", 2) == 2 ? MathReading::Keep : MathReading::Unicode;
  const int policy = choice_argument(unknown, "unknown", 3);
  // The check above leaves only 1, 2 and 3, so the last arm stands for 3 alone. The numbers are
  // positions in the R functions' choice lists: reordering a list there changes the meaning here.
  rules.unknown = policy == 1 ? UnknownPolicy::Keep : policy == 2 ? UnknownPolicy::Drop : UnknownPolicy::Error;
  return rules;
}

// Every status other than Invalid and Done becomes Partial, OutputFull and Unknown included. A
// caller that must act on one of those has to do so before converting the step, as FromLatex does.
SliceStep slice_of(const DecodeStep& step) {
  const SliceStatus status = step.status == LatexStepStatus::Invalid ? SliceStatus::Invalid
                             : step.status == LatexStepStatus::Done  ? SliceStatus::Finished
                                                                     : SliceStatus::Partial;
  return SliceStep{status, step.consumed, step.error, step.error_offset};
}

// What undecoded() lists: per element, each control sequence by what
// became of it, how often and where first (in characters from 1).
struct UndecodedRecord {
  std::string command;
  bool kept;
  R_xlen_t element;
  std::uint64_t count;
  std::uint64_t position;
};

// The key has both fields, so a command that is kept in one place and dropped in another within an
// element gets two records.
struct RecordKey {
  std::string command;
  bool kept;
  bool operator<(const RecordKey& other) const {
    return command != other.command ? command < other.command : kept < other.kept;
  }
};

// The map holds indexes into `records` and not pointers, because push_back() may move the records
// when the vector grows.
struct UndecodedSummary {
  std::vector<UndecodedRecord> records;
  std::map<RecordKey, std::size_t> of_element;  // the current element's records
  R_xlen_t element = 0;
  const unsigned char* text = nullptr;
  std::uint64_t counted_to = 0;  // offset up to which characters are counted
  std::uint64_t position = 1;    // the character at counted_to
};

void release_summary(void* summary) { delete static_cast<UndecodedSummary*>(summary); }

// The decoder's report callback, with the summary as its context. Characters are counted by
// skipping UTF-8 continuation bytes (10xxxxxx): for the bytes C3 A9 5C and offset 2, C3 counts and
// A9 does not, so the backslash is at position 2. The count resumes from the previous report and
// never goes back, so offsets must not decrease within an element. A repeated key only raises its
// count and keeps the first position.
void note_undecoded(void* context, const char* name, std::size_t length, std::uint64_t offset, bool kept) {
  auto* summary = static_cast<UndecodedSummary*>(context);
  for (; summary->counted_to < offset; ++summary->counted_to) {
    summary->position += (summary->text[summary->counted_to] & 0xC0) != 0x80;
  }
  const RecordKey key{std::string(name, length), kept};
  const auto found = summary->of_element.find(key);
  if (found != summary->of_element.end()) {
    ++summary->records[found->second].count;
    return;
  }
  summary->of_element.emplace(key, summary->records.size());
  summary->records.push_back({key.command, kept, summary->element, 1, summary->position});
}

}  // namespace

SEXP FromLatex(SEXP x, SEXP from, SEXP math, SEXP unknown) {
  require_character(x, "x");
  const DecodeRules rules = decode_rules(from, math, unknown);
  const R_xlen_t n = Rf_xlength(x);
  SEXP result = PROTECT(Rf_allocVector(STRSXP, n));
  const SEXP names = Rf_getAttrib(x, R_NamesSymbol);
  if (names != R_NilValue) Rf_setAttrib(result, R_NamesSymbol, names);
  PROTECT_INDEX buffer_index;
  std::size_t capacity = DECODER_MIN_ROOM * 2;
  SEXP buffer = Rf_allocVector(RAWSXP, static_cast<R_xlen_t>(capacity));
  PROTECT_WITH_INDEX(buffer, &buffer_index);
  std::size_t since_check = 0;
  // A new character vector holds empty strings, so the missing elements have to be marked
  // explicitly.
  for (R_xlen_t i = 0; i < n; ++i) {
    if (STRING_ELT(x, i) == NA_STRING) SET_STRING_ELT(result, i, NA_STRING);
  }
  for_each_utf8_element(x, [&](R_xlen_t i, const unsigned char* text, std::size_t length) {
    // Decoded text is never much longer than its source.
    const std::size_t first_guess = length + length / 4 + DECODER_MIN_ROOM;
    // The buffer is reused from element to element and only ever grows. For a source of 1000 bytes
    // the guess is 1250 plus DECODER_MIN_ROOM; a wrong guess costs only a regrowth below.
    if (capacity < first_guess) {
      REPROTECT(buffer = Rf_allocVector(RAWSXP, static_cast<R_xlen_t>(first_guess)), buffer_index);
      capacity = first_guess;
    }
    DecoderState state(rules);
    std::size_t produced = 0;
    walk_element(text, length, i, since_check, [&](const unsigned char* p, std::size_t size, bool at_end) {
      // The address is fetched anew for each step, because the previous step may have replaced the
      // buffer.
      char* out = reinterpret_cast<char*>(RAW(buffer));
      const DecodeStep step = decode_step(state, p, size, out + produced, capacity - produced, at_end);
      produced += step.produced;
      // Doubling keeps the total copying proportional to the output. The old buffer stays
      // protected while the bigger one is allocated, and nothing allocates between that and
      // REPROTECT. Only the `produced` bytes written so far are copied, and the next step appends
      // after them.
      if (step.status == LatexStepStatus::OutputFull) {
        if (capacity > MAX_STRING_BYTES) raise_size_error(i);
        const std::size_t grown = capacity * 2;
        SEXP bigger = Rf_allocVector(RAWSXP, static_cast<R_xlen_t>(grown));
        std::memcpy(RAW(bigger), RAW(buffer), produced);
        REPROTECT(buffer = bigger, buffer_index);
        capacity = grown;
      }
      // This has to come before slice_of(), which would report the unknown command as a mere
      // partial step.
      if (step.status == LatexStepStatus::Unknown) raise_element_undecoded_error(i, text, step.error_offset, state.name);
      return slice_of(step);
    });
    // The capacity may grow past INT_MAX, so the final length is checked again before the cast to
    // int.
    if (produced > MAX_STRING_BYTES) raise_size_error(i);
    SET_STRING_ELT(result, i, Rf_mkCharLenCE(reinterpret_cast<const char*>(RAW(buffer)), static_cast<int>(produced),
                                             CE_UTF8));
  });
  UNPROTECT(2);
  return result;
}

SEXP Undecoded(SEXP x, SEXP from, SEXP math) {
  require_character(x, "x");
  DecodeRules rules = decode_rules(from, math, Rf_ScalarInteger(1));
  // Created only after the arguments have been checked, so an argument error has nothing to free.
  // It lives on the heap because an R error inside `body` would skip the destructor of a local
  // object; with_release() is given release_summary() to delete it.
  auto* summary = new UndecodedSummary;
  auto body = [&]() -> SEXP {
    SEXP scratch = PROTECT(Rf_allocVector(RAWSXP, static_cast<R_xlen_t>(DECODER_MIN_ROOM * 2)));
    char* const out = reinterpret_cast<char*>(RAW(scratch));
    std::size_t since_check = 0;
    for_each_utf8_element(x, [&](R_xlen_t i, const unsigned char* text, std::size_t length) {
      // Records are kept per element, so the key map and the character count start afresh, while
      // `records` goes on collecting across the whole vector.
      summary->of_element.clear();
      summary->element = i;
      summary->text = text;
      summary->counted_to = 0;
      summary->position = 1;
      DecoderState state(rules);
      state.report = &note_undecoded;
      state.report_context = summary;
      walk_element(text, length, i, since_check, [&](const unsigned char* p, std::size_t size, bool at_end) {
        // Each step writes from the start of the same scratch buffer and its output is discarded:
        // only the reports matter here, so the buffer never has to grow.
        return slice_of(decode_step(state, p, size, out, DECODER_MIN_ROOM * 2, at_end));
      });
    });
    const char* labels[] = {"command", "count", "element", "position", "status"};
    const std::vector<UndecodedRecord>& records = summary->records;
    const R_xlen_t m = static_cast<R_xlen_t>(records.size());
    SEXP answer = PROTECT(named_list(5, labels));
    // Each column is stored in the protected list before the next allocation, which could
    // otherwise let the garbage collector take it.
    SEXP command = Rf_allocVector(STRSXP, m);
    SET_VECTOR_ELT(answer, 0, command);
    SEXP count = Rf_allocVector(REALSXP, m);
    SET_VECTOR_ELT(answer, 1, count);
    SEXP element = Rf_allocVector(REALSXP, m);
    SET_VECTOR_ELT(answer, 2, element);
    SEXP position = Rf_allocVector(REALSXP, m);
    SET_VECTOR_ELT(answer, 3, position);
    SEXP status = Rf_allocVector(STRSXP, m);
    SET_VECTOR_ELT(answer, 4, status);
    for (R_xlen_t k = 0; k < m; ++k) {
      const UndecodedRecord& r = records[static_cast<std::size_t>(k)];
      SET_STRING_ELT(command, k, Rf_mkCharLenCE(r.command.data(), static_cast<int>(r.command.size()), CE_UTF8));
      // Counts and positions are 64-bit and may exceed R's integer range, so they go out as
      // doubles, which are exact up to 2^53. The element index becomes 1-based: 0 is given as 1.
      REAL(count)[k] = static_cast<double>(r.count);
      REAL(element)[k] = static_cast<double>(r.element) + 1;
      REAL(position)[k] = static_cast<double>(r.position);
      SET_STRING_ELT(status, k, Rf_mkChar(r.kept ? "kept" : "dropped"));
    }
    UNPROTECT(2);
    return answer;
  };
  return with_release(release_summary, summary, body);
}

SEXP InkmorphFileDecode(SEXP in, SEXP out, SEXP from, SEXP math, SEXP unknown, SEXP durable) {
  const DecodeRules rules = decode_rules(from, math, unknown);
  if (TYPEOF(in) != STRSXP || XLENGTH(in) != 1 || STRING_ELT(in, 0) == NA_STRING) {
    raise_argument_error("input", "`input` must be a single string");
  }
  if (TYPEOF(out) != STRSXP || XLENGTH(out) != 1 || STRING_ELT(out, 0) == NA_STRING) {
    raise_argument_error("output", "`output` must be a single string");
  }
  const bool durable_output = require_flag(durable, "durable");
  const char* input_path = Rf_translateChar(STRING_ELT(in, 0));
  const char* output_path = Rf_translateChar(STRING_ELT(out, 0));
  // Memory from R_alloc() is reclaimed by R when the .Call ends, even after an error, so raising
  // from `result` below leaks nothing.
  auto* result = reinterpret_cast<FileJobResult*>(R_alloc(1, sizeof(FileJobResult)));
  R_FlushConsole();
  decode_file(input_path, output_path, rules, &interrupt_requested, nullptr, result, durable_output);
  if (result->outcome == FileOutcome::Done) return R_NilValue;
  raise_file_outcome(*result);
}

SEXP ReverseShared() {
  const std::vector<SharedText>& shared = reverse_table().shared();
  const R_xlen_t m = static_cast<R_xlen_t>(shared.size());
  const char* labels[] = {"text", "reads_as", "first", "second"};
  SEXP answer = PROTECT(named_list(4, labels));
  SEXP text = Rf_allocVector(STRSXP, m);
  SET_VECTOR_ELT(answer, 0, text);
  SEXP reads = Rf_allocVector(STRSXP, m);
  SET_VECTOR_ELT(answer, 1, reads);
  SEXP first = Rf_allocVector(INTSXP, m);
  SET_VECTOR_ELT(answer, 2, first);
  SEXP second = Rf_allocVector(INTSXP, m);
  SET_VECTOR_ELT(answer, 3, second);
  for (R_xlen_t k = 0; k < m; ++k) {
    const SharedText& s = shared[static_cast<std::size_t>(k)];
    SET_STRING_ELT(text, k, Rf_mkCharCE(s.text.c_str(), CE_UTF8));
    SET_STRING_ELT(reads, k, Rf_mkCharCE(s.reads_as.c_str(), CE_UTF8));
    // A `first` of 0 means that there is no first code, and R sees it as NA; `second` is passed on
    // as it is.
    INTEGER(first)[k] = s.first == 0 ? NA_INTEGER : static_cast<int>(s.first);
    INTEGER(second)[k] = static_cast<int>(s.second);
  }
  UNPROTECT(1);
  return answer;
}
