# Reads the fields of .bib files and decodes each with pylatexenc
# (LatexNodes2Text) and latexcodec (the "ulatex" codec), for the
# agreement check of bench/decode-agreement.R. Writes three files of one
# line per field: fields.txt (the field, its line ends as spaces),
# pylatexenc.txt and latexcodec.txt (a peer's text, "\x01FAILED" when it
# raised). Also times each peer on the joined fields.
#   decode_fields.py OUTDIR BIBFILE...
import codecs
import re
import sys
import time

import latexcodec  # noqa: F401  (registers the codec)
from pylatexenc.latex2text import LatexNodes2Text

FIELD = re.compile(r"(?:title|booktitle|author|editor|journal|publisher|note|address|school|institution)\s*=\s*", re.I)


def fields_of(text):
    out = []
    for m in FIELD.finditer(text):
        i = m.end()
        if i >= len(text):
            continue
        if text[i] == "{":
            depth, j = 0, i
            while j < len(text):
                c = text[j]
                if c == "\\":
                    j += 2
                    continue
                if c == "{":
                    depth += 1
                elif c == "}":
                    depth -= 1
                    if depth == 0:
                        break
                j += 1
            value = text[i + 1:j]
        elif text[i] == '"':
            j = text.find('"', i + 1)
            value = text[i + 1:j] if j > 0 else ""
        else:
            continue
        value = " ".join(value.split())
        if value:
            out.append(value)
    return out


outdir, files = sys.argv[1], sys.argv[2:]
fields = []
for path in files:
    try:
        with open(path, encoding="utf-8") as f:
            fields.extend(fields_of(f.read()))
    except UnicodeDecodeError:
        continue
l2t = LatexNodes2Text()


def run(decode):
    res = []
    for s in fields:
        try:
            res.append(" ".join(decode(s).split()))
        except Exception:
            res.append("\x01FAILED")
    return res


with open(f"{outdir}/fields.txt", "w", encoding="utf-8") as f:
    f.write("\n".join(fields) + "\n")
size = sum(len(s.encode("utf-8")) + 1 for s in fields)
for name, decode in (("pylatexenc", l2t.latex_to_text), ("latexcodec", lambda s: codecs.decode(s, "ulatex"))):
    t0 = time.perf_counter()
    res = run(decode)
    seconds = time.perf_counter() - t0
    with open(f"{outdir}/{name}.txt", "w", encoding="utf-8") as f:
        f.write("\n".join(res) + "\n")
    print(f"{name}: {len(fields)} fields, {size / 1e6:.2f} MB, {size / 1e6 / seconds:.3f} MB/s")
