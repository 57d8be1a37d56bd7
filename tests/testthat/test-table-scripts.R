# Rows of the scripts from Armenian to Greek Extended: the texts that are
# fixed byte for byte, and exactly which code points of each block have a row.

test_that("fixed texts of the scripts come back byte for byte", {
  local_utf8_ctype()
  cases <- c(
    "05D0" = r"(\HebAlef )",
    "05B1" = r"(\HebHatafSegol )",
    "05DA" = r"(\hebfinalkaf )",
    "05DD" = r"(\hebfinalmem )",
    "05DF" = r"(\hebfinalnun )",
    "05E3" = r"(\hebfinalpe )",
    "05E5" = r"(\hebfinaltsadi )",
    "0591" = r"(\hebetnahta )",
    "0594" = r"(\hebzaqefqatan )",
    "05AF" = r"(\hebmasoracircle )",
    "05BA" = r"(\hebvavholamhaser )",
    "05BC" = r"(\hebdagesh )",
    "05BE" = r"(\hebmaqaf )",
    "05C3" = r"(\hebsofpasuq )",
    "05F0" = r"(\hebdoublevav )",
    "05F4" = r"(\hebgershayim )",
    "05A2" = r"(\hebyerahbenyomo )",
    "05AA" = r"(\hebyerahbenyomo )",
    "060C" = r"(,)",
    "061B" = r"(;)",
    "061F" = r"(?)",
    "0627" = r"(\alef )",
    "062D" = r"(\Haa )",
    "064E" = r"(\fatha )",
    "0660" = r"(0)",
    "0663" = r"(3)",
    "067E" = r"(\peh )",
    "0686" = r"(\tcheh )",
    "0698" = r"(\jeh )",
    "06A9" = r"(\farsikaf )",
    "06AF" = r"(\gaf )",
    "06CC" = r"(\farsiya )",
    "06F0" = r"(0)",
    "06F3" = r"(3)",
    "0E01" = r"(\thaiKoKai )",
    "0E11" = r"(\thaiThoNangmontho )",
    "0E2D" = r"(\thaiOAng )",
    "0E31" = r"(\thaiMaiHanakat )",
    "0E3F" = r"(\textbaht )",
    "0E44" = r"(\thaiSaraAiMaimalai )",
    "0E50" = r"(\thaizero )",
    "0E59" = r"(\thainine )",
    "0E5B" = r"(\thaiKhomut )",
    "10A0" = r"(\GEOA )",
    "10A7" = r"(\GEOTH )",
    "10BD" = r"(\GEOTCH )",
    "10D0" = r"(\geoa )",
    "10D7" = r"(\geoth )",
    "10ED" = r"(\geotch )",
    "10F0" = r"(\geoh )",
    "10F1" = r"(\geohe )",
    "10F2" = r"(\geoiot )",
    "10F3" = r"(\geowe )",
    "10F4" = r"(\geohar )",
    "1E02" = r"(\.B)",
    "1E10" = r"(\c{D})",
    "1E48" = r"(\b{N})",
    "1E62" = r"(\d{S})",
    "1E7C" = r"(\~V)",
    "1E80" = r"(\`W)",
    "1E98" = r"(\r{w})",
    "1EA0" = r"(\d{A})",
    "1EA2" = r"(\h{A})",
    "1EA4" = r"(\'\ACIRCUMFLEX )",
    "1EA9" = r"(\h\acircumflex )",
    "1EAD" = r"(\d\acircumflex )",
    "1EB5" = r"(\~\abreve )",
    "1EB7" = r"(\d\abreve )",
    "1EBC" = r"(\~{E})",
    "1EBD" = r"(\~{e})",
    "1EC6" = r"(\d\ECIRCUMFLEX )",
    "1ED3" = r"(\`\ocircumflex )",
    "1EDA" = r"(\'\OHORN )",
    "1EF1" = r"(\d\uhorn )",
    "1EF8" = r"(\~Y)",
    "1F00" = r"(\>\textalpha )",
    "1F01" = r"(\<\textalpha )",
    "1F02" = r"(\>`\textalpha )",
    "1F04" = r"(\>'\textalpha )",
    "1F05" = r"(\<'\textalpha )",
    "1F06" = r"(\>~\textalpha )",
    "1F07" = r"(\<\~\textalpha )",
    "1F0F" = r"(\<\~\textAlpha )",
    "1F70" = r"(\`\textalpha )",
    "1F71" = r"(\'\textalpha )",
    "1F80" = r"(\>\textalpha|)",
    "1F87" = r"(\<\~\textalpha|)",
    "1F88" = r"(\>\textAlpha|)",
    "1FB0" = r"(\u\textalpha )",
    "1FB1" = r"(\=\textalpha )",
    "1FB3" = r"(\textalpha|)",
    "1FB6" = r"(\~\textalpha )",
    "1FB7" = r"(\~\textalpha|)",
    "1FBB" = r"(\'\textAlpha )",
    "1FBC" = r"(\textAlpha|)",
    "1FBD" = r"(\>\textcompwordmark )",
    "1FBE" = r"(\textcompwordmark\Prosgegrammeni )",
    "1FBF" = r"(\>\textcompwordmark )",
    "1FC0" = r"(\~\textcompwordmark )",
    "1FC1" = r"(\"\~\textcompwordmark )",
    "1FCF" = r"(\>~\textcompwordmark )",
    "1FD3" = r"(\"'\textiota )",
    "1FD7" = r"(\"\~\textiota )",
    "1FDF" = r"(\<\~\textcompwordmark )",
    "1FE2" = r"(\"`\textupsilon )",
    "1FE3" = r"(\"'\textupsilon )",
    "1FE4" = r"(\>r)",
    "1FE5" = r"(\<r)",
    "1FEC" = r"(\<\textRho )",
    "1FEE" = r"(\"'\textcompwordmark )",
    "1FEF" = r"(\`\textcompwordmark )",
    "1FFD" = r"(\'\textcompwordmark )",
    "1FFE" = r"(\<\textcompwordmark )"
  )
  codes <- strtoi(names(cases), 16L)
  got <- vapply(codes, function(code) inkmorph(intToUtf8(code)), "")
  expect_identical(setNames(got, names(cases)), cases)
})

