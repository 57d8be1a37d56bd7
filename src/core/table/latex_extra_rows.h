// Characters without a table row that still have an honest pdfLaTeX text
// in Debian's TeX Live: frequent letters and symbols of the table's
// scripts (Romanian comma-below letters, IPA letters, amssymb relations,
// dingbats, box drawing, ...). Kept apart from the table, which stays as
// it is; a converter consults this list only for a code the table lacks.
//
// Columns: key, LaTeX text (raw string, every byte as written out), text
// (T) or math (M) mode, the package that defines the text's command ("" for
// the base set: textcomp, amsmath, amssymb, mathtools and the LaTeX kernel),
// and the font encoding that must be loaded besides T1 ("" for none; the
// command then comes from that encoding, as the table's script commands do).
//
// Rows stay in strictly ascending key order and hold no key of the table;
// the compiler checks both below. tools/check-extra-rows.R typesets every
// row and reads it back from the PDF.
#ifndef INKMORPH_LATEX_EXTRA_ROWS_H
#define INKMORPH_LATEX_EXTRA_ROWS_H

#include <cstddef>
#include <cstdint>

#include "core/table/latex_row.h"
#include "core/table/latex_table.h"

// Supplies LaTeX texts for characters the main table lacks, as a constant sorted array with a
// binary search over it. A converter tries find_latex first, then passes the same code to
// find_latex_extra and, on a hit, uses the returned index to read the text, its mode and what must
// be loaded. The data is fixed at compile time, so there is no setup call and no state that
// changes. Three checks walk the whole array during compilation: the search depends on the order
// check, and the disjointness check keeps the two lists from both answering for one code.
struct LatexExtraRow {
  // The full code point, not a UTF-16 unit: the last key, 0x1F12F, does not fit in 16 bits. The
  // search compares this field alone.
  std::uint32_t code;
  // Points to a string literal, so it stays valid for the whole run and is not to be freed. A text
  // that ends in a control word carries a trailing space, as in "\textesh ": TeX drops that space,
  // but without it a following letter would join the command name, so that \textesh before "a"
  // would read as \textesha. Texts that end in a brace, such as \ding{110}, need no such space.
  const char* text;
  // Set for each row rather than for each block, since neighbours differ: 0x25C6 is a \ding in
  // text mode, while 0x25CA is \lozenge in math mode. A math command written bare in running text
  // makes TeX stop with an error, so the mode has to travel with the text.
  Mode mode;
  // Rows are filled by position, and this field and the next have the same type, so swapping the
  // two strings in a row still compiles and passes the checks below. An empty package does not
  // mean that the row needs nothing: 0x018F has no package but does need an encoding.
  const char* package;
  // Filled in just one row, 0x018F, whose \CYRSCHWA comes from T2A. The other rows leave it empty,
  // never null.
  const char* encoding;
};

