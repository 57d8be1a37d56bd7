// ToLatex, InkmorphFileStyled and InkmorphFile: the R side of to_latex()
// and inkmorph_file(), both run by the one streaming converter of the core.
//
// Neither holds native memory across code that may raise an R condition.
// ToLatex keeps its output in an R raw vector and its converter state in a
// plain struct; the file conversion runs in the core to its end (asking
// about interrupts without unwinding) and hands back a trivially
// destructible result, which is turned into a condition only then.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/convert/chunked_text.h"
#include "core/convert/stream_converter.h"
#include "core/files/file_jobs.h"
#include "core/threads/thread_policy.h"
#include "r/arguments.h"
#include "r/conditions.h"
#include "r/entry.h"
#include "r/rule_arguments.h"
#include "r/strings.h"
#include "r/threads.h"

namespace {

constexpr std::size_t INITIAL_BUFFER = 1 << 16;
// The longest R string, in bytes. The buffer grows to one byte more, so a
// full buffer shows that the element's output is longer.
constexpr std::size_t MAX_STRING_BYTES = static_cast<std::size_t>(INT_MAX);

void copy_shape(SEXP from, SEXP to) {
  const SEXP names = Rf_getAttrib(from, R_NamesSymbol);
  if (names != R_NilValue) Rf_setAttrib(to, R_NamesSymbol, names);
  const SEXP dim = Rf_getAttrib(from, R_DimSymbol);
  if (dim != R_NilValue) Rf_setAttrib(to, R_DimSymbol, dim);
  const SEXP dimnames = Rf_getAttrib(from, R_DimNamesSymbol);
  if (dimnames != R_NilValue) Rf_setAttrib(to, R_DimNamesSymbol, dimnames);
}

void release_malloced(void* memory) { std::free(memory); }

// The string of a long element converted by worker threads; nullptr when
// no thread could be started (the caller converts it alone). Raises the
// element's error, or the interrupt, once the workers are gone.
SEXP convert_element_in_chunks(const unsigned char* text, std::size_t length, R_xlen_t index,
                               const ConversionRules& rules, unsigned threads) {
  const ChunkedResult done =
      convert_in_chunks(text, length, rules, threads, MAX_STRING_BYTES, &interrupt_requested, nullptr);
  switch (done.outcome) {
    case ChunkedOutcome::Done: break;
    case ChunkedOutcome::NoThreads: return nullptr;
    case ChunkedOutcome::Failed:
      if (done.failure.status == StepStatus::Unmapped) {
        raise_element_unmapped_error(index, text, done.failure.error_offset, done.failure.unmapped_code);
      }
      raise_element_encoding_error(index, text, done.failure.error_offset, done.failure.error);
    case ChunkedOutcome::TooLong: raise_size_error(index);
    case ChunkedOutcome::Interrupted: signal_interrupt();
    case ChunkedOutcome::OutOfMemory:
      raise_errorf("inkmorph_error_memory", "out of memory while converting element %lld of `x`",
                   static_cast<long long>(index) + 1);
    case ChunkedOutcome::Internal:
      raise_errorf("inkmorph_error_internal", "unexpected failure while converting element %lld of `x`",
                   static_cast<long long>(index) + 1);
  }
  const cetype_t encoding = done.wrote_non_ascii ? CE_UTF8 : CE_NATIVE;
  auto make = [&]() -> SEXP { return Rf_mkCharLenCE(done.output, static_cast<int>(done.produced), encoding); };
  return with_release(release_malloced, done.output, make);
}

SEXP convert_file_entry(SEXP in, SEXP out, const ConversionRules& rules, bool durable, unsigned threads) {
  require_string(in, "input");
  require_string(out, "output");
  // Paths in the encoding the file system expects; they live until the
  // call ends, so the result may point at them.
  const char* input_path = Rf_translateChar(STRING_ELT(in, 0));
  const char* output_path = Rf_translateChar(STRING_ELT(out, 0));

  // Kept off the stack: the message buffer is large.
  auto* result = reinterpret_cast<FileJobResult*>(R_alloc(1, sizeof(FileJobResult)));
  // What R printed must reach a shared standard stream before our text.
  R_FlushConsole();
  convert_file(input_path, output_path, rules, &interrupt_requested, nullptr, result, durable, threads);
  if (result->outcome == FileOutcome::Done) return R_NilValue;
  raise_file_outcome(*result);
}

}  // namespace

