# The support package inkmorph.sty: where it is installed, and the part of
# it that is generated from the table (tools/make-support-sty.R writes it).

#' Path of the LaTeX support package
#'
#' The package installs `inkmorph.sty`, a LaTeX package for the output of
#' [inkmorph()] under pdfLaTeX. Load it last in the preamble (as the lines
#' from [latex_requirements()] do). It lets the script commands of the table
#' work in running text whatever the current font encoding (and under
#' `\MakeUppercase` and `\MakeLowercase`), defines the table's commands
#' that no TeX Live package defines (such as `\LVec`, `\Equal`,
#' `\Proportion`, the archaic Greek `\Qoppa`), sets Hebrew letters and
#' points in the fonts of TeX Live's cjhebrew, right to left, sets each
#' right-to-left run that the converter marks (`\inkmorphrtl`) right to left
#' with pdfTeX's TeX--XeT, its numbers left to right and each Arabic word in
#' one font so that its letters join, and prints a
#' boxed code point for the characters without a pdfLaTeX font in Debian's
#' TeX Live (Georgian, Armenian, the Hebrew accents): for those scripts use
#' XeLaTeX or LuaLaTeX with a Unicode font. Math `\>` keeps its meaning;
#' the one-letter commands of the script encodings (`\h`, `\m`, `\U`,
#' ...) get their meaning outside their encoding only if the document has
#' not defined them. Under hyperref, the file `inkmorph-pu.def` beside it
#' gives bookmarks and other PDF strings the Unicode characters of the
#' table's commands. It also declares, for pdfLaTeX's UTF-8 input, every
#' character beyond ASCII that [to_latex()] prints, with the text
#' [to_latex()] writes for it, so that UTF-8 typed into the document
#' prints as converted text does (`\\usepackage[notyped]{inkmorph}` leaves
#' UTF-8 input to LaTeX alone).
#'
#' Copy the files next to your document, or add their folder to
#' `TEXINPUTS`; or let [latex_requirements()] (`inline = TRUE`) write the
#' definitions the text needs into the preamble.
#'
#' @return The absolute path of `inkmorph.sty`.
#' @export
#' @examples
#' sty <- latex_support_path()
#' basename(sty)
#' file.copy(c(sty, file.path(dirname(sty), "inkmorph-pu.def")), tempdir())
latex_support_path <- function() {
  system.file("inkmorph.sty", package = "inkmorph", mustWork = TRUE)
}

# Control words that T1 (or LaTeX's defaults) already defines and that the
# support package therefore leaves alone.
t1_text_commands <- c("u", "v", "H", "c", "d", "b", "r", "k", "t", "textcompwordmark")

# What the core knows of the support package: the commands it defines
# (`commands`), the encodings whose commands it makes usable from any
# encoding (`encodings`; for LGR, those that textalpha leaves out), and the
# script contexts without a font, whose letters get boxes
# (`placeholder_contexts`). Read once per session.
support_fact_cache <- new.env(parent = emptyenv())
support_facts <- function() {
  if (is.null(support_fact_cache$facts)) support_fact_cache$facts <- .Call(C_SupportFacts)
  support_fact_cache$facts
}

# T5's case list pairs its small letters with these capitals (besides the
# all-capital names of the table's rows): \MakeUppercase writes them, so
# they must work wherever the small letters do.
t5_case_partners <- c(abreve = "Abreve", acircumflex = "Acircumflex", ecircumflex = "Ecircumflex",
                      ocircumflex = "Ocircumflex", ohorn = "Ohorn", uhorn = "Uhorn")

# T5's letters with a circumflex or breve, which the table's Vietnamese rows
# carry a second accent on, and their code points.
t5_base_letters <- c(
  acircumflex = 0xE2, Acircumflex = 0xC2, ACIRCUMFLEX = 0xC2,
  ecircumflex = 0xEA, Ecircumflex = 0xCA, ECIRCUMFLEX = 0xCA,
  ocircumflex = 0xF4, Ocircumflex = 0xD4, OCIRCUMFLEX = 0xD4,
  abreve = 0x103, Abreve = 0x102, ABREVE = 0x102,
  ohorn = 0x1A1, Ohorn = 0x1A0, OHORN = 0x1A0,
  uhorn = 0x1B0, Uhorn = 0x1AF, UHORN = 0x1AF
)