namespace latex_extra_data {
// Short names that keep a row on one line. They stay inside this namespace because
// latex_default_texts.h declares a T and an M of its own; the using declaration after the array
// exports only the array, so both headers can be included together.
constexpr Mode T = Mode::Text;
constexpr Mode M = Mode::Math;

// A new row goes at its sorted place, not at the end, and only if its key is absent from the
// table. Being inline, the array is one object shared by the sources that include the header. Raw
// strings let the backslashes stand undoubled. Some texts are built from several parts: \not\ni
// puts a slash over an existing relation, and \mbox{-} holds the hyphen in a box because TeX may
// otherwise break the line after it, which U+2011 forbids.
inline constexpr LatexExtraRow latex_extra_rows[] = {
    {0x018F, R"(\CYRSCHWA )", T, "", "T2A"},
    {0x0218, R"(\textcommabelow{S})", T, "", ""},
    {0x0219, R"(\textcommabelow{s})", T, "", ""},
    {0x021A, R"(\textcommabelow{T})", T, "", ""},
    {0x021B, R"(\textcommabelow{t})", T, "", ""},
    {0x0250, R"(\textturna )", T, "tipa", ""},
    {0x0251, R"(\textscripta )", T, "tipa", ""},
    {0x0252, R"(\textturnscripta )", T, "tipa", ""},
    {0x0255, R"(\textctc )", T, "tipa", ""},
    {0x025A, R"(\textrhookschwa )", T, "tipa", ""},
    {0x025B, R"(\textepsilon )", T, "tipa", ""},
    {0x025C, R"(\textrevepsilon )", T, "tipa", ""},
    {0x025D, R"(\textrhookrevepsilon )", T, "tipa", ""},
    {0x025E, R"(\textcloserevepsilon )", T, "tipa", ""},
    {0x025F, R"(\textbardotlessj )", T, "tipa", ""},
    {0x0260, R"(\texthtg )", T, "tipa", ""},
    {0x0261, R"(\textscriptg )", T, "tipa", ""},
    {0x0262, R"(\textscg )", T, "tipa", ""},
    {0x0264, R"(\textramshorns )", T, "tipa", ""},
    {0x0265, R"(\textturnh )", T, "tipa", ""},
    {0x0266, R"(\texthth )", T, "tipa", ""},
    {0x0267, R"(\texththeng )", T, "tipa", ""},
    {0x0268, R"(\textbari )", T, "tipa", ""},
    {0x026A, R"(\textsci )", T, "tipa", ""},
    {0x026B, R"(\textltilde )", T, "tipa", ""},
    {0x026C, R"(\textbeltl )", T, "tipa", ""},
    {0x026D, R"(\textrtaill )", T, "tipa", ""},
    {0x026E, R"(\textlyoghlig )", T, "tipa", ""},
    {0x026F, R"(\textturnm )", T, "tipa", ""},
    {0x0270, R"(\textturnmrleg )", T, "tipa", ""},
    {0x0271, R"(\textltailm )", T, "tipa", ""},
    {0x0273, R"(\textrtailn )", T, "tipa", ""},
    {0x0274, R"(\textscn )", T, "tipa", ""},
    {0x0275, R"(\textbaro )", T, "tipa", ""},
    {0x0276, R"(\textscoelig )", T, "tipa", ""},
    {0x0277, R"(\textcloseomega )", T, "tipa", ""},
    {0x0278, R"(\textphi )", T, "tipa", ""},
    {0x0279, R"(\textturnr )", T, "tipa", ""},
    {0x027A, R"(\textturnlonglegr )", T, "tipa", ""},
    {0x027B, R"(\textturnrrtail )", T, "tipa", ""},
    {0x027C, R"(\textlonglegr )", T, "tipa", ""},
    {0x027D, R"(\textrtailr )", T, "tipa", ""},
    {0x027E, R"(\textfishhookr )", T, "tipa", ""},
    {0x0280, R"(\textscr )", T, "tipa", ""},
    {0x0281, R"(\textinvscr )", T, "tipa", ""},
    {0x0282, R"(\textrtails )", T, "tipa", ""},
    {0x0283, R"(\textesh )", T, "tipa", ""},
    {0x0284, R"(\texthtbardotlessj )", T, "tipa", ""},
    {0x0286, R"(\textctesh )", T, "tipa", ""},
    {0x0287, R"(\textturnt )", T, "tipa", ""},
    {0x0289, R"(\textbaru )", T, "tipa", ""},
    {0x028A, R"(\textupsilon )", T, "tipa", ""},
    {0x028C, R"(\textturnv )", T, "tipa", ""},
    {0x028D, R"(\textturnw )", T, "tipa", ""},
    {0x028E, R"(\textturny )", T, "tipa", ""},
    {0x028F, R"(\textscy )", T, "tipa", ""},
    {0x0290, R"(\textrtailz )", T, "tipa", ""},
    {0x0291, R"(\textctz )", T, "tipa", ""},
    {0x0293, R"(\textctyogh )", T, "tipa", ""},
    {0x0294, R"(\textglotstop )", T, "tipa", ""},
    {0x0295, R"(\textrevglotstop )", T, "tipa", ""},
    {0x0296, R"(\textinvglotstop )", T, "tipa", ""},
    {0x0297, R"(\textstretchc )", T, "tipa", ""},
    {0x0298, R"(\textbullseye )", T, "tipa", ""},
    {0x0299, R"(\textscb )", T, "tipa", ""},
    {0x029A, R"(\textcloseepsilon )", T, "tipa", ""},
    {0x029B, R"(\texthtscg )", T, "tipa", ""},
    {0x029C, R"(\textsch )", T, "tipa", ""},
    {0x029D, R"(\textctj )", T, "tipa", ""},
    {0x029E, R"(\textturnk )", T, "tipa", ""},
    {0x029F, R"(\textscl )", T, "tipa", ""},
    {0x02A0, R"(\texthtq )", T, "tipa", ""},
    {0x02A1, R"(\textbarglotstop )", T, "tipa", ""},
    {0x02A2, R"(\textbarrevglotstop )", T, "tipa", ""},
    {0x02A3, R"(\textdzlig )", T, "tipa", ""},
    {0x02A4, R"(\textdyoghlig )", T, "tipa", ""},
    {0x02A5, R"(\textdctzlig )", T, "tipa", ""},
    {0x02A6, R"(\texttslig )", T, "tipa", ""},
    {0x02A8, R"(\texttctclig )", T, "tipa", ""},
    {0x02BB, R"(\textquoteleft )", T, "", ""},
    {0x02BC, R"(\textquoteright )", T, "", ""},
    {0x02C8, R"(\textprimstress )", T, "tipa", ""},
    {0x02CC, R"(\textsecstress )", T, "tipa", ""},
    {0x02D0, R"(\textlengthmark )", T, "tipa", ""},
    {0x02D1, R"(\texthalflength )", T, "tipa", ""},
    {0x2011, R"(\mbox{-})", T, "", ""},
    {0x2045, R"(\textlquill )", T, "", ""},
    {0x2046, R"(\textrquill )", T, "", ""},
    {0x20B2, R"(\textguarani )", T, "", ""},
    {0x2132, R"(\Finv )", M, "", ""},
    {0x2136, R"(\beth )", M, "", ""},
    {0x2137, R"(\gimel )", M, "", ""},
    {0x2138, R"(\daleth )", M, "", ""},
    {0x2141, R"(\Game )", M, "", ""},
    {0x21BA, R"(\circlearrowleft )", M, "", ""},
    {0x21BB, R"(\circlearrowright )", M, "", ""},
    {0x2201, R"(\complement )", M, "", ""},
    {0x2204, R"(\nexists )", M, "", ""},
    {0x2205, R"(\emptyset )", M, "", ""},
    {0x220C, R"(\not\ni )", M, "", ""},
    {0x220E, R"(\blacksquare )", M, "", ""},
    {0x2214, R"(\dotplus )", M, "", ""},
    {0x2216, R"(\smallsetminus )", M, "", ""},
    {0x2221, R"(\measuredangle )", M, "", ""},
    {0x2222, R"(\sphericalangle )", M, "", ""},
    {0x2224, R"(\nmid )", M, "", ""},
    {0x2226, R"(\nparallel )", M, "", ""},
    {0x222C, R"(\iint )", M, "", ""},
    {0x222D, R"(\iiint )", M, "", ""},
    {0x2234, R"(\therefore )", M, "", ""},
    {0x2235, R"(\because )", M, "", ""},
    {0x223D, R"(\backsim )", M, "", ""},
    {0x2241, R"(\nsim )", M, "", ""},
    {0x2242, R"(\eqsim )", M, "", ""},
    {0x2244, R"(\not\simeq )", M, "", ""},
    {0x2247, R"(\ncong )", M, "", ""},
    {0x2249, R"(\not\approx )", M, "", ""},
    {0x224A, R"(\approxeq )", M, "", ""},
    {0x224E, R"(\Bumpeq )", M, "", ""},
    {0x224F, R"(\bumpeq )", M, "", ""},
    {0x2251, R"(\doteqdot )", M, "", ""},
    {0x2252, R"(\fallingdotseq )", M, "", ""},
    {0x2253, R"(\risingdotseq )", M, "", ""},
    {0x2256, R"(\eqcirc )", M, "", ""},
    {0x2257, R"(\circeq )", M, "", ""},
    {0x225C, R"(\triangleq )", M, "", ""},
    {0x2262, R"(\not\equiv )", M, "", ""},
    {0x2266, R"(\leqq )", M, "", ""},
    {0x2267, R"(\geqq )", M, "", ""},
    {0x2268, R"(\lneqq )", M, "", ""},
    {0x2269, R"(\gneqq )", M, "", ""},
    {0x226C, R"(\between )", M, "", ""},
    {0x226E, R"(\nless )", M, "", ""},
    {0x226F, R"(\ngtr )", M, "", ""},
    {0x2270, R"(\nleq )", M, "", ""},
    {0x2271, R"(\ngeq )", M, "", ""},
    {0x2272, R"(\lesssim )", M, "", ""},
    {0x2273, R"(\gtrsim )", M, "", ""},
    {0x2276, R"(\lessgtr )", M, "", ""},
    {0x2277, R"(\gtrless )", M, "", ""},
    {0x227C, R"(\preccurlyeq )", M, "", ""},
    {0x227D, R"(\succcurlyeq )", M, "", ""},
    {0x227E, R"(\precsim )", M, "", ""},
    {0x227F, R"(\succsim )", M, "", ""},
    {0x2280, R"(\nprec )", M, "", ""},
    {0x2281, R"(\nsucc )", M, "", ""},
    {0x2284, R"(\not\subset )", M, "", ""},
    {0x2285, R"(\not\supset )", M, "", ""},
    {0x2288, R"(\nsubseteq )", M, "", ""},
    {0x2289, R"(\nsupseteq )", M, "", ""},
    {0x228A, R"(\subsetneq )", M, "", ""},
    {0x228B, R"(\supsetneq )", M, "", ""},
    {0x228F, R"(\sqsubset )", M, "", ""},
    {0x2290, R"(\sqsupset )", M, "", ""},
    {0x229A, R"(\circledcirc )", M, "", ""},
    {0x229B, R"(\circledast )", M, "", ""},
    {0x229D, R"(\circleddash )", M, "", ""},
    {0x229E, R"(\boxplus )", M, "", ""},
    {0x229F, R"(\boxminus )", M, "", ""},
    {0x22A0, R"(\boxtimes )", M, "", ""},
    {0x22A1, R"(\boxdot )", M, "", ""},
    {0x22A3, R"(\dashv )", M, "", ""},
    {0x22A8, R"(\vDash )", M, "", ""},
    {0x22A9, R"(\Vdash )", M, "", ""},
    {0x22AA, R"(\Vvdash )", M, "", ""},
    {0x22AC, R"(\nvdash )", M, "", ""},
    {0x22AD, R"(\nvDash )", M, "", ""},
    {0x22AE, R"(\nVdash )", M, "", ""},
    {0x22AF, R"(\nVDash )", M, "", ""},
    {0x22B2, R"(\vartriangleleft )", M, "", ""},
    {0x22B3, R"(\vartriangleright )", M, "", ""},
    {0x22B4, R"(\trianglelefteq )", M, "", ""},
    {0x22B5, R"(\trianglerighteq )", M, "", ""},
    {0x22B8, R"(\multimap )", M, "", ""},
    {0x22BA, R"(\intercal )", M, "", ""},
    {0x22BB, R"(\veebar )", M, "", ""},
    {0x22BC, R"(\barwedge )", M, "", ""},
    {0x22C7, R"(\divideontimes )", M, "", ""},
    {0x22C9, R"(\ltimes )", M, "", ""},
    {0x22CA, R"(\rtimes )", M, "", ""},
    {0x22CB, R"(\leftthreetimes )", M, "", ""},
    {0x22CC, R"(\rightthreetimes )", M, "", ""},
    {0x22CE, R"(\curlyvee )", M, "", ""},
    {0x22CF, R"(\curlywedge )", M, "", ""},
    {0x22D0, R"(\Subset )", M, "", ""},
    {0x22D1, R"(\Supset )", M, "", ""},
    {0x22D2, R"(\Cap )", M, "", ""},
    {0x22D3, R"(\Cup )", M, "", ""},
    {0x22D4, R"(\pitchfork )", M, "", ""},
    {0x22D6, R"(\lessdot )", M, "", ""},
    {0x22D7, R"(\gtrdot )", M, "", ""},
    {0x22D8, R"(\lll )", M, "", ""},
    {0x22D9, R"(\ggg )", M, "", ""},
    {0x22DA, R"(\lesseqgtr )", M, "", ""},
    {0x22DB, R"(\gtreqless )", M, "", ""},
    {0x22DE, R"(\curlyeqprec )", M, "", ""},
    {0x22DF, R"(\curlyeqsucc )", M, "", ""},
    {0x22E6, R"(\lnsim )", M, "", ""},
    {0x22E7, R"(\gnsim )", M, "", ""},
    {0x22E8, R"(\precnsim )", M, "", ""},
    {0x22E9, R"(\succnsim )", M, "", ""},
    {0x22EA, R"(\ntriangleleft )", M, "", ""},
    {0x22EB, R"(\ntriangleright )", M, "", ""},
    {0x22EC, R"(\ntrianglelefteq )", M, "", ""},
    {0x22ED, R"(\ntrianglerighteq )", M, "", ""},
    {0x231C, R"(\ulcorner )", M, "", ""},
    {0x231D, R"(\urcorner )", M, "", ""},
    {0x231E, R"(\llcorner )", M, "", ""},
    {0x231F, R"(\lrcorner )", M, "", ""},
    {0x2500, R"(\textSFx )", T, "pmboxdraw", ""},
    {0x2502, R"(\textSFxi )", T, "pmboxdraw", ""},
    {0x250C, R"(\textSFi )", T, "pmboxdraw", ""},
    {0x2510, R"(\textSFiii )", T, "pmboxdraw", ""},
    {0x2514, R"(\textSFii )", T, "pmboxdraw", ""},
    {0x2518, R"(\textSFiv )", T, "pmboxdraw", ""},
    {0x251C, R"(\textSFviii )", T, "pmboxdraw", ""},
    {0x2524, R"(\textSFix )", T, "pmboxdraw", ""},
    {0x252C, R"(\textSFvi )", T, "pmboxdraw", ""},
    {0x2534, R"(\textSFvii )", T, "pmboxdraw", ""},
    {0x253C, R"(\textSFv )", T, "pmboxdraw", ""},
    {0x2550, R"(\textSFxliii )", T, "pmboxdraw", ""},
    {0x2551, R"(\textSFxxiv )", T, "pmboxdraw", ""},
    {0x2552, R"(\textSFli )", T, "pmboxdraw", ""},
    {0x2553, R"(\textSFlii )", T, "pmboxdraw", ""},
    {0x2554, R"(\textSFxxxix )", T, "pmboxdraw", ""},
    {0x2555, R"(\textSFxxii )", T, "pmboxdraw", ""},
    {0x2556, R"(\textSFxxi )", T, "pmboxdraw", ""},
    {0x2557, R"(\textSFxxv )", T, "pmboxdraw", ""},
    {0x2558, R"(\textSFl )", T, "pmboxdraw", ""},
    {0x2559, R"(\textSFxlix )", T, "pmboxdraw", ""},
    {0x255A, R"(\textSFxxxviii )", T, "pmboxdraw", ""},
    {0x255B, R"(\textSFxxviii )", T, "pmboxdraw", ""},
    {0x255C, R"(\textSFxxvii )", T, "pmboxdraw", ""},
    {0x255D, R"(\textSFxxvi )", T, "pmboxdraw", ""},
    {0x255E, R"(\textSFxxxvi )", T, "pmboxdraw", ""},
    {0x255F, R"(\textSFxxxvii )", T, "pmboxdraw", ""},
    {0x2560, R"(\textSFxlii )", T, "pmboxdraw", ""},
    {0x2561, R"(\textSFxix )", T, "pmboxdraw", ""},
    {0x2562, R"(\textSFxx )", T, "pmboxdraw", ""},
    {0x2563, R"(\textSFxxiii )", T, "pmboxdraw", ""},
    {0x2564, R"(\textSFxlvii )", T, "pmboxdraw", ""},
    {0x2565, R"(\textSFxlviii )", T, "pmboxdraw", ""},
    {0x2566, R"(\textSFxli )", T, "pmboxdraw", ""},
    {0x2567, R"(\textSFxlv )", T, "pmboxdraw", ""},
    {0x2568, R"(\textSFxlvi )", T, "pmboxdraw", ""},
    {0x2569, R"(\textSFxl )", T, "pmboxdraw", ""},
    {0x256A, R"(\textSFliv )", T, "pmboxdraw", ""},
    {0x256B, R"(\textSFliii )", T, "pmboxdraw", ""},
    {0x256C, R"(\textSFxliv )", T, "pmboxdraw", ""},
    {0x2580, R"(\textupblock )", T, "pmboxdraw", ""},
    {0x2584, R"(\textdnblock )", T, "pmboxdraw", ""},
    {0x2588, R"(\textblock )", T, "pmboxdraw", ""},
    {0x258C, R"(\textlfblock )", T, "pmboxdraw", ""},
    {0x2590, R"(\textrtblock )", T, "pmboxdraw", ""},
    {0x2591, R"(\textltshade )", T, "pmboxdraw", ""},
    {0x2592, R"(\textshade )", T, "pmboxdraw", ""},
    {0x2593, R"(\textdkshade )", T, "pmboxdraw", ""},
    {0x25A0, R"(\ding{110})", T, "pifont", ""},
    {0x25B2, R"(\ding{115})", T, "pifont", ""},
    {0x25BC, R"(\ding{116})", T, "pifont", ""},
    {0x25C6, R"(\ding{117})", T, "pifont", ""},
    {0x25CA, R"(\lozenge )", M, "", ""},
    {0x25CF, R"(\ding{108})", T, "pifont", ""},
    {0x2605, R"(\ding{72})", T, "pifont", ""},
    {0x260E, R"(\ding{37})", T, "pifont", ""},
    {0x261B, R"(\ding{42})", T, "pifont", ""},
    {0x261E, R"(\ding{43})", T, "pifont", ""},
    {0x2665, R"(\ding{170})", T, "pifont", ""},
    {0x2666, R"(\ding{169})", T, "pifont", ""},
    {0x2702, R"(\ding{34})", T, "pifont", ""},
    {0x2708, R"(\ding{40})", T, "pifont", ""},
    {0x2709, R"(\ding{41})", T, "pifont", ""},
    {0x270E, R"(\ding{46})", T, "pifont", ""},
    {0x2713, R"(\ding{51})", T, "pifont", ""},
    {0x2714, R"(\ding{52})", T, "pifont", ""},
    {0x2717, R"(\ding{55})", T, "pifont", ""},
    {0x2718, R"(\ding{56})", T, "pifont", ""},
    {0x2720, R"(\maltese )", T, "", ""},
    {0x2726, R"(\ding{70})", T, "pifont", ""},
    {0x2727, R"(\ding{71})", T, "pifont", ""},
    {0x272A, R"(\ding{74})", T, "pifont", ""},
    {0x274D, R"(\ding{109})", T, "pifont", ""},
    {0x2756, R"(\ding{118})", T, "pifont", ""},
    {0x2764, R"(\ding{164})", T, "pifont", ""},
    {0x2776, R"(\ding{182})", T, "pifont", ""},
    {0x2777, R"(\ding{183})", T, "pifont", ""},
    {0x2778, R"(\ding{184})", T, "pifont", ""},
    {0x2779, R"(\ding{185})", T, "pifont", ""},
    {0x277A, R"(\ding{186})", T, "pifont", ""},
    {0x277B, R"(\ding{187})", T, "pifont", ""},
    {0x277C, R"(\ding{188})", T, "pifont", ""},
    {0x277D, R"(\ding{189})", T, "pifont", ""},
    {0x277E, R"(\ding{190})", T, "pifont", ""},
    {0x277F, R"(\ding{191})", T, "pifont", ""},
    {0x2794, R"(\ding{212})", T, "pifont", ""},
    {0x279C, R"(\ding{220})", T, "pifont", ""},
    {0x27A4, R"(\ding{228})", T, "pifont", ""},
    {0x27E6, R"(\textlbrackdbl )", T, "", ""},
    {0x27E7, R"(\textrbrackdbl )", T, "", ""},
    {0x29EB, R"(\blacklozenge )", M, "", ""},
    {0x2A7D, R"(\leqslant )", M, "", ""},
    {0x2A7E, R"(\geqslant )", M, "", ""},
    {0x2A85, R"(\lessapprox )", M, "", ""},
    {0x2A86, R"(\gtrapprox )", M, "", ""},
    {0x2A87, R"(\lneq )", M, "", ""},
    {0x2A88, R"(\gneq )", M, "", ""},
    {0x2A89, R"(\lnapprox )", M, "", ""},
    {0x2A8A, R"(\gnapprox )", M, "", ""},
    {0x2A8B, R"(\lesseqqgtr )", M, "", ""},
    {0x2A8C, R"(\gtreqqless )", M, "", ""},
    {0x2A95, R"(\eqslantless )", M, "", ""},
    {0x2A96, R"(\eqslantgtr )", M, "", ""},
    {0x2AB5, R"(\precneqq )", M, "", ""},
    {0x2AB6, R"(\succneqq )", M, "", ""},
    {0x2AB7, R"(\precapprox )", M, "", ""},
    {0x2AB8, R"(\succapprox )", M, "", ""},
    {0x2AB9, R"(\precnapprox )", M, "", ""},
    {0x2ABA, R"(\succnapprox )", M, "", ""},
    {0x2AC5, R"(\subseteqq )", M, "", ""},
    {0x2AC6, R"(\supseteqq )", M, "", ""},
    {0x2ACB, R"(\subsetneqq )", M, "", ""},
    {0x2ACC, R"(\supsetneqq )", M, "", ""},
    {0x1F12F, R"(\textcopyleft )", T, "", ""},
};
}  // namespace latex_extra_data

