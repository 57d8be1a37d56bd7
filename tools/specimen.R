# Typesets every row of the table into a PDF with pdfLaTeX and inkmorph.sty:
# per row its code point, what pdfLaTeX makes of its LaTeX text, and the
# text itself, verbatim (a visible space shows a trailing space). The first
# page is a sampler, a few rows of every block and a few of every source of
# the texts beyond the table; the full table follows, block by block, and
# then every text that to_latex()'s defaults write for a character without
# a row, one section per source (a lone combining mark, a canonical
# decomposition, a compatibility form, the extra list).
# man/figures/specimen.png, the README's picture, shows the
# sampler's rows side by side: code point, the character in a Unicode font
# drawn by R's cairo device (DejaVu Sans, with fontconfig's fallback for
# scripts it lacks), what pdfLaTeX prints for the row (each row typeset on
# a page of its own and rasterised), and the text itself.
#
# Run from the package root with the package installed:
#
#   Rscript tools/specimen.R [work directory] [--all-pages]
#
# The PDF (and, with --all-pages, a PNG of every page, for looking at the
# whole table) is left in the work directory. Needs pdflatex, pdftoppm, R
# with cairo and the png package.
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

# The texts beyond the table, as latex_rendering() shows them for every
# code point, grouped by source. They are written in running text as they
# stand (a math text comes wrapped in \ensuremath), so they are set in
# text mode; `block` names the section.
sources <- c(composition = "lone combining marks", decomposition = "canonical decompositions",
             compatibility = "compatibility forms", extra = "the extra list")
every <- inkmorph::latex_rendering(setdiff(0:0x10FFFF, 0xD800:0xDFFF))
beyond <- every[every$source %in% names(sources), ]
beyond <- beyond[order(match(beyond$source, names(sources)), beyond$code), ]
beyond$block <- paste("Beyond the table:", sources[beyond$source])
beyond$mode <- "text"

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

# And a few texts of each source beyond the table: stacked and paired
# accents, a Cyrillic base under tipa's accent, raised and lowered Greek,
# IPA and Latin letters, a double-struck letter, a ligature, extra rows of
# several packages; and some spread over each source.
chosen <- c(0x0301, 0x0323, 0x1E17, 0x1E7B, 0x01D5, 0x1E69, 0x0476, 0x1EAD,
            0x1D5D, 0x1D51, 0x2082, 0x1D4A, 0x211D, 0xFB01,
            0x0219, 0x2713, 0x2500, 0x2720, 0x018F)
beyond_sampler <- do.call(rbind, lapply(split(beyond, factor(beyond$source, levels = names(sources))),
                                        function(b) {
  spread <- b$code[unique(round(seq(1, nrow(b), length.out = min(4L, nrow(b)))))]
  b[b$code %in% union(chosen, spread), ]
}))
sampler <- rbind(sampler, beyond_sampler[, names(sampler)])

full <- unlist(lapply(split(rows, factor(rows$block, levels = unique(rows$block))), function(b) {
  c(sprintf("\\specblock{%s}", b$block[1]), row_lines(b))
}), use.names = FALSE)
beyond_full <- unlist(lapply(split(beyond, factor(beyond$block, levels = unique(beyond$block))),
                             function(b) {
  c(sprintf("\\specblock{%s (%d)}", b$block[1], nrow(b)), row_lines(b))
}), use.names = FALSE)