SEXP ToLatex(SEXP x, SEXP from, SEXP math, SEXP spaces, SEXP fallback, SEXP engine, SEXP ligatures, SEXP threads) {
  require_character(x, "x");
  const ConversionRules rules = rules_argument(from, math, spaces, fallback, engine, ligatures);
  const Workers workers = threads_argument(threads);
  const R_xlen_t n = Rf_xlength(x);

  SEXP result = PROTECT(Rf_allocVector(STRSXP, n));
  copy_shape(x, result);
  PROTECT_INDEX buffer_index;
  SEXP buffer = Rf_allocVector(RAWSXP, static_cast<R_xlen_t>(INITIAL_BUFFER));
  PROTECT_WITH_INDEX(buffer, &buffer_index);
  std::size_t capacity = INITIAL_BUFFER;
  std::size_t since_check = 0;
  const bool native_utf8 = locale_codeset_is_utf8();

  for (R_xlen_t i = 0; i < n; ++i) {
    const SEXP element = STRING_ELT(x, i);
    if (element == NA_STRING) {
      SET_STRING_ELT(result, i, NA_STRING);
      continue;
    }
    // Translations live on R's transient stack; release each one after use.
    const void* vmax = vmaxget();
    std::size_t length = 0;
    const auto* text = reinterpret_cast<const unsigned char*>(element_utf8(element, native_utf8, i, &length));

    ConverterState state(rules);
    if (length >= CHUNKED_ELEMENT_MIN && workers.count() > 0) {
      const SEXP converted = convert_element_in_chunks(text, length, i, rules, workers.count());
      if (converted != nullptr) {
        SET_STRING_ELT(result, i, converted);
        vmaxset(vmax);
        continue;
      }
    }

    // Most text grows little (accents, a few symbols): room for a quarter
    // more than the input is made at once, so it needs no regrowth.
    const std::size_t first_guess = length + length / 4 + CONVERTER_MIN_ROOM;
    if (capacity < first_guess) {
      REPROTECT(buffer = Rf_allocVector(RAWSXP, static_cast<R_xlen_t>(first_guess)), buffer_index);
      capacity = first_guess;
    }

    std::size_t produced = 0;
    walk_element(text, length, i, since_check, [&](const unsigned char* p, std::size_t size, bool at_end) {
      char* out = reinterpret_cast<char*>(RAW(buffer));
      const StepResult step = convert_step(state, p, size, out + produced, capacity - produced, at_end);
      produced += step.produced;
      if (step.status == StepStatus::OutputFull) {
        // The output passes R's string limit: stop before building more.
        if (capacity > MAX_STRING_BYTES) raise_size_error(i);
        std::size_t grown = grown_capacity(capacity, produced, static_cast<std::size_t>(state.offset), length);
        if (grown > MAX_STRING_BYTES + 1) grown = MAX_STRING_BYTES + 1;
        SEXP bigger = Rf_allocVector(RAWSXP, static_cast<R_xlen_t>(grown));
        std::memcpy(RAW(bigger), RAW(buffer), produced);
        REPROTECT(buffer = bigger, buffer_index);
        capacity = grown;
      }
      if (step.status == StepStatus::Unmapped) {
        raise_element_unmapped_error(i, text, step.error_offset, step.unmapped_code);
      }
      const SliceStatus status = step.status == StepStatus::Invalid ? SliceStatus::Invalid
                                 : step.status == StepStatus::Done  ? SliceStatus::Finished
                                                                    : SliceStatus::Partial;
      return SliceStep{status, step.consumed, step.error, step.error_offset};
    });
    if (produced > MAX_STRING_BYTES) raise_size_error(i);

    const char* converted = reinterpret_cast<const char*>(RAW(buffer));
    const cetype_t declared = Rf_getCharCE(element);
    const bool same_mark = declared == CE_UTF8 || (!state.wrote_non_ascii && declared != CE_BYTES);
    if (same_mark && reinterpret_cast<const char*>(text) == R_CHAR(element) && produced == length &&
        std::memcmp(converted, text, length) == 0) {
      // Nothing changed: the element itself is the result (the same bytes,
      // and ASCII or marked UTF-8), which saves R's string cache a lookup.
      SET_STRING_ELT(result, i, element);
    } else {
      const cetype_t encoding = state.wrote_non_ascii ? CE_UTF8 : CE_NATIVE;
      SET_STRING_ELT(result, i, Rf_mkCharLenCE(converted, static_cast<int>(produced), encoding));
    }
    vmaxset(vmax);
  }

  UNPROTECT(2);
  return result;
}

SEXP InkmorphFileStyled(SEXP in, SEXP out, SEXP from, SEXP math, SEXP spaces, SEXP fallback, SEXP engine,
                        SEXP ligatures, SEXP durable, SEXP threads) {
  const ConversionRules rules = rules_argument(from, math, spaces, fallback, engine, ligatures);
  return convert_file_entry(in, out, rules, require_flag(durable, "durable"), threads_argument(threads).count());
}

// The table's own rule, which `from = "table"` gives with every other rule
// left at its default: the exact bytes of the table.
SEXP InkmorphFile(SEXP in, SEXP out) {
  const ConversionRules rules{};
  return convert_file_entry(in, out, rules, true, configured_workers().count());
}
