# Python latexcodec, one encode per line (errors="replace": characters it
# has no LaTeX for become \char commands instead of stopping the run).
#   latexcodec_peer.py INPUT OUTPUT  -> prints "seconds <elapsed>"
import sys
import time

import latexcodec  # noqa: F401  (registers the "latex" codec)

t0 = time.perf_counter()
with open(sys.argv[1], encoding="utf-8", newline="") as f, open(sys.argv[2], "wb") as out:
    for line in f:
        out.write(line.encode("latex", "replace"))
print(f"seconds {time.perf_counter() - t0:.6f}")
