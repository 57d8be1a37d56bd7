# The TeX Live packages (as tlmgr names them) that the preamble lines of
# latex_requirements() need beyond the LaTeX kernel, for TinyTeX and other
# installations that start small. tools/check-texlive-packages.R checks every
# name against the files this machine's TeX Live installs and TeX Live's
# own package data.

# What each LaTeX package, font encoding and font of the preamble needs:
# `kind` and `name` say what is loaded, `package` the TeX Live package,
# and `file` one file of that package that the name loads (the evidence
# the check script looks up).
texlive_requirements <- function() {
  rows <- c(
    # Font encodings: the encoding file, the font definitions of the
    # Computer Modern family, and the fonts (metrics, outlines).
    "encoding T1      ec                 ecrm1000.tfm",
    "encoding T1      cm-super           sfrm1000.pfb",
    "encoding T2A     cyrillic           t2aenc.def",
    "encoding T2A     lh                 lhcodes.mf",
    "encoding T2A     cm-super           sfrm1000.pfb",
    "encoding X2      cyrillic           x2enc.def",
    "encoding X2      lh                 lhcodes.mf",
    "encoding X2      cm-super           sfrm1000.pfb",
    "encoding T2B     cyrillic           t2benc.def",
    "encoding T2B     lh                 lhcodes.mf",
    "encoding T2B     cm-super           sfrm1000.pfb",
    "encoding T2C     cyrillic           t2cenc.def",
    "encoding T2C     lh                 lhcodes.mf",
    "encoding T2C     cm-super           sfrm1000.pfb",
    "encoding OT2     cyrillic           ot2enc.def",
    "encoding OT2     amsfonts           wncyr10.tfm",
    "encoding T5      vntex              t5enc.def",
    "encoding T4      fc                 t4enc.def",
    "encoding LAE     arabi              laeenc.def",
    "encoding LFE     arabi              lfeenc.def",
    "encoding LTH     babel-thai         lthenc.def",
    "encoding LTH     fonts-tlwg         norasi.tfm",
    "encoding LGR     greek-fontenc      lgrenc.def",
    "encoding LGR     cbfonts-fd         lgrcmr.fd",
    "encoding LGR     cbfonts            grmn1000.tfm",
    # LaTeX packages. fontenc, textcomp and babel's core are the kernel's
    # or come with every LaTeX; textcomp's fonts do not.
    "package  textcomp    ec                 tcrm1000.tfm",
    "package  amsmath     amsmath            amsmath.sty",
    "package  amssymb     amsfonts           amssymb.sty",
    "package  mathtools   mathtools          mathtools.sty",
    "package  mathtools   tools              calc.sty",
    "package  mathtools   graphics           keyval.sty",
    "package  amstext     amsmath            amstext.sty",
    "package  babel       babel              babel.sty",
    "language english     babel-english      english.ldf",
    "language greek       babel-greek        greek.ldf",
    "language greek       hyphen-greek       hyph-el-polyton.tex",
    "package  athnum      babel-greek        athnum.sty",
    "package  tipa        tipa               tipa.sty",
    "package  pifont      psnfss             pifont.sty",
    "package  pmboxdraw   pmboxdraw          pmboxdraw.sty",
    "package  textalpha   greek-fontenc      textalpha.sty",
    "package  kpfonts     kpfonts            kpfonts.sty",
    "package  fdsymbol    fdsymbol           fdsymbol.sty",
    "package  accsupp     accsupp            accsupp.sty",
    # Fonts that inkmorph.sty takes directly, without their packages.
    "font     jkpmi           kpfonts        jkpmi.tfm",
    "font     FdSymbolA-Book  fdsymbol       FdSymbolA-Book.tfm",
    "font     rcjhbltx        cjhebrew       rcjhbltx.tfm"
  )
  fields <- strsplit(trimws(rows), "[[:space:]]+")
  stopifnot(all(lengths(fields) == 4L))
  out <- as.data.frame(do.call(rbind, fields), stringsAsFactors = FALSE)
  names(out) <- c("kind", "name", "package", "file")
  out
}

# LaTeX packages that need no TeX Live package of their own: the kernel's,
# and the support package, which comes with this R package.
kernel_packages <- c("fontenc", "inputenc", "inkmorph")

