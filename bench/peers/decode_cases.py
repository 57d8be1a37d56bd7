# Decodes each line of a file with pylatexenc and latexcodec, for
# bench/decode-cases.R: writes INPUT.pylatexenc and INPUT.latexcodec, one
# line per case ("\x01FAILED" where a peer raised).
#   decode_cases.py INPUT
import codecs
import sys

import latexcodec  # noqa: F401
from pylatexenc.latex2text import LatexNodes2Text

path = sys.argv[1]
with open(path, encoding="utf-8") as f:
    cases = [line.rstrip("\n").replace("\\n", "\n") for line in f]
l2t = LatexNodes2Text()
for name, decode in (("pylatexenc", l2t.latex_to_text), ("latexcodec", lambda s: codecs.decode(s, "ulatex"))):
    out = []
    for s in cases:
        try:
            out.append(decode(s).replace("\n", "\\n"))
        except Exception as e:  # a peer that raises is a result too
            out.append("\x01FAILED " + type(e).__name__)
    with open(f"{path}.{name}", "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