using latex_extra_data::latex_extra_rows;

// Follows the array by itself when rows are added or removed. The cast to a signed int matters for
// the search, whose upper bound can fall to -1; with an unsigned type it would wrap to a huge
// index instead.
constexpr int LATEX_EXTRA_SIZE =
    static_cast<int>(sizeof(latex_extra_rows) / sizeof(latex_extra_rows[0]));

namespace latex_extra_detail {
// Compares each key with the one before it, which is enough to prove the order of the whole array.
constexpr bool strictly_ascending() {
  // Starts at 1 because the body reads row i - 1.
  for (int i = 1; i < LATEX_EXTRA_SIZE; ++i) {
    // Equality fails as well as a drop, so this also rules out duplicates: 0x0218 then 0x0219
    // passes, while 0x0219 followed by 0x0219 or by 0x0218 returns false.
    if (latex_extra_rows[i - 1].code >= latex_extra_rows[i].code) return false;
  }
  return true;
}
// Looks up each extra key in the main table and wants a miss every time. This works inside a
// static_assert because find_latex can itself be evaluated at compile time.
constexpr bool disjoint_from_table() {
  for (int i = 0; i < LATEX_EXTRA_SIZE; ++i) {
    if (find_latex(latex_extra_rows[i].code) != LATEX_NOT_FOUND) return false;
  }
  return true;
}
// Guards the string fields, so that code reading a row can use all three pointers without a null
// test. It does not check that a command exists or suits its mode.
constexpr bool fields_set() {
  for (int i = 0; i < LATEX_EXTRA_SIZE; ++i) {
    const LatexExtraRow& r = latex_extra_rows[i];
    // The null test on the text must come before the read of its first character, since reading
    // through a null pointer is not allowed in a constant expression and would break the build
    // without the message below. Package and encoding are tested for null only, because an empty
    // string there is a valid value meaning none.
    if (r.text == nullptr || r.text[0] == '\0' || r.package == nullptr || r.encoding == nullptr) {
      return false;
    }
  }
  return true;
}
}  // namespace latex_extra_detail

