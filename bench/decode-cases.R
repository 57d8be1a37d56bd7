# The reader's feature cases side by side with pylatexenc and latexcodec:
#   R_LIBS=... Rscript bench/decode-cases.R [python3]
# Prints a Markdown table: the input, from_latex(), and each peer.
python <- if (length(commandArgs(TRUE))) commandArgs(TRUE)[1] else "python3"
cases <- c(
  "\\'e \\' e \\'{e} {\\'e}", "\\\"a {\\` e} \\^o \\~n \\=a \\u{a}", "\\c c \\c{S} \\d{t} \\k{a} \\v{s} \\H{o}",
  "\\'{\\i} \\'\\i \\\"{\\i} \\v{\\j}", "\\'{\\=a} \\'{\\^a} \\d{\\^e}", "\\i \\j \\aa \\ae \\oe \\o \\ss \\l",
  "\\S \\P \\pounds \\copyright \\dag \\ldots{} \\TeX", "\\textalpha \\textOmega{} \\CYRZH{}",
  "\\& \\% \\$ \\# \\_ \\{ \\}", "a--b---c ``q'' !` ?`", "-{}- a~b", "\\alpha{}b \\alpha b",
  "$\\omega$ $x \\leq y$ \\(\\alpha\\)", "\\ensuremath{\\sum} $x^2$", "a% comment\\n b",
  "\\url{a%b~c_d} \\path{x\\y}", "\\href{http://x.org/%7e}{t\\\"ext}", "\\verb|\\a{|",
  "\\emph{a} \\textbf{b} {\\itshape c}", "l1\\\\l2\\par l3", "{The} {R} Journal", "\\foo{a}{b} c",
  "\\inkmorphunmapped{4E2D}", "\\inkmorphchar{00E9}{\\'e} \\inkmorphrtl{\\HebAlef}", "\\d\\ecircumflex{} \\<\\texteta{}",
  "\\ensuremath{\\mathbb{R}} H\\textsubscript{2}O"
)
path <- tempfile(fileext = ".txt")
writeLines(enc2utf8(cases), path, useBytes = TRUE)
status <- system2(python, c(file.path("bench", "peers", "decode_cases.py"), shQuote(path)))
stopifnot(status == 0)
read <- function(p) gsub("\\n", "\n", readLines(p, encoding = "UTF-8", warn = FALSE), fixed = TRUE)
ours <- inkmorph::from_latex(gsub("\\n", "\n", cases, fixed = TRUE))
show <- function(x) paste0("`", gsub("\n", "\\n", gsub("`", "'", x), fixed = TRUE), "`")
table <- data.frame(input = show(cases), from_latex = show(ours), pylatexenc = show(read(paste0(path, ".pylatexenc"))),
                    latexcodec = show(read(paste0(path, ".latexcodec"))))
cat("| input | from_latex() | pylatexenc | latexcodec |\n|---|---|---|---|\n")
cat(sprintf("| %s | %s | %s | %s |\n", table$input, table$from_latex, table$pylatexenc, table$latexcodec), sep = "")
