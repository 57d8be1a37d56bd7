// The list of the character classes, one line each: the name of the
// predicate (is_<name>) and the type in char_classes.h that tests it. The
// entry points, their declarations and their registration are all made
// from this list, so a class is added here and in char_classes.h only.
#ifndef INKMORPH_CHAR_CLASS_LIST_H
#define INKMORPH_CHAR_CLASS_LIST_H

// Calls X(name, Type) for each class, in alphabetical order.
#define INKMORPH_CHAR_CLASSES(X) \
  X(alnum, Alnum)                \
  X(alpha, Alpha)                \
  X(ascii, Ascii)                \
  X(blank, Blank)                \
  X(cntrl, Cntrl)                \
  X(digit, Digit)                \
  X(graph, Graph)                \
  X(lower, Lower)                \
  X(print, Print)                \
  X(punct, Punct)                \
  X(space, Space)                \
  X(upper, Upper)                \
  X(xdigit, Xdigit)

#endif
