/*
 * Turns failures of native code into R conditions with classes and fields. The raise functions
 * format a message into a stack buffer, describe the fields as plain data and pass both to one
 * function that builds and evaluates an R call; control leaves by R's jump, not by a return.
 * Interrupts take two steps: a check catches the condition and reports it as a bool, and after
 * native cleanup a second call raises it again. The two steps share one static pointer to the
 * caught error.
 */
#include "r/conditions.h"

#include <R_ext/Utils.h>

#include <climits>
#include <cstdarg>
#include <cstdio>

#include "core/utf8/locale_text.h"

namespace {

// One field of a condition, as plain data: nothing is allocated in R until
// the condition is built, so a caller holds no unprotected object.
struct Field {
  // Decides which member counts: `number` for Integer and Double, `text` for String. The others
  // are then ignored.
  enum class Kind { Integer, Double, String } kind;
  const char* name;
  double number;     // Integer and Double; NA when `missing`
  const char* text;  // String; NA when nullptr
  bool missing;
};

Field integer_field(const char* name, double value) { return {Field::Kind::Integer, name, value, nullptr, false}; }
// The 0 is a filler; `missing` makes field_value() give NA.
Field na_integer_field(const char* name) { return {Field::Kind::Integer, name, 0, nullptr, true}; }
Field double_field(const char* name, double value) { return {Field::Kind::Double, name, value, nullptr, false}; }
Field string_field(const char* name, const char* text) { return {Field::Kind::String, name, 0, text, false}; }

// A 1-based element number: integer where R's integers reach, else double.
Field element_field(R_xlen_t index) {
  // The last index that gives an integer is 2147483646, shown as 2147483647, the largest R
  // integer. The next one gives 2147483648 as a double.
  const double number = static_cast<double>(index) + 1;
  return index < INT_MAX ? integer_field("element", number) : double_field("element", number);
}

// The result is a new, unprotected object, so the caller must protect it before it allocates
// again.
SEXP field_value(const Field& field) {
  switch (field.kind) {
    case Field::Kind::Integer:
      return Rf_ScalarInteger(field.missing ? NA_INTEGER : static_cast<int>(field.number));
    case Field::Kind::Double:
      return Rf_ScalarReal(field.missing ? NA_REAL : field.number);
    case Field::Kind::String:
      return field.text == nullptr ? Rf_ScalarString(NA_STRING) : Rf_mkString(field.text);
  }
  return R_NilValue;
}

// Calls abort_inkmorph(message, classes, <fields>) in the package
// namespace, so that the condition is built as for errors raised in R code.
[[noreturn]] void signal_condition(const char* message, const char* const* classes, int class_count,
                                   const Field* fields, int field_count) {
  // One protection slot follows the head of the growing list. The whole list hangs from its head,
  // so however many fields there are, a single slot covers it.
  PROTECT_INDEX index;
  SEXP args = R_NilValue;
  PROTECT_WITH_INDEX(args, &index);
  // Rf_cons() adds at the front, so the fields are taken from last to first to come out in their
  // given order.
  for (int i = field_count - 1; i >= 0; --i) {
    SEXP value = PROTECT(field_value(fields[i]));
    REPROTECT(args = Rf_cons(value, args), index);
    // The tag makes the field a named argument of the call.
    SET_TAG(args, Rf_install(fields[i].name));
    UNPROTECT(1);
  }
  SEXP klass = PROTECT(Rf_allocVector(STRSXP, class_count));
  for (int i = 0; i < class_count; ++i) SET_STRING_ELT(klass, i, Rf_mkChar(classes[i]));
  // The classes go in front of the fields and the message in front of the classes, which gives the
  // argument order (message, classes, fields).
  REPROTECT(args = Rf_cons(klass, args), index);
  SEXP text = PROTECT(Rf_mkString(message));
  REPROTECT(args = Rf_cons(text, args), index);
  SEXP call = PROTECT(Rf_lcons(Rf_install("abort_inkmorph"), args));
  SEXP ns_name = PROTECT(Rf_mkString("inkmorph"));
  SEXP ns = PROTECT(R_FindNamespace(ns_name));
  // The jump out of this call skips C++ destructors in the frames it leaves, so callers must hold
  // nothing that needs one. R resets its protection stack itself, which is why no UNPROTECT
  // follows.
  Rf_eval(call, ns);
  // abort_inkmorph() always signals; this only keeps [[noreturn]] honest.
  Rf_error("%s", message);
}

// The R error that the last interrupt check caught (a time limit from
// setTimeLimit(), an error raised by an event handler), kept from R's
// collector until signal_interrupt() raises it again; nullptr when the
// check caught the user's interrupt, or none.
SEXP caught_error = nullptr;

// Keeps at most one error preserved: the previous one is released before the new one takes its
// place. Passing nullptr just lets go of the old one.
void keep_caught_error(SEXP condition) {
  if (caught_error != nullptr) R_ReleaseObject(caught_error);
  caught_error = condition;
  if (condition != nullptr) R_PreserveObject(condition);
}

struct CheckOutcome {
  bool stop = false;  // the check caught an interrupt or an error
};

SEXP check_user_interrupt(void*) {
  R_CheckUserInterrupt();
  return R_NilValue;
}

SEXP catch_condition(SEXP condition, void* data) {
  // `stop` is set for both kinds of condition; whether an error is kept is what later tells an
  // interrupt from an error.
  static_cast<CheckOutcome*>(data)->stop = true;
  keep_caught_error(Rf_inherits(condition, "interrupt") ? nullptr : condition);
  return R_NilValue;
}

// R_CheckUserInterrupt() with the interrupt and any error caught by an
// exiting handler of our own: nothing is printed, and no handler of the
// caller's runs while native code is still to clean up.
void check_catching(void* data) {
  SEXP classes = PROTECT(Rf_allocVector(STRSXP, 2));
  SET_STRING_ELT(classes, 0, Rf_mkChar("interrupt"));
  SET_STRING_ELT(classes, 1, Rf_mkChar("error"));
  // The handler runs after the check has been abandoned, and its return value ends R_tryCatch()
  // normally, so control comes back here even when something was caught.
  R_tryCatch(check_user_interrupt, nullptr, classes, catch_condition, data, nullptr, nullptr);
  UNPROTECT(1);
}

}  // namespace

