# Checks the TeX Live package names that texlive_packages() gives against
# this machine's TeX Live (Debian's packages) and TeX Live's own package
# data as Debian ships it (texdoc's Data.tlpdb.lua, made from texlive.tlpdb:
# which package holds each runfile, and every package with documentation).
#
# For each (package, file) pair of the package's list:
#   found     kpsewhich finds the file;
#   tlpdb     TeX Live's data knows the package name (or, for a package
#             that it leaves out, Debian's list below does), and where it
#             names the package of a .sty, .cls or pattern file, names this one;
#   place     the file lies in a folder named after the package, or TeX
#             Live's data names the package as the file's own;
#   debian    the Debian package that installs the file lists the TeX Live
#             package among the ones it includes (or is named after it).
# A pair passes when found, tlpdb and place hold; debian is reported beside.
# Then prints the packages for the whole table's preamble.
#
# Usage (from the package root, the package installed):
#   Rscript tools/check-texlive-packages.R
suppressPackageStartupMessages(library(inkmorph))

tlpdb_file <- "/usr/share/texlive/texmf-dist/scripts/texdoc/Data.tlpdb.lua"
if (!file.exists(tlpdb_file)) stop("needs ", tlpdb_file, " (Debian's texlive-base)")
lua <- readLines(tlpdb_file, warn = FALSE)
section <- function(name) {
  start <- grep(sprintf("^local %s = \\{", name), lua)
  end <- which(lua == "}")
  lua[(start + 1L):(min(end[end > start]) - 1L)]
}
runfile_lines <- grep("^  \\[\"", section("tlp_from_runfile"), value = TRUE)
runfile_key <- sub("^  \\[\"([^\"]+)\"\\].*$", "\\1", runfile_lines)
runfile_packages <- lapply(regmatches(runfile_lines, gregexpr("\\[\"[^\"]+\"\\]=true", runfile_lines)),
                           function(m) sub("^\\[\"([^\"]+)\"\\]=true$", "\\1", m))
doc_packages <- sub("^  \\[\"([^\"]+)\"\\] = \\{$", "\\1",
                    grep("^  \\[\"[^\"]+\"\\] = \\{$", section("tlp_doclist"), value = TRUE))
tl_names <- unique(c(doc_packages, unlist(runfile_packages)))

debian_includes <- function(deb) {
  text <- system2("dpkg", c("-s", deb), stdout = TRUE, stderr = FALSE)
  sub(" -- .*$", "", trimws(grep("^ [A-Za-z0-9.-]+ -- ", text, value = TRUE)))
}

reqs <- inkmorph:::texlive_requirements()
pairs <- unique(reqs[c("package", "file")])
checks <- do.call(rbind, lapply(seq_len(nrow(pairs)), function(i) {
  package <- pairs$package[i]
  file <- pairs$file[i]
  path <- suppressWarnings(system2("kpsewhich", file, stdout = TRUE, stderr = FALSE))
  found <- length(path) == 1L && nzchar(path)
  # texdoc keys its runfile map by package file name (.sty, .cls) and by
  # pattern file; other base names (greek for greek.ldf) mean something else.
  base <- sub("\\.[^.]+$", "", file)
  keyed <- grepl("\\.(sty|cls|tex)$", file)
  listed <- if (keyed) unlist(runfile_packages[runfile_key == base]) else character()
  by_runfile <- package %in% listed
  deb <- if (found) sub(":.*$", "", system2("dpkg", c("-S", normalizePath(path)), stdout = TRUE, stderr = FALSE)[1]) else NA
  debian <- !is.na(deb) && (package %in% debian_includes(deb) || startsWith(deb, package))
  # A package without documentation or package files (fc) is missing from
  # texdoc's data; Debian's list of the TeX Live packages it includes, made
  # from the same database, vouches for its name then.
  tlpdb <- (package %in% tl_names || debian) && (!length(listed) || by_runfile)
  place <- found && (grepl(sprintf("/%s/", package), path, fixed = TRUE) || by_runfile)
  data.frame(package = package, file = file, found = found, tlpdb = tlpdb, place = place,
             debian = debian, deb_package = deb,
             path = if (found) sub("^.*/(texmf[^/]*)/", "\\1/", path) else NA,
             stringsAsFactors = FALSE)
}))
checks$ok <- checks$found & checks$tlpdb & checks$place
print(checks[c("package", "file", "found", "tlpdb", "place", "debian", "deb_package", "path", "ok")],
      row.names = FALSE)

preamble <- latex_requirements(latex_table()$char)
cat("\nThe whole table's preamble and its TeX Live packages:\n")
per_line <- texlive_packages(preamble, per_line = TRUE)
for (line in names(per_line)) cat(sprintf("  %-68s %s\n", line, paste(per_line[[line]], collapse = " ")))
all <- texlive_packages(preamble)
cat(sprintf("\nAll (%d): %s\n", length(all), paste(all, collapse = " ")))
unchecked <- setdiff(all, checks$package[checks$ok])
if (!all(checks$ok) || length(unchecked)) {
  cat("FAILED:", paste(unique(c(checks$package[!checks$ok], unchecked)), collapse = " "), "\n")
  quit(status = 1)
}
cat("every name checked\n")