# An accent (a symbol accent or \\u, \\v, \\H, \\r, \\k) followed by one
# letter command and perhaps an iota subscript.
compose_pattern <- "^\\\\([^A-Za-z<>]|[uvHrkdcb](?![A-Za-z]))\\\\([A-Za-z]+) ?\\|?$"

# The generated lines: one \inkmorph@symbol or \inkmorph@accent per script
# command (an accent is a command that something follows in its text), and
# one \inkmorph@placeholder per command of a script without a font.
support_declarations <- function(table = latex_table()) {
  req <- row_requirements(table$block, table$mode, table$latex)
  lines <- character()
  seen <- character()
  for (i in which(req$encoding %in% support_facts()$encodings)) {
    text <- table$latex[i]
    at <- gregexpr("\\\\[A-Za-z]+ ?", text)[[1]]
    if (at[1] < 0) next
    ends <- at + attr(at, "match.length") - 1L
    for (k in seq_along(at)) {
      command <- sub(" $", "", substring(text, at[k], ends[k]))
      if (substring(command, 2) %in% t1_text_commands || command %in% seen) next
      seen <- c(seen, command)
      kind <- if (ends[k] < nchar(text)) "accent" else "symbol"
      # A one-letter command waits for \begin{document} (see the package).
      if (nchar(command) == 2L) kind <- paste0("late", kind)
      lines <- c(lines, sprintf("\\inkmorph@%s{%s}{%s}", kind, req$encoding[i], command))
      partner <- t5_case_partners[substring(command, 2)]
      if (req$encoding[i] == "T5" && !is.na(partner) && !paste0("\\", partner) %in% seen) {
        seen <- c(seen, paste0("\\", partner))
        lines <- c(lines, sprintf("\\inkmorph@symbol{T5}{\\%s}", partner))
      }
    }
  }
  # The letters that the conversion writes with a command of a script
  # encoding beyond the table's own texts (the extra rows, and default
  # texts such as the text letter Θ): each command once, as the table's are.
  beyond <- latex_rendering(intToUtf8(0x0100:0x2FFF, multiple = TRUE))
  beyond$latex <- sub("( |\\{\\})$", "", without_spans(beyond$latex))
  beyond <- beyond[beyond$source %in% c("extra", "table") & beyond$package %in% support_facts()$encodings &
                     grepl("^\\\\[A-Za-z]+$", beyond$latex), ]
  for (i in seq_len(nrow(beyond))) {
    command <- beyond$latex[i]
    if (command %in% seen) next
    seen <- c(seen, command)
    lines <- c(lines, sprintf("\\inkmorph@symbol{%s}{%s}", beyond$package[i], command))
  }
  # A T1 accent over one letter command of a script encoding (the
  # breathings \< and \> excepted, which the package collects itself):
  # one \inkmorph@compose per pair.
  pairs <- regmatches(table$latex, regexec(compose_pattern, table$latex, perl = TRUE))
  for (i in which(lengths(pairs) > 0L & req$encoding %in% support_facts()$encodings)) {
    letter <- pairs[[i]][3]
    partner <- if (req$encoding[i] == "T5") t5_case_partners[letter] else NA_character_
    for (base in c(letter, if (!is.na(partner)) partner)) {
      line <- sprintf("\\inkmorph@compose{%s}{\\%s}{\\%s}", req$encoding[i], pairs[[i]][2], base)
      if (!line %in% lines) lines <- c(lines, line)
    }
  }
  # Hebrew with a glyph of the cjhebrew fonts: the command typesets it, and
  # pdfTeX learns the glyph's Unicode.
  hebrew <- hebrew_glyphs()
  for (i in which(req$context == "hebrew" & table$code %in% hebrew$code)) {
    command <- sub(" $", "", table$latex[i])
    if (!grepl("^\\\\[A-Za-z]+$", command) || command %in% seen) next
    seen <- c(seen, command)
    at <- match(table$code[i], hebrew$code)
    lines <- c(lines, sprintf("\\inkmorph@hebrew{%s}{%d}{%s}{%04X}", command, hebrew$slot[at],
                              hebrew$glyph[at], table$code[i]))
  }
  if (any(req$encoding == "LAE")) lines <- c(lines, arabeyes_tounicode())
  # A row whose running text has a command of its own (one of two rows
  # with the same text) gives that command its code point, and leaves the
  # shared one to the other row.
  shown <- latex_rendering(intToUtf8(table$code, multiple = TRUE), math = "bare")$latex
  shown <- sub(" $|\\{\\}$", "", without_spans(shown))
  for (i in which(req$context %in% support_facts()$placeholder_contexts)) {
    command <- shown[i]
    if (!grepl("^\\\\[A-Za-z]+$", command) || command %in% seen) next
    seen <- c(seen, command)
    kind <- if (req$context[i] == "hebrew") "hebplaceholder" else "placeholder"
    lines <- c(lines, sprintf("\\inkmorph@%s{%s}{%04X}", kind, command, table$code[i]))
  }
  lines
}

