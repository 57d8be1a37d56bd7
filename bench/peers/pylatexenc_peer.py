# Python pylatexenc: one encoder reused for every line (a single call on a
# whole large text is quadratic), unknown characters kept as they are.
#   pylatexenc_peer.py INPUT OUTPUT  -> prints "seconds <elapsed>"
import sys
import time

from pylatexenc.latexencode import UnicodeToLatexEncoder

t0 = time.perf_counter()
encoder = UnicodeToLatexEncoder(unknown_char_policy="keep", unknown_char_warning=False)
with open(sys.argv[1], encoding="utf-8", newline="") as f, open(sys.argv[2], "w", encoding="utf-8") as out:
    for line in f:
        out.write(encoder.unicode_to_latex(line))
print(f"seconds {time.perf_counter() - t0:.6f}")
