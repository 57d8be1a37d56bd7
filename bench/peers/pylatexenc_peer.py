# Python pylatexenc: one encoder reused for every line (a single call on a
# whole large text is quadratic), unknown characters kept as they are.
#   pylatexenc_peer.py INPUT OUTPUT WARMUP
# Runs WARMUP untimed conversions, then one timed (reading and writing
# included, Python's start-up, import and encoder set-up excluded), and
# prints "seconds <elapsed>".
import sys
import time

from pylatexenc.latexencode import UnicodeToLatexEncoder

encoder = UnicodeToLatexEncoder(unknown_char_policy="keep", unknown_char_warning=False)


def convert(src, dst):
    with open(src, encoding="utf-8", newline="") as f, open(dst, "w", encoding="utf-8") as out:
        for line in f:
            out.write(encoder.unicode_to_latex(line))


src, dst = sys.argv[1], sys.argv[2]
for _ in range(int(sys.argv[3]) if len(sys.argv) > 3 else 0):
    convert(src, dst)
t0 = time.perf_counter()
convert(src, dst)
print(f"seconds {time.perf_counter() - t0:.9f}")