document <- c(
  "\\documentclass[a4paper]{article}",
  inkmorph::latex_requirements(c(rows$char, beyond$char)),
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
  "\\smallskip{\\small A sample of every block, then of every source of the texts",
  "that the defaults write for characters without a row: code point, what pdfLaTeX prints",
  "for the LaTeX text, the text itself. Hebrew, Georgian and Armenian have",
  "no pdfLaTeX font in Debian's TeX Live: inkmorph.sty boxes their code points.}\\par\\medskip",
  "\\begin{multicols*}{3}",
  row_lines(sampler),
  "\\end{multicols*}",
  "\\newpage",
  "\\begin{multicols*}{3}",
  full,
  "\\end{multicols*}",
  "\\newpage",
  "{\\large\\bfseries Beyond the table: the texts of to\\_latex()'s defaults}\\par\\medskip",
  "\\begin{multicols*}{3}",
  beyond_full,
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
cat(sprintf("%s: %d rows, %d texts beyond the table, %d pages\n", pdf, nrow(rows), nrow(beyond), pages))

# Each sampler row alone on a small page of its own, so that its pdfLaTeX
# rendering can be cut out and set beside the character.
cells <- c(
  "\\documentclass{article}",
  inkmorph::latex_requirements(sampler$char),
  "\\usepackage[paperwidth=24mm,paperheight=12mm,margin=0pt]{geometry}",
  "\\pagestyle{empty}\\setlength{\\parindent}{0pt}\\setlength{\\parskip}{0pt}",
  "\\begin{document}\\fontsize{20}{24}\\selectfont",
  # A box of the page's size, so that a tall or wide rendering sticks out
  # of its page (and is cut) rather than spilling onto another page.
  sprintf("\\vbox to\\textheight{\\vss\\hbox to\\textwidth{\\hss %s\\hss}\\vss}\\newpage",
          rendered(sampler$latex, sampler$mode)),
  "\\end{document}"
)
writeLines(cells, file.path(work, "cells.tex"), useBytes = TRUE)
old <- setwd(work)
status <- system2(pdflatex, shQuote(c("-interaction=nonstopmode", "-halt-on-error",
                                      "-no-shell-escape", "cells.tex")),
                  env = paste0("TEXINPUTS=", shQuote(paste0(dirname(inkmorph::latex_support_path()), ":"))),
                  stdout = FALSE, stderr = FALSE)
setwd(old)
if (status != 0L) stop("pdflatex failed on the sampler's cells; see ", file.path(work, "cells.log"))
unlink(list.files(work, "^cell-[0-9]+\\.png$", full.names = TRUE))
# At the resolution the picture draws them (a 12 mm page, 22 pixels high),
# so that pdftoppm's anti-aliasing, not a scaling, makes the pixels.
system2(pdftoppm, shQuote(c("-png", "-r", "47", "-gray", file.path(work, "cells.pdf"),
                            file.path(work, "cell"))))
cell_files <- sort(list.files(work, "^cell-[0-9]+\\.png$", full.names = TRUE))
if (length(cell_files) != nrow(sampler)) {
  stop(sprintf("%d cell pages for %d sampler rows", length(cell_files), nrow(sampler)))
}

# The picture: three columns of rows; a block's name over its first row.
side_by_side <- function(file) {
  blocks <- factor(sampler$block, levels = unique(sampler$block))
  first <- !duplicated(sampler$block)
  entries <- unlist(lapply(seq_len(nrow(sampler)), function(i) c(if (first[i]) -i, i)))
  columns <- 3L
  per_column <- ceiling(length(entries) / columns)
  line <- 24
  top <- 58
  width <- 1500
  height <- top + per_column * line + 10
  grDevices::png(file, width = width, height = height, type = "cairo", family = "DejaVu Sans",
                 bg = "white")
  on.exit(grDevices::dev.off())
  graphics::par(mar = c(0, 0, 0, 0))
  graphics::plot.new()
  graphics::plot.window(xlim = c(0, width), ylim = c(height, 0), xaxs = "i", yaxs = "i")
  graphics::text(10, 16, "inkmorph: each row's character in a Unicode font (DejaVu Sans) beside what pdfLaTeX prints for its LaTeX text",
                 adj = c(0, 0.5), font = 2, cex = 1.05)
  graphics::text(10, 36, sprintf("A sample of every block of the %d-row table and of every source of the %d texts beyond it: code point, Unicode font, pdfLaTeX with inkmorph.sty, the text. tools/specimen.R",
                                 nrow(rows), nrow(beyond)), adj = c(0, 0.5), cex = 0.8)
  col_width <- width / columns
  for (k in seq_along(entries)) {
    column <- (k - 1L) %/% per_column
    x <- column * col_width + 10
    y <- top + ((k - 1L) %% per_column) * line + line / 2
    e <- entries[k]
    if (e < 0) {
      graphics::text(x, y, sampler$block[-e], adj = c(0, 0.5), font = 2, cex = 0.8)
      next
    }
    graphics::text(x, y, sprintf("U+%04X", sampler$code[e]), adj = c(0, 0.5), family = "DejaVu Sans Mono",
                   cex = 0.7)
    graphics::text(x + 78, y, sampler$char[e], adj = c(0.5, 0.5), cex = 1)
    cell <- png::readPNG(cell_files[e])
    ch <- dim(cell)[1]
    cw <- dim(cell)[2]
    graphics::rasterImage(cell, x + 128 - cw / 2, y + ch / 2, x + 128 + cw / 2, y - ch / 2,
                          interpolate = FALSE)
    label <- sampler$latex[e]
    if (nchar(label) > 30) label <- paste0(substr(label, 1, 29), "\u2026")
    graphics::text(x + 160, y, label, adj = c(0, 0.5), family = "DejaVu Sans Mono", cex = 0.65)
  }
}

figure <- file.path("man", "figures", "specimen.png")
dir.create(dirname(figure), recursive = TRUE, showWarnings = FALSE)
side_by_side(figure)
cat(sprintf("%s: %d sampler rows, %d bytes\n", figure, nrow(sampler), file.size(figure)))
if (all_pages) {
  system2(pdftoppm, shQuote(c("-png", "-r", "110", pdf, file.path(work, "page"))))
  cat(sprintf("every page as PNG in %s\n", work))
}
