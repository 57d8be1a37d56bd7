#include "r/errors.h"

#include <cstdarg>
#include <cstdio>

void raise_error(const char* cls, const char* message) {
  // The condition is built by an R function of the package namespace, so
  // that its class and fields are the same as for errors raised in R code.
  SEXP ns = PROTECT(R_FindNamespace(Rf_mkString("inkmorph")));
  SEXP msg = PROTECT(Rf_mkString(message));
  SEXP klass = PROTECT(Rf_mkString(cls));
  SEXP call = PROTECT(Rf_lang3(Rf_install("abort_inkmorph"), msg, klass));
  Rf_eval(call, ns);
  // abort_inkmorph() always signals; this only keeps [[noreturn]] honest.
  Rf_error("%s", message);
}

void raise_errorf(const char* cls, const char* format, ...) {
  char buffer[2048];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  raise_error(cls, buffer);
}

const char* describe_type(SEXP x) {
  if (Rf_isFactor(x)) return "a factor";
  switch (TYPEOF(x)) {
    case NILSXP: return "NULL";
    case LGLSXP: return "a logical vector";
    case INTSXP: return "an integer vector";
    case REALSXP: return "a double vector";
    case CPLXSXP: return "a complex vector";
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
