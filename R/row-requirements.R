# What each table row needs under pdfLaTeX: the font encoding that must be
# current when its text is typeset, the babel language of its script, the
# packages that define its commands, and whether it is typeset in math mode.
# The compile check typesets every row in exactly this context, so the
# fixture it records vouches for these rules row by row.

# The script contexts. `fontenc` lists the font encodings that fontenc
# loads after T1, the last of them (the one the rows need current) last;
# `babel` the language that
# babel makes the main one (English is loaded beside it); `packages` what
# else the context loads, before the row's own packages.
script_contexts <- function() {
  data.frame(
    context = c(
      "latin", "vietnamese", "african", "greek",
      "cyrillic", "cyrillic-x2", "cyrillic-t2b", "cyrillic-t2c", "cyrillic-ot2",
      "hebrew", "arabic", "persian", "thai", "armenian", "georgian"
    ),
    fontenc = c(
      "T1", "T5", "T4", "LGR",
      "T2A", "X2", "T2B", "T2C", "OT2",
      "LHE", "LFE,LAE", "LAE,LFE", "LTH", "T1", "T8M"
    ),
    babel = c(
      NA, NA, NA, "polutonikogreek",
      NA, NA, NA, NA, NA,
      "hebrew", "arabic", "farsi", "thai", NA, "georgian"
    ),
    packages = c(
      "", "", "", "textalpha",
      "", "", "", "", "",
      "", "", "", "", "armtex", ""
    ),
    stringsAsFactors = FALSE
  )
}

# Blocks whose rows all take one script context; the others are "latin",
# refined by the text below.
block_contexts <- c(
  "Greek and Coptic" = "greek",
  "Greek Extended" = "greek",
  "Ancient Greek Numbers" = "greek",
  "Cyrillic" = "cyrillic",
  "Armenian" = "armenian",
  "Hebrew" = "hebrew",
  "Alphabetic Presentation Forms" = "hebrew",
  "Arabic" = "arabic",
  "Thai" = "thai",
  "Georgian" = "georgian",
  "Georgian Supplement" = "georgian"
)

# Commands that exist only in T5, the Vietnamese encoding: the letters that
# carry a circumflex, a breve or a horn, and the hook above.
t5_command_pattern <- paste0(
  "\\\\(ACIRCUMFLEX|acircumflex|ABREVE|abreve|ECIRCUMFLEX|ecircumflex|",
  "OCIRCUMFLEX|ocircumflex|OHORN|ohorn|UHORN|uhorn|h)(?![A-Za-z])"
)

# The commands of T4, the African encoding, that T1 lacks: the modified
# letters "\m{b}", "\M{D}", the barred letters "\B{h}", and the ligature
# letters "\tsh", "\TSH".
t4_command_pattern <- "\\\\([mMB]\\{|(tsh|TSH)(?![A-Za-z]))"

# Commands of Persian that only LFE, arabi's Farsi encoding, provides.
lfe_command_pattern <- "\\\\(peh|tcheh|jeh|farsikaf|gaf|farsiya|ZWNJ)(?![A-Za-z])"

# Commands of babel's Hebrew support, wherever their row lies (the new
# sheqel sign is a currency symbol).
hebrew_command_pattern <- "\\\\[Hh]eb[A-Za-z]"

# Cyrillic letters beyond T2A, by name without the CYR/cyr prefix. X2
# holds every T2A letter and these; T2B and T2C each hold a few that X2
# lacks. (Read off the encoding files of TeX Live's cyrillic bundle.)
cyrillic_x2_names <- c(
  "ABHCH", "ABHCHDSC", "ABHDZE", "ABHHA", "BYUS", "CHLDSC", "DELTA", "EPS",
  "GDSC", "GHK", "HHK", "IZH", "KHCRS", "KHK", "LDSC", "LHK", "MDSC", "NHK",
  "NLHK", "PHK", "RDSC", "TDSC", "TETSE", "YAT"
)
cyrillic_t2b_names <- c("GDSCHCRS", "HHCRS", "SACRS")
cyrillic_t2c_names <- c("ISHRTDSC", "MHK", "RHK", "RTICK", "SEMISFTSN")
# Only OT2, the transliterating encoding of the Washington fonts, has fita.
cyrillic_ot2_names <- c("FITA")

