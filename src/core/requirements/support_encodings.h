// What inkmorph.sty does for scripts, as a fact that the preamble logic
// and the package's generator share: the font encodings whose commands it
// makes usable from any encoding, in the order fontenc loads them, and the
// script contexts without a pdfLaTeX font, whose letters it prints in
// boxes (Hebrew: in fonts of its own), which need no T1.
#ifndef INKMORPH_SUPPORT_ENCODINGS_H
#define INKMORPH_SUPPORT_ENCODINGS_H

inline constexpr const char* support_encodings[] = {"T2A", "X2", "T2B", "T2C", "OT2", "T5",
                                                    "T4",  "LAE", "LFE", "LTH", "LGR"};
inline constexpr const char* placeholder_contexts[] = {"hebrew", "georgian", "armenian"};

#endif
