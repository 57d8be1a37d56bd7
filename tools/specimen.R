# Typesets every row of the table into a PDF with pdfLaTeX and inkmorph.sty:
# per row its code point, what pdfLaTeX makes of its LaTeX text, and the
# text itself, verbatim (a visible space shows a trailing space). The first
# page is a sampler, a few rows of every block; the full table follows, block
# by block. Page 1 becomes man/figures/specimen.png for the README.
#
# Run from the package root with the package installed:
#
#   Rscript tools/specimen.R [work directory] [--all-pages]
#
# The PDF (and, with --all-pages, a PNG of every page, for looking at the
# whole table) is left in the work directory.
args <- commandArgs(trailingOnly = TRUE)
all_pages <- "--all-pages" %in% args
args <- setdiff(args, "--all-pages")
work <- if (length(args)) args[1] else file.path(tempdir(), "inkmorph-specimen")
dir.create(work, recursive = TRUE, showWarnings = FALSE)
work <- normalizePath(work)

pdflatex <- Sys.which("pdflatex")
pdftoppm <- Sys.which("pdftoppm")
if (!nzchar(pdflatex) || !nzchar(pdftoppm)) stop("the specimen needs pdflatex and pdftoppm")

rows <- inkmorph::latex_table()

# The text verbatim: letters and digits as they are, every other ASCII
# character by its slot, which in T1 typewriter is that character (a space
# is the visible space).
verbatim <- function(text) {
  vapply(text, function(t) {
    codes <- utf8ToInt(t)
    plain <- (codes >= 0x30 & codes <= 0x39) | (codes >= 0x41 & codes <= 0x5A) |
      (codes >= 0x61 & codes <= 0x7A)
    paste(ifelse(plain, intToUtf8(codes, multiple = TRUE), sprintf("\\char%d{}", codes)),
          collapse = "")
  }, "", USE.NAMES = FALSE)
}

# A row as the converted text would stand: the empty group gives a text
# that takes an argument something to act on, the outer group keeps
# whatever it sets to itself; math-mode texts in math.
rendered <- function(text, mode) {
  ifelse(mode == "math", paste0("{$", text, "{}$}"), paste0("{", text, "{}}"))
}

row_lines <- function(r) {
  sprintf("\\specrow{%04X}{%s}{%s}", r$code, rendered(r$latex, r$mode), verbatim(r$latex))
}

# The sampler: up to five rows of every block, spread over the block.
sampler <- do.call(rbind, lapply(split(rows, factor(rows$block, levels = unique(rows$block))),
                                 function(b) {
  b[unique(round(seq(1, nrow(b), length.out = min(5L, nrow(b))))), ]
}))

full <- unlist(lapply(split(rows, factor(rows$block, levels = unique(rows$block))), function(b) {
  c(sprintf("\\specblock{%s}", b$block[1]), row_lines(b))
}), use.names = FALSE)

document <- c(
  "\\documentclass[a4paper]{article}",
  inkmorph::latex_requirements(rows$char),
  "\\usepackage[margin=12mm,top=10mm,bottom=14mm]{geometry}",
  "\\usepackage{multicol}",
  "\\setlength{\\columnsep}{6mm}",
  "\\setlength{\\parindent}{0pt}",
  "\\pagestyle{plain}",
  # Code point, rendered text in a fixed box, the text verbatim.
  "\\newcommand\\specrow[3]{\\makebox[3.2em][l]{\\ttfamily\\scriptsize U+#1}%",
  "  \\makebox[2.4em][c]{#2}\\hspace{0.6em}\\mbox{\\ttfamily\\scriptsize #3}\\par}",
  "\\newcommand\\specblock[1]{\\par\\medskip{\\bfseries\\small #1}\\par\\smallskip}",
  "\\begin{document}",
  "{\\large\\bfseries inkmorph: the LaTeX table under pdfLaTeX and inkmorph.sty}\\par",
  "\\smallskip{\\small A sample of every block: code point, what pdfLaTeX prints",
  "for the row's LaTeX text, the text itself. Hebrew, Georgian and Armenian have",
  "no pdfLaTeX font in Debian's TeX Live: inkmorph.sty boxes their code points.}\\par\\medskip",
  "\\begin{multicols*}{3}",
  row_lines(sampler),
  "\\end{multicols*}",
  "\\newpage",
  "\\begin{multicols*}{3}",
  full,
  "\\end{multicols*}",
  "\\end{document}"
)

tex <- file.path(work, "specimen.tex")
writeLines(document, tex, useBytes = TRUE)
old <- setwd(work)
status <- system2(pdflatex, shQuote(c("-interaction=nonstopmode", "-halt-on-error",
                                      "-no-shell-escape", "specimen.tex")),
                  env = paste0("TEXINPUTS=", shQuote(paste0(dirname(inkmorph::latex_support_path()), ":"))),
                  stdout = FALSE, stderr = FALSE)
setwd(old)
log <- readLines(file.path(work, "specimen.log"), warn = FALSE)
if (status != 0L) {
  writeLines(utils::head(log[grep("^!", log)[1] + 0:8], 9))
  stop("pdflatex failed; see ", file.path(work, "specimen.log"))
}
missing <- grep("^Missing character", log, value = TRUE)
if (length(missing)) {
  cat(sprintf("%d characters missing from their fonts:\n", length(missing)))
  writeLines(unique(missing))
}
pdf <- file.path(work, "specimen.pdf")
pages <- as.integer(sub(".*\\(([0-9]+) pages?.*", "\\1", grep("^Output written", log, value = TRUE)))
cat(sprintf("%s: %d rows, %d pages\n", pdf, nrow(rows), pages))

# Page 1 at a resolution that keeps the README's picture small.
figure <- file.path("man", "figures", "specimen")
dir.create(dirname(figure), recursive = TRUE, showWarnings = FALSE)
system2(pdftoppm, shQuote(c("-png", "-r", "80", "-f", "1", "-l", "1", "-singlefile", pdf, figure)))
cat(sprintf("%s.png: %d bytes\n", figure, file.size(paste0(figure, ".png"))))
if (all_pages) {
  system2(pdftoppm, shQuote(c("-png", "-r", "110", pdf, file.path(work, "page"))))
  cat(sprintf("every page as PNG in %s\n", work))
}
