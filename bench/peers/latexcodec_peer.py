# Python latexcodec, one encode per line (errors="replace": characters it
# has no LaTeX for become \char commands instead of stopping the run).
#   latexcodec_peer.py INPUT OUTPUT WARMUP
# Runs WARMUP untimed conversions, then one timed (reading and writing
# included, Python's start-up and import excluded), and prints
# "seconds <elapsed>".
import sys
import time

import latexcodec  # noqa: F401  (registers the "latex" codec)


def convert(src, dst):
    with open(src, encoding="utf-8", newline="") as f, open(dst, "wb") as out:
        for line in f:
            out.write(line.encode("latex", "replace"))


src, dst = sys.argv[1], sys.argv[2]
for _ in range(int(sys.argv[3]) if len(sys.argv) > 3 else 0):
    convert(src, dst)
t0 = time.perf_counter()
convert(src, dst)
print(f"seconds {time.perf_counter() - t0:.9f}")