# Text with every `\\command{...}` (after `prefix`, such as a span's
# `{HEX}`) replaced by what its braces hold.
unwrap_command <- function(x, command, prefix = "") {
  pattern <- paste0("\\\\", command, prefix, "\\{((?:[^{}]++|(\\{(?:[^{}]++|(?2))*\\}))*)\\}")
  gsub(pattern, "\\1", x, perl = TRUE)
}

# Text with every \inkmorphchar{HEX}{text} span replaced by its text.
without_spans <- function(x) unwrap_command(x, "inkmorphchar", "\\{[0-9A-F]{4,6}\\}")

# Text without the marks of right-to-left runs, their numbers and Arabic
# words.
without_rtl_marks <- function(x) {
  for (command in c("inkmorphrtl", "inkmorphltr", "inkmorpharabic")) x <- unwrap_command(x, command)
  x
}

# The generated part of a copy of inkmorph.sty, between its markers.
support_generated_part <- function(sty_lines) {
  begin <- grep("^% -- generated by .*: begin$", sty_lines)
  end <- grep("^% -- generated by .*: end$", sty_lines)
  stopifnot(length(begin) == 1L, length(end) == 1L, begin < end)
  sty_lines[seq_len(end - begin - 1L) + begin]
}

# A code point as hyperref's PU encoding writes it in a PDF string: UTF-16
# code units, each as "\8" and one octal digit (high byte below 8) or "\9"
# and three (high byte 8 and above), then the low byte in three octal digits.
pu_string <- function(code) {
  code <- as.integer(code)
  unit <- function(u) {
    high <- u %/% 256L
    low <- u %% 256L
    if (high < 8L) sprintf("\\8%o\\%03o", high, low) else sprintf("\\9%03o\\%03o", high, low)
  }
  vapply(code, function(cp) {
    if (cp < 0x10000L) return(unit(cp))
    cp <- cp - 0x10000L
    paste0(unit(0xD800L + cp %/% 1024L), unit(0xDC00L + cp %% 1024L))
  }, "")
}

# Commands that hyperref's PU encoding already treats as accents: the
# mark follows the base there, which reads back right.
pu_accents <- c("'", "`", "^", "\"", "~", "=", ".", t1_text_commands)

# The tokens of a row's text as TeX reads them: control words (their
# trailing space dropped), control symbols, the contents of a brace group
# as one token, single characters.
tex_tokens <- function(text) {
  regmatches(text, gregexpr("\\\\[A-Za-z]+|\\\\.|\\{[^{}]*\\}|[^ ]", text))[[1]]
}

# Tokens written back as TeX reads them and as \detokenize writes them: a
# space after each control word, none elsewhere.
tex_join <- function(tokens) {
  paste0(tokens, ifelse(grepl("^\\\\[A-Za-z]+$", tokens), " ", ""), collapse = "")
}

# The table's rows, then, for the rows that the conversion writes with a
# text of its own (the text letter Θ for the table's math \Theta), that
# text: bookmarks hold what to_latex() writes.
support_pdf_rows <- function(table = latex_table()) {
  shown <- without_spans(latex_rendering(table$code)$latex)
  shown <- sub("( |\\{\\})$", "", shown)
  own <- shown != sub(" $", "", table$latex)
  rbind(table[, c("code", "latex")], data.frame(code = table$code[own], latex = shown[own], stringsAsFactors = FALSE))
}

