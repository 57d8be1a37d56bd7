# Times pylatexenc and latexcodec decoding a file line by line (the way
# either is used on large input; one call on a whole file is slower):
#   decode_speed.py FILE
# Prints each peer's net MB/s (reading included, start-up excluded).
import codecs
import sys
import time

import latexcodec  # noqa: F401
from pylatexenc.latex2text import LatexNodes2Text

path = sys.argv[1]
with open(path, encoding="utf-8") as f:
    lines = f.readlines()
size = sum(len(s.encode("utf-8")) for s in lines)
l2t = LatexNodes2Text()
for name, decode in (("pylatexenc", l2t.latex_to_text), ("latexcodec", lambda s: codecs.decode(s, "ulatex"))):
    t0 = time.perf_counter()
    failed = 0
    for s in lines:
        try:
            decode(s)
        except Exception:
            failed += 1
    seconds = time.perf_counter() - t0
    print(f"{name}: {size / 1e6:.2f} MB in {seconds:.2f} s, {size / 1e6 / seconds:.3f} MB/s ({failed} lines raised)")