test_that("each script block has a row for exactly its keys", {
  local_utf8_ctype()
  blocks <- list(
    Armenian = list(83, code_points("0531-0556", "055A-055E", "0561-0586", "0589-058A")),
    Hebrew = list(83, code_points("0591-05C3", "05D0-05EA", "05F0-05F4")),
    Arabic = list(76, code_points(
      "060C", "061B", "061F", "0621-063A", "0640-0652", "0660-066A", "067E",
      "0686", "0698", "06A9", "06AF", "06CC", "06D5", "06F0-06F9"
    )),
    Thai = list(87, code_points("0E01-0E3A", "0E3F-0E5B")),
    Georgian = list(83, code_points("10A0-10C5", "10D0-10F4", "10F6-10FD")),
    `Latin Extended Additional` = list(142, code_points(
      "1E02-1E03", "1E0A-1E0B", "1E10-1E11", "1E1E-1E23", "1E28-1E29",
      "1E30-1E31", "1E3E-1E41", "1E44-1E45", "1E48-1E49", "1E54-1E59",
      "1E60-1E63", "1E6A-1E6B", "1E7C-1E7D", "1E80-1E83", "1E86-1E87",
      "1E8A-1E8B", "1E8E-1E91", "1E98-1E99", "1EA0-1EF9"
    )),
    `Greek Extended` = list(233, code_points(
      "1F00-1F15", "1F18-1F1D", "1F20-1F45", "1F48-1F4D", "1F50-1F57", "1F59",
      "1F5B", "1F5D", "1F5F-1F7D", "1F80-1FB4", "1FB6-1FC4", "1FC6-1FD3",
      "1FD6-1FDB", "1FDD-1FEF", "1FF2-1FF4", "1FF6-1FFE"
    ))
  )
  for (name in names(blocks)) {
    count <- blocks[[name]][[1]]
    keys <- blocks[[name]][[2]]
    range <- seq.int(min(keys), max(keys))
    found <- range[has_row(range)]
    expect_identical(found, keys, label = paste(name, "keys"))
    expect_length(found, count)
  }
})
