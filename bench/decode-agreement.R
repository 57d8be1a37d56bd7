# The agreement of from_latex() with pylatexenc and latexcodec on real
# BibTeX fields (run bench/peers/decode_fields.py first):
#   Rscript bench/decode-agreement.R DIR
# Compares, after NFC and with runs of white space as one space, the
# fields on which both peers agree; prints the share where from_latex(
# from = "bibtex") agrees too, and the disagreements by kind.
dir <- commandArgs(TRUE)[1]
read <- function(name) readLines(file.path(dir, name), encoding = "UTF-8", warn = FALSE)
fields <- read("fields.txt")
pyl <- read("pylatexenc.txt")
codec <- read("latexcodec.txt")
squash <- function(x) utf8::utf8_normalize(trimws(gsub("\\s+", " ", x)))
t0 <- proc.time()[["elapsed"]]
ours <- inkmorph::from_latex(fields, from = "bibtex")
seconds <- proc.time()[["elapsed"]] - t0
ours <- squash(ours)
pyl <- squash(pyl)
codec <- squash(codec)
both <- pyl == codec & pyl != "\001FAILED"
cat(sprintf("fields %d, both peers agree on %d (%.1f %%), from_latex() agrees on %d of those (%.2f %%)\n",
            length(fields), sum(both), 100 * mean(both), sum(ours[both] == pyl[both]),
            100 * mean(ours[both] == pyl[both])))
cat(sprintf("from_latex() on all fields: %.2f MB/s (one call, R included)\n",
            sum(nchar(fields, "bytes") + 1) / 1e6 / seconds))
# from_latex() reads ~ as the no-break space U+00A0 that it stands for
# (to_latex() writes U+00A0 as ~); both peers read it as a space.
tie_as_space <- gsub("\u00a0", " ", ours, fixed = TRUE)
cat(sprintf("with ~ read as a space too: %d of %d (%.2f %%)\n", sum(tie_as_space[both] == pyl[both]), sum(both),
            100 * mean(tie_as_space[both] == pyl[both])))
differ <- which(both & tie_as_space != pyl)
if (length(differ)) {
  out <- data.frame(field = fields[differ], peers = pyl[differ], ours = ours[differ])
  utils::write.table(out, file.path(dir, "disagreements.tsv"), sep = "\t", quote = FALSE, row.names = FALSE)
  print(utils::head(out, 40), right = FALSE)
}
# Where the peers disagree: which of them from_latex() sides with.
apart <- which(!both & pyl != "\001FAILED" & codec != "\001FAILED")
cat(sprintf("peers disagree on %d fields: from_latex() gives pylatexenc's text on %d, latexcodec's on %d, neither on %d\n",
            length(apart), sum(tie_as_space[apart] == pyl[apart]), sum(tie_as_space[apart] == codec[apart]),
            sum(tie_as_space[apart] != pyl[apart] & tie_as_space[apart] != codec[apart])))
neither <- apart[tie_as_space[apart] != pyl[apart] & tie_as_space[apart] != codec[apart]]
if (length(neither)) {
  set.seed(1)
  pick <- neither[sort(sample.int(length(neither), min(15L, length(neither))))]
  print(data.frame(field = fields[pick], pylatexenc = pyl[pick], latexcodec = codec[pick], ours = ours[pick]),
        right = FALSE)
}
