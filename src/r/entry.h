// What every .Call entry point shares: R's headers, the visibility mark
// that exports an entry point from the otherwise hidden library, and the
// declarations that init.cpp registers.
#ifndef INKMORPH_ENTRY_H
#define INKMORPH_ENTRY_H

#define R_NO_REMAP
#include <R.h>
#include <Rinternals.h>
#include <R_ext/Visibility.h>

#include "core/classify/char_classes.h"

#define INKMORPH_ENTRY extern "C" attribute_visible

INKMORPH_ENTRY SEXP Inkmorph(SEXP x);
INKMORPH_ENTRY SEXP InkmorphFile(SEXP in, SEXP out);
INKMORPH_ENTRY SEXP InkmorphFileStyled(SEXP in, SEXP out, SEXP from, SEXP math, SEXP spaces, SEXP fallback, SEXP engine,
                                       SEXP ligatures, SEXP durable, SEXP threads);
INKMORPH_ENTRY SEXP ToLatex(SEXP x, SEXP from, SEXP math, SEXP spaces, SEXP fallback, SEXP engine, SEXP ligatures,
                            SEXP threads);
INKMORPH_ENTRY SEXP LatexTable();
INKMORPH_ENTRY SEXP LatexRendering(SEXP codes, SEXP from, SEXP math);
INKMORPH_ENTRY SEXP Unmapped(SEXP x, SEXP from);
INKMORPH_ENTRY SEXP UnmappedFile(SEXP path, SEXP from);
// The choices of the rule arguments, by argument: list(from = c("text", ...), ...).
INKMORPH_ENTRY SEXP ConversionChoices();

// How many worker threads are in force: the setting alone (NA when unset),
// and the whole report behind the count.
INKMORPH_ENTRY SEXP ThreadSetting();
INKMORPH_ENTRY SEXP ThreadReport();

INKMORPH_ENTRY SEXP DistinctCodes(SEXP x, SEXP skip_invalid);
INKMORPH_ENTRY SEXP DistinctCodesFile(SEXP path);
INKMORPH_ENTRY SEXP LatexRowNeeds();
INKMORPH_ENTRY SEXP RowContexts(SEXP block, SEXP text, SEXP packages);
INKMORPH_ENTRY SEXP SupportFacts();
// What a text needs in a pdfLaTeX preamble: its distinct codes (as
// DistinctCodes reads them), whether it stacks marks, and the rules.
INKMORPH_ENTRY SEXP TextRequirements(SEXP codes, SEXP stacked, SEXP from, SEXP math, SEXP engine);
// LaTeX back to Unicode: strings, the control sequences kept or dropped,
// a file, and the forward texts that two characters share.
INKMORPH_ENTRY SEXP FromLatex(SEXP x, SEXP from, SEXP math, SEXP unknown);
INKMORPH_ENTRY SEXP Undecoded(SEXP x, SEXP from, SEXP math);
INKMORPH_ENTRY SEXP InkmorphFileDecode(SEXP in, SEXP out, SEXP from, SEXP math, SEXP unknown, SEXP durable);
INKMORPH_ENTRY SEXP ReverseShared();

// Character-class predicates: one character vector in, a logical vector out.
#define INKMORPH_DECLARE_PREDICATE(name, Type) INKMORPH_ENTRY SEXP is_##name(SEXP x);
INKMORPH_CHAR_CLASSES(INKMORPH_DECLARE_PREDICATE)
#undef INKMORPH_DECLARE_PREDICATE

#endif