# The generated file inkmorph-pu.def, which the package reads when hyperref
# is loaded: for PDF strings (bookmarks, document information), the Unicode
# character of each command of the table that hyperref does not know, and
# of each letter that an accent hyperref does not know (T5's hook, T4's
# modified letters, the Greek breathings) makes from its base.
support_pdf_strings <- function(table = support_pdf_rows()) {
  symbols <- character()
  accents <- character()
  keys <- character()
  prefixes <- character()
  for (i in seq_len(nrow(table))) {
    text <- table$latex[i]
    tokens <- tex_tokens(text)
    if (!length(tokens) || !startsWith(tokens[1], "\\")) next
    command <- substring(tokens[1], 2)
    if (length(tokens) == 1L) {
      if (grepl("^[A-Za-z]+$", command) && !tokens[1] %in% names(symbols)) {
        symbols[tokens[1]] <- pu_string(table$code[i])
      }
      next
    }
    if (command %in% pu_accents || !grepl("^([A-Za-z]|[<>])$", command)) next
    rest <- sub("^\\{(.*)\\}$", "\\1", tokens[-1])
    if (any(!nzchar(rest))) next
    key <- tex_join(c(tokens[1], rest))
    if (!tokens[1] %in% accents) accents <- c(accents, tokens[1])
    if (!key %in% names(keys)) keys[key] <- pu_string(table$code[i])
    if (length(rest) > 1L) {
      for (n in seq_len(length(rest) - 1L)) prefixes <- c(prefixes, tex_join(c(tokens[1], rest[seq_len(n)])))
    }
  }
  # T5's letters that the table uses only under a further accent.
  for (name in names(t5_base_letters)) {
    command <- paste0("\\", name)
    if (!command %in% names(symbols)) symbols[command] <- pu_string(t5_base_letters[[name]])
  }
  # A key that is also the start of a longer one (a letter and its iota
  # subscript) keeps the shorter reading: the lookup cannot look past the
  # end of a PDF string.
  prefixes <- setdiff(unique(prefixes), names(keys))
  c(
    sprintf("\\inkmorph@pu@char{%s}{%s}", names(symbols), symbols),
    sprintf("\\inkmorph@pu@accent{%s}", accents),
    sprintf("\\inkmorph@pu@key{%s}{%s}", names(keys), keys),
    sprintf("\\inkmorph@pu@prefix{%s}", prefixes)
  )
}

# The whole of inkmorph-pu.def: a banner, then the lines.
support_pdf_file <- function(strings = support_pdf_strings()) {
  c("%% inkmorph-pu.def: Unicode characters of inkmorph's commands in PDF strings.",
    "%% Generated by tools/make-support-sty.R from the table; read by inkmorph.sty",
    "%% at \\begin{document} when hyperref is loaded.",
    "\\ProvidesFile{inkmorph-pu.def}[2026/12/22 v0.2 PDF strings for inkmorph's LaTeX]",
    strings,
    "\\endinput")
}

