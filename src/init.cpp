// Registration of the .Call entry points, with their argument counts, so
// that R refuses a call with the wrong number of arguments.
#include "r/entry.h"

#include <R_ext/Rdynload.h>

namespace {

// `#name` makes the string that R looks up from the same token as the function's address, so the
// two cannot drift apart. `n` must equal the number of SEXP parameters of the function.
#define CALL_ENTRY(name, n) {#name, reinterpret_cast<DL_FUNC>(&name), n}

// R reads the rows until the one with a null name, which therefore has to stay last. The
// predicates are added from the class list, each with one argument.
const R_CallMethodDef call_entries[] = {
    CALL_ENTRY(Inkmorph,           1),
    CALL_ENTRY(InkmorphFile,       2),
    CALL_ENTRY(InkmorphFileStyled, 10),
    CALL_ENTRY(ToLatex,            8),
    CALL_ENTRY(LatexTable,         0),
    CALL_ENTRY(LatexRendering,     3),
    CALL_ENTRY(Unmapped,           2),
    CALL_ENTRY(UnmappedFile,       2),
    CALL_ENTRY(ConversionChoices,  0),
    CALL_ENTRY(ThreadSetting,      0),
    CALL_ENTRY(ThreadReport,       0),
    CALL_ENTRY(DistinctCodes,      2),
    CALL_ENTRY(DistinctCodesFile,  1),
    CALL_ENTRY(LatexRowNeeds,      0),
    CALL_ENTRY(RowContexts,        3),
    CALL_ENTRY(SupportFacts,       0),
    CALL_ENTRY(TextRequirements,   5),
    CALL_ENTRY(FromLatex,          4),
    CALL_ENTRY(Undecoded,          3),
    CALL_ENTRY(InkmorphFileDecode, 6),
    CALL_ENTRY(ReverseShared,      0),
#define PREDICATE_ENTRY(name, Type) CALL_ENTRY(is_##name, 1),
    INKMORPH_CHAR_CLASSES(PREDICATE_ENTRY)
#undef PREDICATE_ENTRY
    {nullptr, nullptr, 0},
};

#undef CALL_ENTRY

}  // namespace

// R finds this function by its name when it loads the library, hence the C linkage and the
// visibility.
extern "C" attribute_visible void R_init_inkmorph(DllInfo* dll) {
  R_registerRoutines(dll, nullptr, call_entries, nullptr, nullptr);
  // With FALSE, R finds the registered names alone and does not search the library's other
  // symbols.
  R_useDynamicSymbols(dll, FALSE);
}
