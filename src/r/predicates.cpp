// The thirteen .Call entry points is_alnum() ... is_xdigit(): one body,
// differing only in the class.
#include "r/entry.h"
#include "core/classify/char_classes.h"
#include "r/classify_vector.h"

// The class is a template argument, so each entry point gets its own instance of classify_vector()
// with the class fixed at compile time. A change to that template therefore reaches all thirteen
// functions. The result is returned at once, with no R allocation in between, so it needs no
// protection here.
SEXP is_alnum(SEXP x) { return classify_vector<char_class::Alnum>(x); }
SEXP is_alpha(SEXP x) { return classify_vector<char_class::Alpha>(x); }
SEXP is_ascii(SEXP x) { return classify_vector<char_class::Ascii>(x); }
SEXP is_blank(SEXP x) { return classify_vector<char_class::Blank>(x); }
SEXP is_cntrl(SEXP x) { return classify_vector<char_class::Cntrl>(x); }
SEXP is_digit(SEXP x) { return classify_vector<char_class::Digit>(x); }
SEXP is_graph(SEXP x) { return classify_vector<char_class::Graph>(x); }
SEXP is_lower(SEXP x) { return classify_vector<char_class::Lower>(x); }
SEXP is_print(SEXP x) { return classify_vector<char_class::Print>(x); }
SEXP is_punct(SEXP x) { return classify_vector<char_class::Punct>(x); }
SEXP is_space(SEXP x) { return classify_vector<char_class::Space>(x); }
SEXP is_upper(SEXP x) { return classify_vector<char_class::Upper>(x); }
SEXP is_xdigit(SEXP x) { return classify_vector<char_class::Xdigit>(x); }
