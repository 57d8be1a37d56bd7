#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpus into tools/fuzz/corpus/.

Three kinds of seed:
- text-*: real text in many scripts, from the translated manual pages and
  the locale definitions that Debian installs;
- rows-*: every character that has a row in src/core/table/latex_rows.h, one
  file per Unicode block;
- bad-*: malformed UTF-8, alone and between valid text.
- edge-*: inputs at the edges, those of EDGES below and others written by
  hand for a target (a file name, bytes in a native encoding).
Files named crash-* are inputs that once broke a target, and edge-* files
are kept too: only the kinds this script writes in full (text-*, rows-*,
bad-*) are removed and written again, so that a block or a seed that is
gone leaves no stale file. Re-run after the table grows:
  python3 tools/fuzz/make-corpus.py
"""
import gzip
import pathlib
import re

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
CORPUS = HERE / "corpus"
SIZE = 3000  # bytes per text seed, cut at a character boundary

MAN_PAGES = {  # language: page in /usr/share/man/<language>/man1
    "de": "apropos", "fr": "apropos", "pl": "apropos", "tr": "apropos",
    "el": "diff", "ru": "cat", "uk": "bash", "vi": "base64",
    "ja": "apropos", "zh_CN": "apropos", "cs": "gpasswd",
}
LOCALES = ["th_TH", "he_IL", "ar_SA", "ka_GE", "hy_AM", "fa_IR", "vi_VN", "el_GR"]


def cut(text):
    data = text.encode("utf-8")[:SIZE]
    return data.decode("utf-8", "ignore").encode("utf-8")


def man_page_text(language, page):
    path = pathlib.Path("/usr/share/man") / language / "man1" / (page + ".1.gz")
    lines = gzip.open(path, "rt", encoding="utf-8").read().splitlines()
    # Keep the running text; roff requests start with a dot.
    return "\n".join(line for line in lines if line and not line.startswith((".", "'"))) + "\n"


def locale_text(name):
    # Locale definitions spell their strings as <Uxxxx> sequences: day and
    # month names, the language's own name, currency words.
    source = (pathlib.Path("/usr/share/i18n/locales") / name).read_text(encoding="utf-8", errors="ignore")
    words = []
    for quoted in re.findall(r'"((?:<U[0-9A-Fa-f]{4,8}>)+)"', source):
        word = "".join(chr(int(c, 16)) for c in re.findall(r"<U([0-9A-Fa-f]+)>", quoted))
        if len(word) >= 3 and any(ord(ch) > 0x7F for ch in word):
            words.append(word)
    return " ".join(words) + "\n"


def rows_by_block():
    rows = (ROOT / "src" / "core" / "table" / "latex_rows.h").read_text(encoding="utf-8")
    blocks = {}
    for code, block in re.findall(r"^\s*\{0x([0-9A-Fa-f]+), .*, B::(\w+), [TM](?:, \"[^\"]*\")?\},$", rows, re.M):
        blocks.setdefault(block, []).append(int(code, 16))
    return blocks


# Malformed sequences: name, bytes.
BAD = [
    ("truncated-2-at-end", b"caf\xc3"),
    ("truncated-3-at-end", b"\xe4\xb8\xad\xe4\xb8"),
    ("truncated-4-at-end", b"\xf0\x9d\x90\x80\xf0\x9d\x90"),
    ("truncated-2-in-middle", b"caf\xc3 au lait"),
    ("truncated-3-in-middle", b"\xe4\xb8 middle \xe4\xb8\xad"),
    ("truncated-4-in-middle", b"math \xf0\x9d\x90 bold"),
    ("overlong-solidus-2", b"a\xc0\xafb"),
    ("overlong-solidus-3", b"a\xe0\x80\xafb"),
    ("overlong-solidus-4", b"a\xf0\x80\x80\xafb"),
    ("overlong-nul-2", b"a\xc0\x80b"),
    ("overlong-nul-3", b"a\xe0\x80\x80b"),
    ("overlong-nul-4", b"a\xf0\x80\x80\x80b"),
    ("overlong-largest-3", b"\xe0\x9f\xbf"),
    ("overlong-largest-4", b"\xf0\x8f\xbf\xbf"),
    ("surrogate-first", b"x\xed\xa0\x80y"),
    ("surrogate-last", b"x\xed\xbf\xbfy"),
    ("surrogate-pair", b"x\xed\xa0\xbd\xed\xb8\x80y"),
    ("above-10ffff", b"x\xf4\x90\x80\x80y"),
    ("largest-4-byte", b"x\xf7\xbf\xbf\xbfy"),
    ("five-byte", b"x\xf8\x88\x80\x80\x80y"),
    ("six-byte", b"x\xfc\x84\x80\x80\x80\x80y"),
    ("stray-continuation-first", b"\x80abc"),
    ("stray-continuation-after-ascii", b"abc\xbfdef"),
    ("stray-continuation-after-char", b"\xc3\xa9\x9f\xc3\xa9"),
    ("continuation-run", b"\x80\x81\x82\xbf"),
    ("bad-continuation", b"\xc3\x28\xe2\x28\xa1\xf0\x28\x8c\xbc"),
] + [("lead-%02x" % b, bytes([b]) + b"\x80\x80\x80 after") for b in [0xC0, 0xC1] + list(range(0xF5, 0x100))]


# Input at the edges: the last and first values of each length, a
# byte-order mark, U+0000, CR, LF and tab.
EDGES = [
    ("lengths", "\u007f\u0080\u07ff\u0800\ud7ff\ue000\ufffd\uffff\U00010000\U0010ffff".encode("utf-8")),
    ("bom-nul-crlf-tab", b"\xef\xbb\xbfa\x00b\r\n\tc\r\n"),
    # Texts that end in a control word and its space ("\\textnu "), before
    # each kind of whitespace, a letter, a math row, another such text and
    # the end; and the same before a faulty byte.
    ("control-word-spaces", "\u03bd \u03bd\n\u03bd\t\u03bd\r\n\u03bdx\u03bd\u03ba \u2264 \u2264x\u00e9 \u044c".encode("utf-8")),
    ("control-word-before-fault", "\u03bd".encode("utf-8") + b"\x80 " + "\u03bd".encode("utf-8") + b"\xc3"),
    # Line feeds, where a text may be cut into pieces that convert apart:
    # before combining marks (no cut), before letters of each length, after
    # texts that end in a control word, inside ligatures, in CR LF, between
    # math rows, around characters without a text and faulty bytes.
    ("restart-before-marks", "e\n\u0301x\n\u0301\u0302\ny\n\u20d7\n\u0345\na\u0308\n\u0308".encode("utf-8")),
    ("restart-before-letters", "a\n\u00e9\n\u4e2d\n\U0001d400\n\u0416b\n\u05d0\u05b8\n\u0e01".encode("utf-8")),
    ("restart-after-control-words", "\u00e6\nx\u2264\ny\\\n\u03bd\n\u03bd \n\u00df\n{\u0131}\n\u00e6\n".encode("utf-8")),
    ("restart-ligatures", b"--\n--\n,,\n,,''\n''<<\n>>!\n`?\n`-\n-\n"),
    ("restart-crlf", "a\r\nb\r\n\r\n\u00e9\r\n\u0301\r\n\u03bd\r\n".encode("utf-8")),
    ("restart-math", "\u2264\n\u2265\n\u03b1\u2264\n\u2264x\n\u221e\n\u221e\n\n\u2211\u0338\n\u2211".encode("utf-8")),
    ("restart-stops", "\U0001f600\n\U0001f600\nx\n".encode("utf-8") + b"\xc3\n\x80\nab\n\xe4\xb8"),
]


def write(name, data):
    (CORPUS / name).write_bytes(data)


def main():
    CORPUS.mkdir(exist_ok=True)
    for old in CORPUS.glob("*"):
        if old.name.startswith(("text-", "rows-", "bad-")):
            old.unlink()
    for language, page in MAN_PAGES.items():
        write("text-man-%s.txt" % language, cut(man_page_text(language, page)))
    for name in LOCALES:
        write("text-locale-%s.txt" % name, cut(locale_text(name)))
    for block, codes in rows_by_block().items():
        write("rows-%s.txt" % block, "".join(chr(c) for c in codes).encode("utf-8"))
    for name, data in EDGES:
        write("edge-%s.bin" % name, data)
    for name, data in BAD:
        write("bad-%s.bin" % name, data)
        write("bad-%s-in-text.bin" % name, "Über Ελληνικά ".encode("utf-8") + data + " Русский 中文\n".encode("utf-8"))


if __name__ == "__main__":
    main()