# The glyphs of the cjhebrew fonts (TeX Live's cjhebrew, the raw fonts
# rcjhbltx and rcjhblsm in the encoding cjhebltx.enc) for the Hebrew
# characters of the table: code point, slot and glyph name. The points have
# no width and sit under or over the letter before them once TeX--XeT has
# turned the run right to left. The names without an entry in pdfTeX's
# glyphtounicode.tex get their Unicode from the package.
hebrew_glyphs <- function() {
  g <- c(
    "05D0" = "39 alef", "05D1" = "98 bet", "05D2" = "103 gimel", "05D3" = "100 dalet",
    "05D4" = "104 he", "05D5" = "119 vav", "05D6" = "122 zayin", "05D7" = "120 het",
    "05D8" = "84 tet", "05D9" = "121 yod", "05DA" = "75 kaffinal", "05DB" = "107 kaf",
    "05DC" = "108 lamed", "05DD" = "77 memfinal", "05DE" = "109 mem", "05DF" = "78 nunfinal",
    "05E0" = "110 nun", "05E1" = "115 samekh", "05E2" = "96 ayin", "05E3" = "80 pefinal",
    "05E4" = "112 pe", "05E5" = "90 tsadifinal", "05E6" = "118 tsadi", "05E7" = "113 qof",
    "05E8" = "114 resh", "05E9" = "152 shin", "05EA" = "116 tav",
    "05B0" = "58 sheva", "05B1" = "189 hatafsegol", "05B2" = "192 hatafpatah",
    "05B3" = "195 hatafqamats", "05B4" = "105 hiriq", "05B5" = "101 tsere", "05B6" = "69 segol",
    "05B7" = "97 patah", "05B8" = "65 qamats", "05B9" = "111 holam", "05BB" = "117 qibuts",
    "05BC" = "198 dagesh", "05BE" = "202 maqaf", "05C3" = "59 sofpasuq",
    "FB2A" = "83 shinshindot", "FB2B" = "87 shinsindot", "FB2C" = "153 shinshindotdagesh",
    "FB2D" = "154 shinsindotdagesh", "FB30" = "128 alefmapiq", "FB31" = "129 betdagesh",
    "FB32" = "130 gimeldagesh", "FB33" = "131 daletdagesh", "FB34" = "132 hedagesh",
    "FB35" = "85 vavdagesh", "FB36" = "134 zayindagesh", "FB38" = "135 tetdagesh",
    "FB39" = "136 yoddagesh", "FB3A" = "137 kaffinaldagesh", "FB3B" = "138 kafdagesh",
    "FB3C" = "139 lameddagesh", "FB3E" = "140 memdagesh", "FB40" = "141 nundagesh",
    "FB41" = "142 samekhdagesh", "FB43" = "143 pefinaldagesh", "FB44" = "144 pedagesh",
    "FB46" = "145 tsadidagesh", "FB47" = "146 qofdagesh", "FB48" = "147 reshdagesh",
    "FB49" = "148 shindagesh", "FB4A" = "149 tavdagesh", "FB4B" = "79 vavholam"
  )
  parts <- strsplit(unname(g), " ", fixed = TRUE)
  data.frame(code = strtoi(names(g), 16L), slot = as.integer(vapply(parts, `[`, "", 1L)),
             glyph = vapply(parts, `[`, "", 2L), stringsAsFactors = FALSE)
}

# The glyph names of the Arabeyes fonts that arabi's LAE encoding uses
# (ararabeyes.enc), which pdfTeX's glyphtounicode.tex does not know: each
# letter in its isolated, initial, medial and final forms, read back as the
# letter itself; the signs, harakat and digits by their own names.
arabeyes_letters <- c(
  ain = "0639", alef = "0627", alefmaksura = "0649", alefwithhamzaabove = "0623",
  alefwithhamzabelow = "0625", alefwithmaddaabove = "0622", allah = "0627 0644 0644 0647",
  arabickaf = "0643", beh = "0628", dad = "0636", dal = "062F", feh = "0641", ghain = "063A",
  hah = "062D", hamza = "0621", heh = "0647", jeem = "062C", kaf = "0643", khah = "062E",
  lam = "0644", lamwithalef = "0644 0627", lamwithalefhamzaabove = "0644 0623",
  lamwithalefhamzabelow = "0644 0625", lamwithalefmaddaabove = "0644 0622", meem = "0645",
  noon = "0646", peh = "067E", qaf = "0642", reh = "0631", sad = "0635", seen = "0633",
  sheen = "0634", tah = "0637", teh = "062A", tehmarbuta = "0629", thal = "0630",
  theh = "062B", waw = "0648", wawwithhamzaabove = "0624", yeh = "064A",
  yehwithhamzaabove = "0626", zah = "0638", zain = "0632"
)
arabeyes_signs <- c(
  dal = "062F", arabiccomma = "060C", arabicsemicolon = "061B", arabicquestionmark = "061F",
  arabicpercentsign = "066A", arabicfivepointedstar = "066D", tatweel = "0640",
  fathatan = "064B", dammatan = "064C", kasratan = "064D", fathah = "064E", dammah = "064F",
  kasrah = "0650", shaddah = "0651", sukun = "0652",
  arabicindicdigitzero = "0660", arabicindicdigitone = "0661", arabicindicdigittwo = "0662",
  arabicindicdigitthree = "0663", arabicindicdigitfour = "0664", arabicindicdigitfive = "0665",
  arabicindicdigitsix = "0666", arabicindicdigitseven = "0667", arabicindicdigiteight = "0668",
  arabicindicdigitnine = "0669", ornateleftparenthesis = "FD3E", ornaterightparenthesis = "FD3F",
  mhmd = "0645 062D 0645 062F", sallallahou = "FDFA"
)
# A glyph of several letters (lam with alef, the ligature of Allah) lists
# them last to first: inkmorph sets Arabic right to left, so its glyphs
# stand in the PDF in the order they are shown, and a reader that turns a
# right-to-left run back into the order written turns each glyph's
# letters around with it.
arabeyes_tounicode <- function() {
  forms <- c("isolated", "initial", "medial", "final", "isolatedd")
  names <- c(as.vector(outer(names(arabeyes_letters), forms, paste0)), names(arabeyes_signs))
  codes <- c(rep(unname(arabeyes_letters), length(forms)), unname(arabeyes_signs))
  codes <- vapply(strsplit(codes, " ", fixed = TRUE), function(c) paste(rev(c), collapse = " "), "")
  sprintf("\\inkmorph@tounicode{%s}{%s}", names, codes)
}