#' TeX Live packages for a preamble
#'
#' Names the TeX Live packages, as `tlmgr` knows them, that the lines of a
#' preamble such as [latex_requirements()] returns need beyond the LaTeX
#' kernel: the encoding files, font definitions and fonts of each font
#' encoding given to fontenc, the packages loaded and the languages given
#' to babel, and what `inkmorph.sty` itself loads (read from the installed
#' copy). Pass them to `tinytex::tlmgr_install()` on TinyTeX, or to
#' `tlmgr install` on another TeX Live installation that lacks them.
#'
#' `cm-super` (Type 1 outlines of the T1 and Cyrillic fonts) is listed so
#' that the PDF has outline fonts; without it pdfLaTeX still compiles, with
#' bitmap fonts made by METAFONT. A LaTeX package that the function does
#' not know is assumed to be the TeX Live package of the same name, with a
#' warning.
#'
#' @param preamble A character vector of preamble lines; lines that are not
#'   `\\usepackage` lines are ignored.
#' @param per_line When `TRUE`, return a list with one element per line of
#'   `preamble` (named by the line) instead of one vector for them all.
#' @return A sorted character vector of TeX Live package names, or with
#'   `per_line = TRUE` a named list of them.
#' @seealso [latex_requirements()] for the preamble lines.
#' @export
#' @examples
#' lines <- latex_requirements("caf\u00e9 \u0436 \u1ea5 \u03bb")
#' texlive_packages(lines)
#' texlive_packages(lines, per_line = TRUE)
#' # For every row of the table:
#' texlive_packages(latex_requirements(latex_table()$char))
#' \dontrun{
#' tinytex::tlmgr_install(texlive_packages(lines))
#' }
texlive_packages <- function(preamble, per_line = FALSE) {
  check_character(preamble, "preamble")
  check_flag(per_line, "per_line")
  table <- texlive_requirements()
  each <- lapply(preamble, function(line) {
    if (is.na(line)) return(character())
    sort(unique(as.character(unlist(lapply(usepackage_parts(line), line_packages, table = table)))))
  })
  if (per_line) return(stats::setNames(each, preamble))
  sort(unique(as.character(unlist(each, use.names = FALSE))))
}

# The package loads of one line: list(options, names) per \usepackage.
usepackage_parts <- function(line) {
  found <- regmatches(line, gregexpr("\\\\(usepackage|RequirePackage)(\\[[^]]*\\])?\\{[^}]*\\}", line))[[1]]
  lapply(found, function(call) {
    options <- sub("^[^[{]*(\\[([^]]*)\\])?.*$", "\\2", call)
    names <- sub("^.*\\{([^}]*)\\}$", "\\1", call)
    split <- function(x) {
      x <- trimws(strsplit(x, ",", fixed = TRUE)[[1]])
      x[nzchar(x)]
    }
    list(options = split(options), names = split(names))
  })
}

line_packages <- function(part, table) {
  lookup <- function(kind, names) table$package[table$kind == kind & table$name %in% names]
  out <- character()
  for (name in part$names) {
    out <- c(out, switch(name,
      fontenc = lookup("encoding", part$options),
      babel = c(lookup("package", "babel"), lookup("language", part$options)),
      inkmorph = support_package_needs(table),
      if (name %in% kernel_packages) character() else known_package(name, table)
    ))
  }
  out
}

known_package <- function(name, table) {
  found <- table$package[table$kind == "package" & table$name == name]
  if (length(found)) return(found)
  warning(sprintf("no TeX Live package recorded for LaTeX package `%s`; assuming `%s`", name, name),
          call. = FALSE)
  name
}

# What the installed inkmorph.sty loads: its \RequirePackage lines and the
# fonts it declares directly (by name, in its \DeclareFontShape lines).
support_package_needs <- function(table) {
  sty <- readLines(latex_support_path(), warn = FALSE)
  sty <- sub("(^|[^\\\\])%.*$", "\\1", sty)
  packages <- unlist(lapply(usepackage_parts(paste(sty, collapse = "\n")), line_packages, table = table))
  shapes <- regmatches(sty, regexpr("^\\\\DeclareFontShape.*", sty))
  fonts <- unique(sub("^.*<[^>]*>[[:space:]]*([^}[:space:]]+).*$", "\\1", shapes))
  known <- fonts %in% table$name[table$kind == "font"]
  if (any(!known)) {
    warning(sprintf("no TeX Live package recorded for the font%s %s of inkmorph.sty",
                    if (sum(!known) > 1L) "s" else "", paste(fonts[!known], collapse = ", ")),
            call. = FALSE)
  }
  c(packages, table$package[table$kind == "font" & table$name %in% fonts])
}
