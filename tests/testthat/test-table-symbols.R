# Rows of the symbol blocks, from General Punctuation to Mathematical
# Alphanumeric Symbols: their fixed texts. Which code points have a row is
# recorded once, in fixtures/latex-table.tsv (test-latex-table.R).

# Texts that these blocks fix byte for byte, by hexadecimal code point.
symbol_texts <- c(
  # General Punctuation
  "2007" = r"(\phantom0)", "200B" = r"(\hspace{0pt})", "200C" = r"(\ZWNJ )",
  "2012" = r"(\textthreequartersemdash )", "2013" = r"(\textendash )", "2014" = r"(\textemdash )",
  "2016" = r"(\textbardbl )", "201A" = r"(\quotesinglbase )", "201C" = r"(\textquotedblleft )",
  "201D" = r"(\textquotedblright )", "2020" = r"(\textdagger )", "2021" = r"(\textdaggerdbl )",
  "2022" = r"(\textbullet )", "2030" = r"(\textperthousand )", "2031" = r"(\textpertenthousand )",
  "2032" = r"(\prime )", "2039" = r"(\guilsinglleft )", "203A" = r"(\guilsinglright )",
  "203B" = r"(\textreferencemark )", "203D" = r"(\textinterrobang )",
  "2044" = r"(\textfractionsolidus )", "204E" = r"(\textasteriskcentered )",
  "2052" = r"(\textdiscount )",
  # Currency Symbols
  "20A1" = r"(\textcolonmonetary )", "20A4" = r"(\textlira )", "20A6" = r"(\textnaira )",
  "20A9" = r"(\textwon )", "20AA" = r"(\hebnewsheqel )", "20AB" = r"(\textdong )",
  "20AC" = r"(\texteuro )", "20B1" = r"(\textpeso )",
  # Combining Diacritical Marks for Symbols
  "20D6" = r"(\LVec )", "20D7" = r"(\vec )", "20D8" = r"(\textopenbullet )",
  "20D9" = r"(\textopenbullet )", "20DA" = r"(\textopenbullet )",
  # Letterlike Symbols
  "2103" = r"(\textcelsius )", "210B" = r"(\mathcal{H})", "2111" = r"(\Im )",
  "2112" = r"(\mathcal{L})", "2113" = r"(\ell )", "2116" = r"(\textnumero )",
  "2117" = r"(\textcircledP )", "211B" = r"(\mathcal{R})", "211C" = r"(\Re )",
  "211E" = r"(\textrecipe )", "2120" = r"(\textservicemark )", "2122" = r"(\texttrademark )",
  "2126" = r"(\textohm )", "2127" = r"(\textmho )", "212B" = r"(\r{A})",
  "212C" = r"(\mathcal{B})", "212E" = r"(\textestimated )", "2130" = r"(\mathcal{E})",
  "2131" = r"(\mathcal{F})", "2133" = r"(\mathcal{M})", "2135" = r"(\aleph )",
  # Arrows
  "2190" = r"(\textleftarrow )", "2191" = r"(\uparrow )", "2192" = r"(\textrightarrow )",
  "2193" = r"(\textdownarrow )", "2194" = r"(\leftrightarrow )", "2195" = r"(\updownarrow )",
  "2197" = r"(\nearrow )", "2198" = r"(\searrow )", "2199" = r"(\swarrow )",
  "21A6" = r"(\mapsto )", "21A9" = r"(\hookleftarrow )", "21AA" = r"(\hookrightarrow )",
  "21BC" = r"(\leftharpoonup )", "21BD" = r"(\leftharpoondown )", "21C0" = r"(\rightharpoonup )",
  "21C1" = r"(\rightharpoondown )", "21CC" = r"(\rightleftharpoons )", "21D0" = r"(\Leftarrow )",
  "21D1" = r"(\Uparrow )", "21D2" = r"(\Rightarrow )", "21D3" = r"(\Downarrow )",
  "21D4" = r"(\Leftrightarrow )", "21D5" = r"(\Updownarrow )",
  # Mathematical Operators
  "2200" = r"(\forall )", "2202" = r"(\partialup )", "2203" = r"(\exists )",
  "2206" = r"(\mathrm{\Delta})", "2207" = r"(\nabla )", "2208" = r"(\in )", "2209" = r"(\notin )",
  "2211" = r"(\sum )", "2215" = r"(\slash )", "221A" = r"(\sqrt )", "221B" = r"(\sqrt[3])",
  "221C" = r"(\sqrt[4])", "221E" = r"(\infty )", "222B" = r"(\int )", "2236" = r"(\colon )",
  "2237" = r"(\Proportion )", "2248" = r"(\approx )", "2260" = r"(\neq )", "2261" = r"(\equiv )",
  "2286" = r"(\subseteq )", "2295" = r"(\oplus )", "22A2" = r"(\vdash )", "22A6" = r"(\vdash )",
  "22C0" = r"(\bigwedge )", "22C5" = r"(\cdot )", "22EF" = r"(\cdots )", "22FF" = r"(\mathsf{E})",
  # Miscellaneous Technical
  "2308" = r"(\lceil )", "2309" = r"(\rceil )", "2322" = r"(\frown )", "2323" = r"(\smile )",
  "2329" = r"(\textlangle )", "232A" = r"(\textrangle )", "23DE" = r"(\overbrace )",
  "23DF" = r"(\underbrace )",
  # Control Pictures
  "2422" = r"(\textblank )", "2423" = r"(\textvisiblespace )",
  # Geometric Shapes
  "25B3" = r"(\bigtriangleup )", "25B9" = r"(\smalltriangleright )",
  "25BD" = r"(\bigtriangledown )", "25C3" = r"(\smalltriangleleft )",
  "25E6" = r"(\textopenbullet )", "25EF" = r"(\textbigcircle )",
  # Miscellaneous Symbols
  "2660" = r"(\spadesuit )", "2661" = r"(\heartsuit )", "2662" = r"(\diamondsuit )",
  "2663" = r"(\clubsuit )", "266A" = r"(\textmusicalnote )", "266E" = r"(\natural )",
  "266F" = r"(\sharp )", "26AD" = r"(\textmarried )", "26AE" = r"(\textdivorced )",
  # Miscellaneous Mathematical Symbols-A
  "27C2" = r"(\perp )", "27E8" = r"(\langle )", "27E9" = r"(\rangle )", "27EE" = r"(\lgroup )",
  "27EF" = r"(\rgroup )",
  # Supplemental Arrows-A
  "27F5" = r"(\longleftarrow )", "27F6" = r"(\longrightarrow )",
  "27F7" = r"(\longleftrightarrow )", "27F8" = r"(\Longleftarrow )",
  "27F9" = r"(\Longrightarrow )", "27FA" = r"(\Longleftrightarrow )", "27FC" = r"(\longmapsto )",
  # Supplemental Mathematical Operators
  "2A00" = r"(\bigodot )", "2A01" = r"(\bigoplus )", "2A02" = r"(\bigotimes )",
  "2A04" = r"(\biguplus )", "2A06" = r"(\bigsqcup )", "2A2F" = r"(\times )",
  "2A3F" = r"(\amalg )", "2A74" = r"(\Coloneqq )", "2A75" = r"(\Equal )", "2A76" = r"(\Same )",
  "2AAF" = r"(\preceq )", "2AB0" = r"(\succeq )",
  # Georgian Supplement
  "2D00" = r"(\geoA )", "2D07" = r"(\geoTH )", "2D1D" = r"(\geoTCH )", "2D21" = r"(\geoHE )",
  "2D25" = r"(\geoHOE )", "2D26" = r"(\geoFI )",
  # Supplemental Punctuation
  "2E18" = r"(\textinterrobangdown )", "2E3A" = r"(---{}---)", "2E3B" = r"(---{}---{}---)",
  # CJK Symbols and Punctuation
  "3008" = r"(\langle )", "3009" = r"(\rangle )",
  # Private Use Area
  "F342" = r"(\textleaf )",
  # Alphabetic Presentation Forms
  "FB1D" = r"(\hebyodhiriq )", "FB1E" = r"(\hebvarika )", "FB1F" = r"(\hebdoubleyodpatah )",
  "FB20" = r"(\hebalterayin )", "FB29" = r"(\hebplus )", "FB2A" = r"(\HebShinWithDot )",
  "FB2B" = r"(\HebSinWithDot )", "FB2C" = r"(\HebShinDageshDot )",
  "FB2D" = r"(\HebSinDageshDot )", "FB2E" = r"(\hebalefpatah )", "FB2F" = r"(\hebalefqamats )",
  "FB30" = r"(\HebAlefMapiq )", "FB31" = r"(\HebBetDagesh )", "FB34" = r"(\HebHeMapiq )",
  "FB37" = r"(\HebKhetDagesh )", "FB3A" = r"(\hebfinalkafdagesh )",
  "FB3D" = r"(\hebfinalmemdagesh )", "FB3F" = r"(\hebfinalnundagesh )",
  "FB45" = r"(\hebfinaltsadidagesh )", "FB4B" = r"(\hebfullholam )", "FB4C" = r"(\HebBetRafe )",
  "FB4F" = r"(\HebAlefLamed )",
  # Ancient Greek Numbers
  "10144" = r"(\PiDelta )", "10145" = r"(\PiEta )", "10146" = r"(\PiChi )", "10147" = r"(\PiMu )",
  # Mathematical Alphanumeric Symbols
  "1D400" = r"(\mathbf{A})", "1D433" = r"(\mathbf{z})", "1D434" = r"(\mathit{A})",
  "1D467" = r"(\mathit{z})", "1D49C" = r"(\mathcal{A})", "1D4B5" = r"(\mathcal{Z})",
  "1D5A0" = r"(\mathsf{A})", "1D5CA" = r"(\mathsf{q})"
)

# Code points above U+FFFF reach the table only where wchar_t holds a whole
# code point; with R's 16-bit wchar_t on Windows they arrive as surrogates.
astral_rows_reachable <- .Platform$OS.type != "windows"

test_that("symbol rows give their fixed texts byte for byte", {
  local_utf8_ctype()
  codes <- strtoi(names(symbol_texts), 16L)
  expected <- symbol_texts[codes <= 0xFFFF | astral_rows_reachable]
  got <- vapply(strtoi(names(expected), 16L), function(code) inkmorph(intToUtf8(code)), "")
  names(got) <- names(expected)
  expect_identical(got, expected)
})