# The installed inkmorph.sty as its pieces: each "% -- piece:" line starts
# one, and the generated lines are the piece "generated". Comment lines and
# blank lines are left out.
support_pieces <- function(sty = readLines(latex_support_path(), encoding = "UTF-8")) {
  generated <- support_generated_part(sty)
  begin <- grep("^% -- generated by .*: begin$", sty)
  marks <- grep("^% -- piece: ", sty)
  ends <- c(marks[-1] - 1L, begin - 1L)
  code <- function(lines) lines[nzchar(trimws(lines)) & !grepl("^\\s*%", lines)]
  pieces <- Map(function(from, to) code(sty[seq.int(from + 1L, to)]), marks, ends)
  names(pieces) <- sub("^% -- piece: ", "", sty[marks])
  pieces$generated <- generated
  pieces
}

# The control sequences of lines of TeX, without their backslashes.
tex_commands <- function(lines) {
  substring(unlist(regmatches(lines, gregexpr("\\\\([A-Za-z]+|[^A-Za-z@])", lines))), 2)
}

# The commands that inkmorph.sty defines or makes usable outside their
# encoding: those of its generated lines and of its pieces "commands" and
# "distinct", and the signs of the piece "glyphs".
support_defined_commands <- function(pieces = support_pieces()) {
  declared <- sub("^\\\\inkmorph@[a-z]+(\\{[^}]*\\})?\\{\\\\([A-Za-z]+)\\}.*$", "\\2",
                  grep("^\\\\inkmorph@(late)?(symbol|accent)\\{|^\\\\inkmorph@(placeholder|hebplaceholder|hebrew)\\{",
                       pieces$generated, value = TRUE))
  provided <- sub("^\\\\(providecommand\\*|inkmorph@robust)\\\\([A-Za-z]+).*$", "\\2",
                  grep("^\\\\(providecommand\\*|inkmorph@robust)\\\\[A-Za-z]+",
                       c(pieces$commands, pieces$distinct, pieces$glyphs), value = TRUE))
  unique(c(declared, provided))
}

# The header that tells the core which commands inkmorph.sty defines, so
# that what a text needs is decided without reading the package file.
support_commands_header <- function(commands = support_defined_commands()) {
  c("// The commands that inkmorph.sty defines or makes usable outside their",
    "// encoding (without their backslashes): a row whose text uses one needs",
    "// the package. Generated by tools/make-support-sty.R from inst/inkmorph.sty;",
    "// do not edit.",
    "#ifndef INKMORPH_SUPPORT_COMMANDS_H",
    "#define INKMORPH_SUPPORT_COMMANDS_H",
    "",
    "constexpr const char* support_commands[] = {",
    sprintf("    \"%s\",", commands),
    "};",
    "",
    "#endif")
}

