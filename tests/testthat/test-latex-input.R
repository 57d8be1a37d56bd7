# LaTeX and BibTeX input: the input's own markup stays as it is, and each
# converted character is written for where it stands: bare inside the
# input's math, parted from a control word it would lengthen, as its own
# bytes in comments and raw arguments.

latex_input_cases <- function() {
  read.table(header = TRUE, sep = "@", quote = "", strip.white = TRUE, stringsAsFactors = FALSE,
             encoding = "UTF-8", comment.char = "", text = "
    input                                   @ dollar
    x \\o\ufb01 y \\ss\ufb02 \\L\u212a       @ x \\o\\inkmorphchar{FB01}{\\inkmorphfi{}} y \\ss\\inkmorphchar{FB02}{\\inkmorphfl{}} \\L\\inkmorphchar{212A}{K}
    a $x \u2264 y$ b                           @ a $x \\leq  y$ b
    $$\u2211 \u00e9$$ \\(\u2264\\) \\[\u221e\\] @ $$\\inkmorphchar{2211}{\\sum } \\mbox{\\'e}$$ \\(\\leq \\) \\[\\infty \\]
    \\ensuremath{\u2264 {\u2265}} \u2264       @ \\ensuremath{\\leq  {\\geq }} $\\leq $
    \\url{caf\u00e9} \\verb|\u00e9| \\'\u00e9 @ \\url{café} \\verb|é| \\'{\\'e}
    \\href{x\u00e9}{\u00e9} 50\\% \u00e9      @ \\href{xé}{\\'e} 50\\% \\'e
  ")
}

test_that("LaTeX input keeps its control words, math, raw arguments and comments", {
  cases <- latex_input_cases()
  expect_identical(to_latex(cases$input, from = "latex", math = "dollar"), enc2utf8(cases$dollar))
  # A comment to the end of its line, and the line after it.
  expect_identical(to_latex("% caf\u00e9 \u2264\n\u00e9", from = "latex"), "% caf\u00e9 \u2264\n\\'e")
  # What the reader reads back is the input's text.
  expect_identical(from_latex(to_latex("x \\o\ufb01 y $x \u2264 y$", from = "latex")), "x ø\ufb01 y x ≤y")
})

test_that("every LaTeX and BibTeX input conversion compiles with pdfLaTeX", {
  skip_without_pdflatex()
  cases <- latex_input_cases()
  body <- character()
  # math = "bare" writes a math text outside math as it stands, by design.
  for (from in c("latex", "bibtex")) for (math in c("ensuremath", "dollar")) {
    body <- c(body, paste0(to_latex(cases$input, from = from, math = math), "\\par"))
  }
  document <- c("\\documentclass{article}", latex_requirements(cases$input), "\\usepackage{url}",
                "\\usepackage{hyperref}", "\\begin{document}", body, "\\end{document}")
  lines <- typeset_lines(document)
  expect_true(any(grepl("øfi y", lines, fixed = TRUE)))
})