// Without this, a row put in the wrong place would still compile, and the binary search could then
// miss keys that are present, depending on which rows it happens to probe.
static_assert(latex_extra_detail::strictly_ascending(),
              "extra rows must be in strictly ascending key order");
// A key held by both lists would leave its extra row unused, since the converter asks here only
// after the table has missed. When the table gains a character listed here, the extra row has to
// go in the same change.
static_assert(latex_extra_detail::disjoint_from_table(),
              "an extra row repeats a key of the table");
// An empty text would make a found character vanish from the output, which looks the same as a
// successful conversion.
static_assert(latex_extra_detail::fields_set(), "an extra row has an empty text or a null field");

// Index of the extra row whose key equals `code`, or LATEX_NOT_FOUND.
constexpr int find_latex_extra(std::uint32_t code) noexcept {
  // Both bounds are inclusive: if the code is present, its row lies between low and high.
  int low = 0;
  int high = LATEX_EXTRA_SIZE - 1;
  while (low <= high) {
    // Inside the loop 0 <= low <= high, so the sum is never negative and the shift is a plain
    // halving that rounds down: bounds 4 and 7 give 5. The sum stays below twice the row count,
    // far from overflowing an int.
    const int middle = (low + high) >> 1;
    const std::uint32_t key = latex_extra_rows[middle].code;
    // Keys are unique, so the first match is the only one and the search can stop early.
    if (code == key) return middle;
    if (code > key) {
      // The probed row is left out of the next range, here and in the other branch. That makes the
      // range shrink on every pass; with low and high both 5, setting low to middle would repeat
      // the same probe for ever.
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  // Reached once the bounds have crossed. For 0x0263, which falls between the neighbouring keys
  // 0x0262 and 0x0264, they close in on that gap and pass each other. A code below 0x018F drives
  // high to -1, and one above 0x1F12F drives low to LATEX_EXTRA_SIZE; neither is used as an index,
  // because the loop condition fails first. Callers must test for this result before indexing the
  // array.
  return LATEX_NOT_FOUND;
}

#endif