# Packages that define a command, for commands that neither the script
# context nor the base packages (textcomp, amsmath, amssymb, mathtools)
# define. Each is loaded only for the rows that use the command.
command_packages <- c(
  PiDelta = "athnum", PiEta = "athnum", PiChi = "athnum", PiMu = "athnum",
  partialup = "kpfonts",
  textreve = "tipa", textschwa = "tipa", textdoublegrave = "tipa",
  textvbaraccent = "tipa", textdoublevbaraccent = "tipa",
  smalltriangleright = "fdsymbol", smalltriangleleft = "fdsymbol"
)

# The control words of a text, without their backslashes.
text_commands <- function(text) {
  found <- regmatches(text, gregexpr("\\\\[A-Za-z]+", text))
  lapply(found, function(words) substring(words, 2))
}

cyrillic_context <- function(text) {
  vapply(text_commands(text), function(words) {
    names <- toupper(sub("^(CYR|cyr)", "", words[grepl("^(CYR|cyr)", words)]))
    if (any(names %in% cyrillic_t2b_names)) return("cyrillic-t2b")
    if (any(names %in% cyrillic_t2c_names)) return("cyrillic-t2c")
    if (any(names %in% cyrillic_ot2_names)) return("cyrillic-ot2")
    if (any(names %in% cyrillic_x2_names)) return("cyrillic-x2")
    "cyrillic"
  }, character(1))
}

#' What table rows need under pdfLaTeX
#'
#' For rows given by block, mode and text, the context in which each one
#' compiles: the script context (font encoding current when the text is
#' typeset, babel language), the packages its commands need beyond the
#' context, and math mode.
#'
#' @param block,mode,text Parallel character vectors, as the columns of
#'   [latex_table()].
#' @return A data frame, one row per input row: `context` (the script
#'   context's name), `fontenc` (the encodings to load after T1, comma
#'   separated), `encoding` (the one current for the row's text), `babel`
#'   (NA when none), `packages` (a list
#'   column of package names: the context's and the row's own) and `math`
#'   (logical).
#' @noRd
row_requirements <- function(block, mode, text) {
  stopifnot(length(block) == length(mode), length(mode) == length(text))
  context <- unname(block_contexts[block])
  context[is.na(context)] <- "latin"

  latin <- context == "latin"
  context[latin & grepl(t4_command_pattern, text, perl = TRUE)] <- "african"
  context[latin & grepl(t5_command_pattern, text, perl = TRUE)] <- "vietnamese"
  context[latin & grepl(hebrew_command_pattern, text)] <- "hebrew"
  context[latin & grepl(lfe_command_pattern, text, perl = TRUE)] <- "persian"
  arabic <- context == "arabic"
  context[arabic & grepl(lfe_command_pattern, text, perl = TRUE)] <- "persian"
  cyrillic <- context == "cyrillic"
  context[cyrillic] <- cyrillic_context(text[cyrillic])

  contexts <- script_contexts()
  at <- match(context, contexts$context)
  own <- lapply(text_commands(text), function(words) {
    unique(unname(command_packages[words[words %in% names(command_packages)]]))
  })
  packages <- Map(function(base, extra) {
    c(if (nzchar(base)) base, extra)
  }, contexts$packages[at], own)

  fontenc <- contexts$fontenc[at]
  out <- data.frame(
    context = context,
    fontenc = fontenc,
    encoding = sub("^.*,", "", fontenc),
    babel = contexts$babel[at],
    math = mode == "math",
    stringsAsFactors = FALSE
  )
  out$packages <- unname(packages)
  out
}

# The preamble lines of one requirement: fontenc with the context's
# encoding last (so current), the base packages, babel with the context's
# language as the main one, then the context's and the row's packages.
requirement_preamble <- function(fontenc, babel, packages) {
  encodings <- unique(c("T1", strsplit(fontenc, ",", fixed = TRUE)[[1]]))
  c(
    sprintf("\\usepackage[%s]{fontenc}", paste(encodings, collapse = ",")),
    "\\usepackage{textcomp}",
    "\\usepackage{amsmath,amssymb,mathtools}",
    if (!is.na(babel)) sprintf("\\usepackage[english,%s]{babel}", babel),
    if (length(packages)) sprintf("\\usepackage{%s}", packages)
  )
}