# The lines of inkmorph.sty that the rows need, for a preamble of its own:
# the pieces their lines rely on, and of the generated lines and the
# package's own commands only those of the rows' commands (and of the case
# partners that \MakeUppercase writes for them). Under hyperref, the PDF
# strings of those commands too.
support_inline <- function(rows, req, pieces = support_pieces(), pdf = support_pdf_strings()) {
  words <- unique(tex_commands(rows$latex))
  words <- unique(c(words, unname(t5_case_partners[words[words %in% names(t5_case_partners)]]),
                    if (any(c("cyrgje", "CYRGJE") %in% words)) c("cyrgje", "CYRGJE"),
                    if (any(c("cyrkje", "CYRKJE") %in% words)) c("cyrkje", "CYRKJE")))
  # The command that a line of the package's own defines.
  defines <- function(lines) {
    sub("^\\\\(providecommand\\*|inkmorph@robust)\\\\([A-Za-z]+).*$", "\\2", lines)
  }
  # The commands of characters that print like another one, and the
  # commands those are made of (\inkmorphae of \ha).
  distinct <- pieces$distinct[defines(pieces$distinct) %in% words]
  words <- unique(c(words, tex_commands(sub("^[^{]*", "", distinct))))
  # A line is taken when every command it names (beyond the package's own
  # macros and the encoding) is one of the rows'.
  wanted <- function(lines) {
    vapply(lines, function(line) {
      used <- setdiff(tex_commands(line), c(tex_commands(sub("\\{.*$", "", line)), "8", "9",
                                            as.character(0:7)))
      used <- used[!grepl("@", used)]
      length(used) > 0L && all(used %in% words)
    }, logical(1), USE.NAMES = FALSE)
  }
  generated <- pieces$generated
  is_tounicode <- startsWith(generated, "\\inkmorph@tounicode{")
  chosen <- generated[!is_tounicode & wanted(generated)]
  if (any(req$encoding == "LAE")) chosen <- c(chosen, generated[is_tounicode])
  kind <- sub("^\\\\inkmorph@([a-z]+)\\{.*$", "\\1", chosen)
  commands <- pieces$commands
  definition <- grepl("^\\\\(providecommand\\*|inkmorph@robust)\\\\", commands)
  own <- commands[definition & defines(commands) %in% words]
  if (length(own) && any(startsWith(own, "\\inkmorph@robust"))) {
    own <- c(commands[!definition & !startsWith(commands, "\\g@addto@macro")], own,
             commands[startsWith(commands, "\\g@addto@macro")])
  }
  own <- c(own, distinct)
  glyphs <- if (any(c("partialup", "smalltriangleright", "smalltriangleleft") %in% words)) {
    g <- pieces$glyphs
    g[!startsWith(g, "\\providecommand") | defines(g) %in% words]
  }
  strings <- pdf[wanted(sub("\\}\\{.*$", "}", pdf))]
  c(
    "\\makeatletter",
    pieces$core,
    if (any(kind %in% c("placeholder", "hebplaceholder"))) pieces$placeholder,
    if (any(kind %in% c("hebrew", "hebplaceholder"))) pieces$hebrew,
    if (any(kind %in% c("hebrew", "hebplaceholder")) || any(req$encoding %in% c("LAE", "LFE"))) pieces$rtl,
    if (any(req$context == "greek") || any(c("<", ">") %in% words)) pieces$greek,
    if (any(kind == "compose")) pieces$compose,
    glyphs,
    own,
    chosen,
    if (length(strings)) c(
      pieces$pdf,
      "\\AtBeginDocument{\\@ifpackageloaded{hyperref}{%",
      strings,
      "\\expandafter\\pdfstringdefDisableCommands\\expandafter{\\the\\inkmorph@pu@toks}}{}}"
    ),
    "\\makeatother"
  )
}

# The support definitions that the text needs, inline: those of its table
# rows, the placeholder command when a character has no text, and the
# span command when a character is drawn in one (`spans`).
inline_support <- function(rows, req, placeholder, spans = FALSE) {
  lines <- if (nrow(rows)) support_inline(rows, req) else character()
  if (!placeholder && !spans) return(lines)
  sty <- readLines(latex_support_path(), warn = FALSE)
  first <- grep("^\\\\@ifundefined\\{inkmorphunmapped\\}", sty)
  last <- grep("pdfstringdefDisableCommands\\{\\\\def\\\\inkmorphunmapped", sty)
  definition <- c(if (placeholder) sty[seq.int(first[1], last[1])],
                  if (spans) support_pieces(sty)$actualtext)
  if (length(lines) && lines[length(lines)] == "\\makeatother") {
    c(lines[-length(lines)], definition, "\\makeatother")
  } else {
    c(lines, "\\makeatletter", definition, "\\makeatother")
  }
}