void raise_error(const char* cls, const char* message) {
  // A single class is passed as an array of one by taking the address of the pointer.
  signal_condition(message, &cls, 1, nullptr, 0);
}

void raise_errorf(const char* cls, const char* format, ...) {
  char buffer[2048];
  std::va_list args;
  va_start(args, format);
  // Text beyond 2047 bytes is cut, still with a terminator. The result is handed on as a finished
  // message, so a percent sign in it is not read as a format again.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  raise_error(cls, buffer);
}

void raise_argument_error(const char* argument, const char* message) {
  const char* cls = "inkmorph_error_argument";
  const Field fields[] = {string_field("argument", argument)};
  signal_condition(message, &cls, 1, fields, 1);
}

void raise_argument_errorf(const char* argument, const char* format, ...) {
  char buffer[2048];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  raise_argument_error(argument, buffer);
}

// `index` and `offset` count from 0, while the message and the fields count from 1. `text` must be
// readable up to `offset`, because the line number comes from the line feeds before it: for a
// fault at offset 5 in "ab\ncd" plus a bad byte, the byte is 6 and the line is 2.
void raise_element_encoding_error(R_xlen_t index, const unsigned char* text, std::uint64_t offset,
                                  const Utf8Error& error) {
  char fault[128];
  describe_utf8_error(error, fault, sizeof fault);
  char message[512];
  std::snprintf(message, sizeof message, "invalid UTF-8 in element %lld of `x` at byte %llu: %s",
                static_cast<long long>(index) + 1, static_cast<unsigned long long>(offset) + 1, fault);
  const double line = static_cast<double>(count_line_feeds(text, static_cast<std::size_t>(offset))) + 1;
  const char* cls = "inkmorph_error_encoding";
  // Byte and line are doubles, since an offset can exceed R's integer range. The null path becomes
  // NA: the text came from a vector, not a file.
  const Field fields[] = {element_field(index), double_field("byte", static_cast<double>(offset) + 1),
                          double_field("line", line), string_field("path", nullptr)};
  signal_condition(message, &cls, 1, fields, 4);
}

void raise_native_encoding_error(R_xlen_t index, const unsigned char* text, std::uint64_t offset) {
  // The name may be null, and "%s" must not be given a null pointer, so "unknown" stands in below.
  const char* codeset = locale_codeset_name();
  char message[512];
  std::snprintf(message, sizeof message,
                "element %lld of `x` is not valid in the native encoding of the session (%s) at byte %llu; "
                "read UTF-8 text with encoding = \"UTF-8\"",
                static_cast<long long>(index) + 1, codeset != nullptr ? codeset : "unknown",
                static_cast<unsigned long long>(offset) + 1);
  const double line = static_cast<double>(count_line_feeds(text, static_cast<std::size_t>(offset))) + 1;
  const char* cls = "inkmorph_error_encoding";
  const Field fields[] = {element_field(index), double_field("byte", static_cast<double>(offset) + 1),
                          double_field("line", line), string_field("path", nullptr)};
  signal_condition(message, &cls, 1, fields, 4);
}

