# Rows of the blocks from Latin-1 Supplement to Cyrillic: the texts that are
# fixed byte for byte, and the Greek letters with tonos that share their text
# with the Greek Extended letters with oxia. Which code points have a row is
# recorded once, in fixtures/latex-table.tsv (test-latex-table.R).

convert_code <- function(code) inkmorph(intToUtf8(code))

test_that("fixed texts of the Latin, Greek and Cyrillic blocks come back byte for byte", {
  local_utf8_ctype()
  cases <- c(
  # Latin-1 Supplement
  "00A1" = r"(\textexclamdown{})", "00A3" = r"(\textsterling )", "00B0" = r"(\textdegree )",
  "00B1" = r"(\textpm )", "00B2" = r"(\texttwosuperior )", "00B6" = r"(\textpilcrow )",
  "00BD" = r"(\textonehalf )", "00BF" = r"(\textquestiondown{})", "00C0" = r"(\`A)",
  "00C5" = r"(\AA )", "00C6" = r"(\AE{})", "00C7" = r"(\c{C})", "00D0" = r"(\DH )",
  "00D8" = r"(\O{})", "00DF" = r"(\ss{})", "00E5" = r"(\r{a})", "00E6" = r"(\ae{})",
  "00E7" = r"(\c{c})", "00E9" = r"(\'e)", "00EC" = r"(\`\i )", "00ED" = r"(\'\i )",
  "00EE" = r"(\^i)", "00EF" = r"(\"i)", "00F0" = r"(\dh )", "00F1" = r"(\~n)",
  "00F4" = r"(\^o)", "00F7" = r"(\textdiv )", "00F8" = r"(\o{})", "00FE" = r"(\th )",
  "00FF" = r"(\"y)",
  # Latin Extended-A
  "0100" = r"(\=A)", "0102" = r"(\u{A})", "0104" = r"(\k{A})", "0106" = r"(\'C)",
  "0108" = r"(\^C)", "010A" = r"(\.C)", "010C" = r"(\v{C})", "0110" = r"(\DJ )",
  "0111" = r"(\dj{})", "0122" = r"(\c{G})", "0126" = r"(\B{H})", "0127" = r"(\B{h})",
  "0129" = r"(\~\i )", "012B" = r"(\=\i )", "012D" = r"(\u\i )", "012F" = r"(\k{i})",
  "0131" = r"(\imath )", "0132" = r"(\IJ )", "0133" = r"(\ij )", "0135" = r"(\^\j )",
  "0141" = r"(\L{})", "0142" = r"(\l{})", "014A" = r"(\NG{})", "014B" = r"(\ng )",
  "0150" = r"(\H{O})", "0152" = r"(\OE{})", "0153" = r"(\oe{})", "016E" = r"(\r{U})",
  "0178" = r"(\"Y)", "017E" = r"(\v{z})",
  # Latin Extended-B
  "0181" = r"(\m{B})", "0186" = r"(\m{O})", "0187" = r"(\m{C})", "0188" = r"(\m{c})",
  "0189" = r"(\M{D})", "018E" = r"(\M{E})", "0198" = r"(\m{K})", "01A0" = r"(\OHORN )",
  "01A1" = r"(\ohorn )", "01AE" = r"(\M{T})", "01AF" = r"(\UHORN )", "01B0" = r"(\uhorn )",
  "01CD" = r"(\v{A})", "01DD" = r"(\M{e})", "01EA" = r"(\k{O})", "01F4" = r"(\'G)",
  "01F8" = r"(\`N)", "022E" = r"(\.O)",
  # IPA Extensions
  "0253" = r"(\m{b})", "0254" = r"(\m{o})", "0256" = r"(\M{d})", "0263" = r"(\m{g})",
  "0269" = r"(\m{i})", "0272" = r"(\m{j})", "0288" = r"(\M{t})", "0292" = r"(\m{z})",
  # Spacing Modifier Letters
  "02C6" = r"(\textasciicircum )", "02C7" = r"(\textasciicaron )",
  "02D8" = r"(\textasciibreve )", "02DC" = r"(\textasciitilde )", "02DD" = r"(\textacutedbl )",
  # Combining Diacritical Marks
  "0300" = r"(\grave )", "0301" = r"(\acute )", "0302" = r"(\hat )", "0303" = r"(\tilde )",
  "0304" = r"(\bar )", "0305" = r"(\overline )", "0306" = r"(\breve )", "0307" = r"(\dot )",
  "0308" = r"(\ddot )", "030C" = r"(\check )", "0331" = r"(\underbar )",
  "0332" = r"(\underline )",
  # Greek and Coptic
  "0374" = r"(\anwtonos )", "0375" = r"(\katwtonos )", "037E" = r"(\erotimatiko )",
  "0384" = r"(\'\textcompwordmark )", "0385" = r"(\"'\textcompwordmark )",
  "0386" = r"(\'\textAlpha )", "0387" = r"(\anoteleia )", "0390" = r"(\"'\textiota )",
  "0391" = r"(\textAlpha )", "0398" = r"(\Theta )", "039E" = r"(\Xi )",
  "03A5" = r"(\Upsilon )", "03AA" = r"(\"\textIota )", "03AC" = r"(\'\textalpha )",
  "03B0" = r"(\"'\textupsilon )", "03B1" = r"(\textalpha )", "03BB" = r"(\textlambda )",
  "03C9" = r"(\textomega )", "03CA" = r"(\"\textiota )", "03D8" = r"(\Qoppa )",
  "03D9" = r"(\qoppa )", "03DA" = r"(\Stigma )", "03DB" = r"(\stigma )",
  "03DC" = r"(\Digamma )", "03DF" = r"(\koppa )", "03E0" = r"(\Sampi )", "03E1" = r"(\sampi )",
  # Cyrillic
  "0400" = r"(\`\CYRE )", "0416" = r"(\CYRZH )", "0436" = r"(\cyrzh )", "0462" = r"(\CYRYAT )",
  "046A" = r"(\CYRBYUS )", "0472" = r"(\CYRFITA )", "0474" = r"(\CYRIZH )",
  "048C" = r"(\CYRSEMISFTSN )", "048E" = r"(\CYRRTICK )", "0490" = r"(\CYRGUP )",
  "0492" = r"(\CYRGHCRS )", "0494" = r"(\CYRGHK )", "049A" = r"(\CYRKDSC )",
  "049C" = r"(\CYRKVCRS )", "04A0" = r"(\CYRKBEAK )", "04A4" = r"(\CYRNG )",
  "04A8" = r"(\CYRABHHA )", "04AE" = r"(\CYRY )", "04B0" = r"(\CYRYHCRS )",
  "04B4" = r"(\CYRTETSE )", "04BA" = r"(\CYRSHHA )", "04C1" = r"(\U\CYRZH )",
  "04C3" = r"(\CYRKHK )", "04D0" = r"(\U\CYRA )", "04D2" = r"(\"\CYRA )",
  "04D4" = r"(\CYRAE )", "04D8" = r"(\CYRSCHWA )", "04E2" = r"(\=\CYRI )",
  "04E7" = r"(\"\cyro )", "04E8" = r"(\CYROTLD )", "04F2" = r"(\H\CYRU )",
  "04FA" = r"(\CYRGDSCHCRS )"
  )
  got <- vapply(strtoi(names(cases), 16L), convert_code, "")
  expect_identical(setNames(got, names(cases)), cases)
})

test_that("Greek letters with tonos have the texts of their partners with oxia", {
  local_utf8_ctype()
  tonos <- code_points(
    "03AC", "03AD", "03AE", "03AF", "03CC", "03CD", "03CE", "0386", "0388",
    "0389", "0390", "038A", "03B0", "038E", "0385", "038C", "038F", "0384"
  )
  oxia <- code_points(
    "1F71", "1F73", "1F75", "1F77", "1F79", "1F7B", "1F7D", "1FBB", "1FC9",
    "1FCB", "1FD3", "1FDB", "1FE3", "1FEB", "1FEE", "1FF9", "1FFB", "1FFD"
  )
  texts <- vapply(tonos, convert_code, "")
  expect_identical(texts, vapply(oxia, convert_code, ""))
  expect_identical(texts[tonos == 0x038E], r"(\'\textUpsilon )")
  # Each text is a new vector, not the character handed back.
  expect_false(any(texts == intToUtf8(tonos, multiple = TRUE)))
})