void raise_element_unmapped_error(R_xlen_t index, const unsigned char* text, std::uint64_t offset,
                                  std::uint32_t code) {
  char message[256];
  std::snprintf(message, sizeof message, "no LaTeX text for U+%04X in element %lld of `x` at byte %llu",
                static_cast<unsigned>(code), static_cast<long long>(index) + 1,
                static_cast<unsigned long long>(offset) + 1);
  const double line = static_cast<double>(count_line_feeds(text, static_cast<std::size_t>(offset))) + 1;
  const char* cls = "inkmorph_error_unmapped";
  // A code point is at most 0x10FFFF, so it fits an R integer.
  const Field fields[] = {element_field(index), integer_field("code", code),
                          double_field("byte", static_cast<double>(offset) + 1), double_field("line", line),
                          string_field("path", nullptr)};
  signal_condition(message, &cls, 1, fields, 5);
}

void raise_element_undecoded_error(R_xlen_t index, const unsigned char* text, std::uint64_t offset,
                                   const char* command) {
  std::uint64_t position = 1;
  // Counts the characters before `offset` by adding 1 for each byte that is not a continuation
  // byte (10xxxxxx). With C3 A9 before the command, `offset` is 2, the position is 2 and the byte
  // is 3.
  for (std::uint64_t k = 0; k < offset; ++k) position += (text[k] & 0xC0) != 0x80;
  char message[256];
  std::snprintf(message, sizeof message, "unknown control sequence '%s' in element %lld of `x` at character %llu",
                command, static_cast<long long>(index) + 1, static_cast<unsigned long long>(position));
  const double line = static_cast<double>(count_line_feeds(text, static_cast<std::size_t>(offset))) + 1;
  const char* cls = "inkmorph_error_undecoded";
  const Field fields[] = {element_field(index), string_field("command", command),
                          double_field("position", static_cast<double>(position)),
                          double_field("byte", static_cast<double>(offset) + 1), double_field("line", line),
                          string_field("path", nullptr)};
  signal_condition(message, &cls, 1, fields, 6);
}

void raise_size_error(R_xlen_t index) {
  char message[256];
  std::snprintf(message, sizeof message, "the conversion of element %lld of `x` exceeds R's string limit",
                static_cast<long long>(index) + 1);
  const char* cls = "inkmorph_error_size";
  const Field fields[] = {element_field(index)};
  signal_condition(message, &cls, 1, fields, 1);
}

// The cases have no break after a raise because none of those calls returns. Byte and line are
// passed on as they stand, with no 1 added, unlike in the element functions above. The element is
// NA because the text came from a file.
void raise_file_outcome(const FileJobResult& result) {
  switch (result.outcome) {
    case FileOutcome::Interrupted:
      signal_interrupt();
    case FileOutcome::InvalidUtf8: {
      const char* cls = "inkmorph_error_encoding";
      const Field fields[] = {na_integer_field("element"), double_field("byte", static_cast<double>(result.byte)),
                              double_field("line", static_cast<double>(result.line)),
                              string_field("path", result.path)};
      signal_condition(result.message, &cls, 1, fields, 4);
    }
    case FileOutcome::FileError: {
      // c("inkmorph_error_ENOENT", "inkmorph_error_file"), or the latter
      // alone for an errno without a name of its own. Plain buffers only:
      // the condition unwinds this frame.
      const char* name = errno_name(result.error);
      char named[64];
      std::snprintf(named, sizeof named, "inkmorph_error_%s", name != nullptr ? name : "");
      const char* classes[] = {named, "inkmorph_error_file"};
      const Field fields[] = {string_field("path", result.path), integer_field("errno", result.error)};
      // The specific class comes first, so that a handler can pick one errno or the whole family.
      // Without a name, `classes + 1` skips the first entry, whose text is then just the bare
      // prefix.
      if (name != nullptr) signal_condition(result.message, classes, 2, fields, 2);
      signal_condition(result.message, classes + 1, 1, fields, 2);
    }
    case FileOutcome::Unmapped: {
      const char* cls = "inkmorph_error_unmapped";
      const Field fields[] = {na_integer_field("element"), integer_field("code", result.code),
                              double_field("byte", static_cast<double>(result.byte)),
                              double_field("line", static_cast<double>(result.line)),
                              string_field("path", result.path)};
      signal_condition(result.message, &cls, 1, fields, 5);
    }
    case FileOutcome::Undecoded: {
      const char* cls = "inkmorph_error_undecoded";
      const Field fields[] = {na_integer_field("element"), string_field("command", result.command),
                              double_field("position", NA_REAL),
                              double_field("byte", static_cast<double>(result.byte)),
                              double_field("line", static_cast<double>(result.line)),
                              string_field("path", result.path)};
      signal_condition(result.message, &cls, 1, fields, 6);
    }
    case FileOutcome::OutOfMemory:
      raise_error("inkmorph_error_memory", result.message);
    // Done is not a failure; if it is passed here all the same, it is raised as an internal error
    // like the rest.
    case FileOutcome::Internal:
    case FileOutcome::Done:
      break;
  }
  raise_error("inkmorph_error_internal", result.message);
}

// Returns true when work should stop, and raises nothing itself, so that the caller can clean up
// first and then call signal_interrupt().
bool interrupt_requested(void*) {
  CheckOutcome check;
  // R_ToplevelExec() stops any other jump (a restart invoked by an event
  // handler), which counts as an interrupt.
  const bool completed = R_ToplevelExec(check_catching, &check) != FALSE;
  // A jump that reached no handler leaves no condition to raise again. An error kept from an
  // earlier check is dropped, or signal_interrupt() would raise that stale one.
  if (!completed && !check.stop) keep_caught_error(nullptr);
  return !completed || check.stop;
}

void signal_interrupt() {
  if (caught_error != nullptr) {
    // The error itself, with its class and fields, to the caller's handlers.
    SEXP condition = PROTECT(caught_error);
    // Clears the static before the jump, so that the same error is not raised twice. The PROTECT
    // above must come first, as this call releases the object.
    keep_caught_error(nullptr);
    SEXP stop = PROTECT(Rf_lang2(Rf_install("stop"), condition));
    // stop() with a condition object signals that very object and does not return, so the code
    // below serves the interrupt alone.
    Rf_eval(stop, R_BaseEnv);
    UNPROTECT(2);
  }
  // What R does for Ctrl-C, through its documented functions: calling and
  // exiting handlers for "interrupt" see the condition, and the "abort"
  // restart returns to the top level when none of them takes it over.
  SEXP condition = PROTECT(Rf_allocVector(VECSXP, 0));
  SEXP klass = PROTECT(Rf_allocVector(STRSXP, 2));
  SET_STRING_ELT(klass, 0, Rf_mkChar("interrupt"));
  SET_STRING_ELT(klass, 1, Rf_mkChar("condition"));
  Rf_setAttrib(condition, R_ClassSymbol, klass);
  SEXP signal = PROTECT(Rf_lang2(Rf_install("signalCondition"), condition));
  // signalCondition() returns when no handler exits, and only then is the restart invoked.
  Rf_eval(signal, R_BaseEnv);
  SEXP restart = PROTECT(Rf_mkString("abort"));
  SEXP abort = PROTECT(Rf_lang2(Rf_install("invokeRestart"), restart));
  Rf_eval(abort, R_BaseEnv);
  // Reached only if the restart call returns; it makes sure that this function never does.
  Rf_error("interrupted");
}

const char* describe_type(SEXP x) {
  // Has to precede the switch: a factor is stored as an integer vector and would be described as
  // one.
  if (Rf_isFactor(x)) return "a factor";
  switch (TYPEOF(x)) {
    case NILSXP: return "NULL";
    case LGLSXP: return "a logical vector";
    case INTSXP: return "an integer vector";
    case REALSXP: return "a double vector";
    case CPLXSXP: return "a complex vector";
    // The empty case has its own words because require_character_element() refuses it; otherwise
    // its message would ask for a character vector and complain of getting one.
    case STRSXP: return Rf_xlength(x) == 0 ? "an empty character vector" : "a character vector";
    case VECSXP: return "a list";
    case RAWSXP: return "a raw vector";
    case CLOSXP:
    case BUILTINSXP:
    case SPECIALSXP: return "a function";
    case ENVSXP: return "an environment";
    case SYMSXP: return "a symbol";
    case LANGSXP: return "a call";
    default: return "an R object of another type";
  }
}
